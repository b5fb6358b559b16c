// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The texts the window ought to show, straight from the engine, for the monkey test.
// One request per line on stdin, fields separated by tabs, one answer line each:
//   e <k1> <k2> <decimal> <thousands>  ->  p <probability text> <error text> | v | f <message>
//   i <decimal> <thousands> <text>     ->  i <error text> | f <message>
// v is a premature stop, f a conversion error.

#include "ausgabestring.h"
#include "rechenzustand.h"
#include "zahlentext.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> teile(const std::string& zeile)
{
    std::vector<std::string> teile{""};
    for (const char zeichen : zeile) {
        if (zeichen == '\t') {
            teile.emplace_back();
        } else {
            teile.back() += zeichen;
        }
    }
    return teile;
}

std::string antwort(const std::vector<std::string>& anfrage)
{
    using namespace plenvokat;
    if (anfrage.size() == 5 && anfrage[0] == "e" && anfrage[3].size() == 1 && anfrage[4].size() == 1) {
        const Trenner trenner{anfrage[3][0], anfrage[4][0]};
        Rechenzustand z;
        z.k1 = std::stoi(anfrage[1]);
        z.k2 = std::stoi(anfrage[2]);
        rechnen(z);
        if (vorzeitig(z.n)) {
            return "v";
        }
        const std::string p = ausgabestring(z.summe, trenner);
        return "p\t" + p + "\t" + irrtumsstring(p, trenner);
    }
    if (anfrage.size() == 4 && anfrage[0] == "i" && anfrage[1].size() == 1 && anfrage[2].size() == 1) {
        return "i\t" + irrtumsstring(anfrage[3], {anfrage[1][0], anfrage[2][0]});
    }
    return "f\tunknown request";
}

}  // namespace

int main()
{
    std::string zeile;
    while (std::getline(std::cin, zeile)) {
        try {
            std::cout << antwort(teile(zeile)) << std::endl;
        } catch (const std::exception& fehler) {
            std::cout << "f\t" << fehler.what() << std::endl;
        }
    }
    return 0;
}
