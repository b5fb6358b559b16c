// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line's faults: one type, one mapping to exit status, and the one place
// that puts the program's name before a message.
#pragma once

#include <string>
#include <string_view>

namespace plenvokat::rechner {

inline constexpr std::string_view programmname = "plenvokat-rechnen";

enum class Art {
    bedienung,  // the command line itself is wrong: status 2, and a pointer to --help
    zeile,      // a pair or a row: its values, or computing it: status 1
    eingabe,    // the table's input cannot be opened or read: status 1
    ausgabe,    // standard output cannot be written: status 1
    rohrzu,     // nobody reads standard output any more: status 0, no message
    unterbrochen,  // Ctrl-C (SIGINT) during a table: status 130, no message
};

struct Fehler {
    Art art = Art::zeile;
    std::string text;  // without the program's name and the line end
};

// A file's name as a message shows it: control bytes as \xNN, so that a name with a
// line break stays on the message's one line.
std::string namegezeigt(std::string_view name);

// The exit status of a run that ended with a fault of this kind.
int status(Art art);

// The message as it goes to standard error, with its line end; empty for Art::rohrzu.
std::string meldung(const Fehler& f);

// Writes meldung(f) to fd in one piece.
void melden(const Fehler& f, int fd = 2);

}  // namespace plenvokat::rechner
