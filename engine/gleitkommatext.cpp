// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing doubles: {fmt} gives the digits, the layout is std::to_chars'.

#include "gleitkomma.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

// Header-only: the web page's build has no {fmt} library to link. Formats compiled, so
// that the page carries no parser of format strings.
#define FMT_HEADER_ONLY
#include <fmt/compile.h>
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
    // Dragonbox, the core of {fmt}'s shortest texts: the fewest digits that read back, of
    // those the nearest, as an integer and the exponent of its last digit.
    const auto kurz = fmt::detail::dragonbox::to_decimal(v);
    std::uint64_t ganz = kurz.significand;
    int letzter = kurz.exponent;
    while (ganz % 10 == 0) {
        ganz /= 10;
        ++letzter;
    }
    std::array<char, 20> ziffern{};
    const int anzahl = static_cast<int>(std::to_chars(ziffern.data(), ziffern.data() + ziffern.size(), ganz).ptr -
                                        ziffern.data());
    const int exponent = letzter + anzahl - 1;  // of the first digit

    const int betrag = exponent < 0 ? -exponent : exponent;
    const int wissenschaftlich = anzahl + (anzahl > 1 ? 1 : 0) + 2 + (betrag >= 100 ? 3 : 2);
    const int fest = exponent >= anzahl - 1 ? exponent + 1 : (exponent >= 0 ? anzahl + 1 : anzahl + 1 - exponent);
    const std::string_view z(ziffern.data(), static_cast<std::size_t>(anzahl));
    if (fest <= wissenschaftlich) {
        if (exponent >= anzahl - 1) {
            if (v >= ganzgenau) {
                // The exact integer, as libstdc++ writes it: its digits beyond the shortest ones differ.
                return fmt::format_to(p, FMT_COMPILE("{:.0f}"), v);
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
    const auto geschrieben = fmt::format_to_n(ziel, platz, FMT_COMPILE("{:.{}e}"), v, stellen);
    return geschrieben.size <= platz ? geschrieben.out : nullptr;
}

}  // namespace plenvokat
