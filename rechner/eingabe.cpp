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

// Opens an input file, reads from it and tells how many bytes it still holds, with a failed open
// or read thrown as a Fehler. The descriptor passes to the caller, as nothing here closes it.
int eingabeoeffnen(const std::string& datei)
{
    const int fd = ::open(datei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Fehler{Art::eingabe, namegezeigt(datei) + ": " + std::strerror(errno)};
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
            throw Fehler{Art::eingabe, namegezeigt(name) + ": " + std::strerror(errno)};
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
    // lseek gives -1 on failure, which counts as offset 0; with 1000 bytes and offset 200 the rest
    // is 800.
    const off_t rest = info.st_size - (stelle > 0 ? stelle : 0);
    return rest > 0 ? static_cast<std::uint64_t>(rest) : 0;
}

}  // namespace plenvokat::rechner
