// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing doubles: {fmt} gives the digits, the layout is std::to_chars'.

#include "gleitkomma.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

// Header-only: the web page's build has no {fmt} library to link.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace plenvokat {

namespace {

char* kopie(char* ziel, std::string_view text)
{
    std::memcpy(ziel, text.data(), text.size());
    return ziel + text.size();
}

// Below 2^53 every whole double is its shortest digits padded with zeros.
constexpr double ganzgenau = 9007199254740992.0;

}  // namespace

char* kurzschreiben(double v, char* ziel)
{
    char* p = ziel;
    if (std::signbit(v)) {
        *p++ = '-';
        v = -v;
    }
    if (std::isnan(v)) {
        return kopie(p, "nan");
    }
    if (std::isinf(v)) {
        return kopie(p, "inf");
    }
    if (v == 0.0) {
        *p++ = '0';
        return p;
    }
    // {fmt}'s shortest text, "123.45", "0.0001" or "1.5e-07": its digits and the decimal
    // exponent of the first one that is not zero.
    std::array<char, kurzplatz> roh{};
    const auto geschrieben = fmt::format_to_n(roh.data(), roh.size(), "{}", v);
    const std::string_view text(roh.data(), geschrieben.size);
    std::array<char, 17> ziffern{};
    int anzahl = 0;
    int vorpunkt = -1;  // digits before the point, leading zeros included
    int fuehrend = 0;   // leading zeros
    int gesehen = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            vorpunkt = gesehen;
            continue;
        }
        ++gesehen;
        if (anzahl == 0 && text[i] == '0') {
            ++fuehrend;
        } else {
            ziffern[static_cast<std::size_t>(anzahl++)] = text[i];
        }
    }
    if (vorpunkt < 0) {
        vorpunkt = gesehen;
    }
    int exponent = vorpunkt - 1 - fuehrend;
    if (i < text.size()) {
        std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
        exponent += vorpunkt - 1 - fuehrend;
    }
    while (anzahl > 1 && ziffern[static_cast<std::size_t>(anzahl - 1)] == '0') {
        --anzahl;
    }

    const int betrag = exponent < 0 ? -exponent : exponent;
    const int wissenschaftlich = anzahl + (anzahl > 1 ? 1 : 0) + 2 + (betrag >= 100 ? 3 : 2);
    const int fest = exponent >= anzahl - 1 ? exponent + 1 : (exponent >= 0 ? anzahl + 1 : anzahl + 1 - exponent);
    const std::string_view z(ziffern.data(), static_cast<std::size_t>(anzahl));
    if (fest <= wissenschaftlich) {
        if (exponent >= anzahl - 1) {
            if (v >= ganzgenau) {
                // The exact integer, as libstdc++ writes it: its digits beyond the shortest ones differ.
                return fmt::format_to(p, "{:.0f}", v);
            }
            p = kopie(p, z);
            std::memset(p, '0', static_cast<std::size_t>(exponent + 1 - anzahl));
            return p + (exponent + 1 - anzahl);
        }
        if (exponent >= 0) {
            const auto ganzteil = static_cast<std::size_t>(exponent) + 1;
            p = kopie(p, z.substr(0, ganzteil));
            *p++ = '.';
            return kopie(p, z.substr(ganzteil));
        }
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<std::size_t>(-exponent - 1));
        p += -exponent - 1;
        return kopie(p, z);
    }
    *p++ = z[0];
    if (anzahl > 1) {
        *p++ = '.';
        p = kopie(p, z.substr(1));
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    if (betrag < 10) {
        *p++ = '0';
    }
    return std::to_chars(p, p + 3, betrag).ptr;
}

char* wissenschaftlichschreiben(double v, int stellen, char* ziel, const char* ende)
{
    const auto platz = static_cast<std::size_t>(ende - ziel);
    const auto geschrieben = fmt::format_to_n(ziel, platz, "{:.{}e}", v, stellen);
    return geschrieben.size <= platz ? geschrieben.out : nullptr;
}

}  // namespace plenvokat
