// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's input: opened, read, and its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plenvokat::rechner {

// Opens the file to read. Error: Fehler, Art::eingabe "<datei>: <reason>".
int eingabeoeffnen(const std::string& datei);

// Reads what there is, up to puffer.size() bytes, through interrupts; 0 at the end.
// Error: Fehler, Art::eingabe "<name>: <reason>".
std::size_t lesen(int fd, std::span<char> puffer, std::string_view name);

// The bytes of a regular file from its current offset, for the progress bar; 0 for
// anything else.
std::uint64_t eingabegroesse(int fd);

}  // namespace plenvokat::rechner
