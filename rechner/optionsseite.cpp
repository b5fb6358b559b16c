// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Copies the manual page's scdoc source from standard input to standard output, with
// the option list of optionstabelle in place of the line that begins "; OPTIONEN".
// Run at build time.
#include "optionen.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

using plenvokat::rechner::Option;
using plenvokat::rechner::optionstabelle;

// "-z,--zeiten" with "T1 T2" as "*-z*, *--zeiten* _T1_ _T2_"; "[=LEVEL]" follows the name.
std::string kopf(const Option& o)
{
    std::string text;
    std::string_view namen = o.namen;
    while (!namen.empty()) {
        const auto komma = namen.find(',');
        text += (text.empty() ? "*" : ", *") + std::string(namen.substr(0, komma)) + "*";
        namen = komma == std::string_view::npos ? std::string_view{} : namen.substr(komma + 1);
    }
    if (o.wert.empty()) {
        return text;
    }
    if (!o.wert.starts_with("[=")) {
        text += ' ';
    }
    bool imwort = false;
    for (const char c : o.wert) {
        const bool wortzeichen = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (wortzeichen != imwort) {
            text += '_';
            imwort = wortzeichen;
        }
        text += c;
    }
    return imwort ? text + '_' : text;
}

std::string optionsliste()
{
    std::string text;
    for (std::size_t i = 0; i < optionstabelle.size();) {
        const Option& erste = optionstabelle[i];
        text += kopf(erste);
        // those described with it
        for (++i; i < optionstabelle.size() && optionstabelle[i].handbuch.empty(); ++i) {
            text += ", " + kopf(optionstabelle[i]);
        }
        text += '\n';
        std::string_view absatz = erste.handbuch;
        while (!absatz.empty()) {
            const auto ende = absatz.find('\n');
            text += '\t' + std::string(absatz.substr(0, ende)) + '\n';
            absatz = ende == std::string_view::npos ? std::string_view{} : absatz.substr(ende + 1);
        }
        if (i < optionstabelle.size()) {
            text += '\n';
        }
    }
    return text;
}

}  // namespace

int main()
{
    std::string zeile;
    bool eingesetzt = false;
    while (std::getline(std::cin, zeile)) {
        if (zeile.starts_with("; OPTIONEN")) {
            std::cout << optionsliste();
            eingesetzt = true;
        } else {
            std::cout << zeile << '\n';
        }
    }
    if (!eingesetzt) {
        std::fputs("optionsseite: no line \"; OPTIONEN\" in the page\n", stderr);
        return 1;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
