// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's input: its size, and its bytes cut into lines as they arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plenvokat::rechner {

inline constexpr std::size_t hoechstzeilenlaenge = 4096;

// Opens the file to read. Error: Fehler, Art::eingabe "<datei>: <reason>".
int eingabeoeffnen(const std::string& datei);

// Reads what there is, up to puffer.size() bytes, through interrupts; 0 at the end.
// Error: Fehler, Art::eingabe "<name>: <reason>".
std::size_t lesen(int fd, std::span<char> puffer, std::string_view name);

// The bytes of a regular file from its current offset, for the progress bar; 0 for
// anything else.
std::uint64_t eingabegroesse(int fd);

// Where the lines go, numbered from 1 as they stand in the input.
class Zeilenziel {
public:
    virtual void zeile(std::uint64_t nummer, std::string_view text) = 0;
    virtual void ueberlang(std::uint64_t nummer) = 0;  // a line longer than hoechstzeilenlaenge

protected:
    Zeilenziel() = default;
    Zeilenziel(const Zeilenziel&) = default;
    Zeilenziel& operator=(const Zeilenziel&) = default;
    ~Zeilenziel() = default;
};

// Cuts the input into lines, without their end (LF or CR LF), the first without a
// byte-order mark. Only the unfinished line is copied; a too long one is not kept.
class Zeilenschneider {
public:
    explicit Zeilenschneider(Zeilenziel& ziel) : ziel_(ziel) {}

    void stueck(std::string_view daten);
    // The end of the input: a last line without its line end still counts.
    void ende();
    // The input failed: what arrived of the unfinished line still counts.
    void fehlerende();

private:
    void zeile(std::string_view text);
    void zeilenende();

    Zeilenziel& ziel_;
    std::string rest_;
    bool ueberlang_ = false;
    bool erstezeile_ = true;
    std::uint64_t nummer_ = 0;
};

}  // namespace plenvokat::rechner
