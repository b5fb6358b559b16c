// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fehler.h"

#include "hexziffern.h"

#include <cstdio>

namespace plenvokat::rechner {

// Turns a Fehler into what the run reports: status maps its kind to an exit code, meldung builds
// the message, and melden writes that message to a descriptor. meldung takes the fault's text as
// it stands, so a file name has to go through namegezeigt before it becomes part of that text.
std::string namegezeigt(std::string_view name)
{
    std::string aus;
    aus.reserve(name.size());
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control bytes;
        // the cast keeps UTF-8 names readable.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            const auto hex = hexziffern(b);
            aus += "\\x";
            aus.append(hex.data(), hex.size());
        } else {
            aus += c;
        }
    }
    return aus;
}

int status(Art art)
{
    switch (art) {
    case Art::bedienung:
        return 2;
    case Art::rohrzu:
        return 0;
    case Art::unterbrochen:
        return 130;  // 128 + SIGINT, as a shell reports it
    case Art::zeile:
    case Art::eingabe:
    case Art::ausgabe:
        break;
    }
    return 1;
}

std::string meldung(const Fehler& f)
{
    // The empty text makes melden print nothing for these two kinds.
    if (f.art == Art::rohrzu || f.art == Art::unterbrochen) {
        return {};
    }
    std::string text(programmname);
    text += ": ";
    text += f.text;
    text += '\n';
    if (f.art == Art::bedienung) {
        text += "Try '";
        text += programmname;
        text += " --help' for more information.\n";
    }
    return text;
}

void melden(const Fehler& f, int fd)
{
    // dprintf, not write: the package build fortifies it, and a message line is short.
    const std::string text = meldung(f);
    ::dprintf(fd, "%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace plenvokat::rechner
