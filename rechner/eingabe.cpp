// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "eingabe.h"

#include "fehler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plenvokat::rechner {

int eingabeoeffnen(const std::string& datei)
{
    const int fd = ::open(datei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Fehler{Art::eingabe, datei + ": " + std::strerror(errno)};
    }
    return fd;
}

std::size_t lesen(int fd, std::span<char> puffer, std::string_view name)
{
    for (;;) {
        const ssize_t n = ::read(fd, puffer.data(), puffer.size());
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            throw Fehler{Art::eingabe, std::string(name) + ": " + std::strerror(errno)};
        }
    }
}

std::uint64_t eingabegroesse(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    const off_t stelle = ::lseek(fd, 0, SEEK_CUR);
    const off_t rest = info.st_size - (stelle > 0 ? stelle : 0);
    return rest > 0 ? static_cast<std::uint64_t>(rest) : 0;
}

void Zeilenschneider::stueck(std::string_view daten)
{
    while (!daten.empty()) {
        const std::size_t umbruch = daten.find('\n');
        const std::string_view teil = daten.substr(0, umbruch);
        if (!ueberlang_) {
            if (rest_.size() + teil.size() > hoechstzeilenlaenge) {
                ueberlang_ = true;
                rest_.clear();
            } else if (umbruch != std::string_view::npos && rest_.empty()) {
                zeile(teil);  // the usual case: the whole line in the buffer, no copy
            } else {
                rest_.append(teil);
            }
        }
        if (umbruch == std::string_view::npos) {
            return;
        }
        if (!ueberlang_ && !rest_.empty()) {
            zeile(rest_);
            rest_.clear();
        } else if (ueberlang_) {
            zeilenende();
        }
        daten.remove_prefix(umbruch + 1);
    }
}

void Zeilenschneider::ende()
{
    if (!rest_.empty() || ueberlang_) {
        zeilenende();
    }
}

void Zeilenschneider::fehlerende()
{
    if (!rest_.empty() && !ueberlang_) {
        zeile(rest_);
        rest_.clear();
    }
}

// The end of a line that is still in rest_, or that was too long.
void Zeilenschneider::zeilenende()
{
    if (ueberlang_) {
        ++nummer_;
        erstezeile_ = false;
        ueberlang_ = false;
        rest_.clear();
        ziel_.ueberlang(nummer_);
        return;
    }
    zeile(rest_);
    rest_.clear();
}

void Zeilenschneider::zeile(std::string_view text)
{
    ++nummer_;
    if (erstezeile_) {
        erstezeile_ = false;
        constexpr std::string_view bom = "\xEF\xBB\xBF";
        if (text.substr(0, bom.size()) == bom) {
            text.remove_prefix(bom.size());
        }
    }
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    ziel_.zeile(nummer_, text);
}

}  // namespace plenvokat::rechner
