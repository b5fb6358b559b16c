// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading doubles: fast_float reads, the range errors are std::from_chars'.

#include "gleitkomma.h"

#include <cmath>
#include <system_error>

#include <fast_float/fast_float.h>

namespace plenvokat {

namespace {

bool ziffer(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::from_chars_result gleitkommalesen(const char* anfang, const char* ende, double& wert)
{
    double gelesen = 0.0;
    const auto ergebnis = fast_float::from_chars(anfang, ende, gelesen);
    if (ergebnis.ec != std::errc()) {
        return {ergebnis.ptr, ergebnis.ec};
    }
    // This fast_float gives infinity or zero where the value leaves the range; a text of
    // "inf" or of zeros alone is no such case.
    if (std::isinf(gelesen) || gelesen == 0.0) {
        const char* p = anfang + (*anfang == '-' ? 1 : 0);
        bool nichtnull = false;
        for (const char* q = p; q != ergebnis.ptr && *q != 'e' && *q != 'E'; ++q) {
            nichtnull = nichtnull || (*q >= '1' && *q <= '9');
        }
        const bool zahl = ziffer(*p) || *p == '.';
        if (zahl && (std::isinf(gelesen) || nichtnull)) {
            return {ergebnis.ptr, std::errc::result_out_of_range};
        }
    }
    wert = gelesen;
    return {ergebnis.ptr, std::errc()};
}

}  // namespace plenvokat
