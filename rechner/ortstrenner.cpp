// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ortstrenner.h"

#include "zahlentext.h"

#include <clocale>
#include <cuchar>
#include <cwchar>

namespace plenvokat::rechner {

// Each mbrtoc16 call yields one UTF-16 unit, and zustand carries an unfinished surrogate pair to
// the next call. An invalid or cut-off sequence drops what was already converted, so the caller
// gets the whole setting or nothing.
std::u16string alsutf16(std::string_view einstellung)
{
    std::u16string aus;
    std::mbstate_t zustand{};
    const char* p = einstellung.data();
    std::size_t rest = einstellung.size();
    while (rest > 0) {
        char16_t c = 0;
        const std::size_t gelesen = std::mbrtoc16(&c, p, rest, &zustand);
        if (gelesen == static_cast<std::size_t>(-1) || gelesen == static_cast<std::size_t>(-2)) {
            return {};
        }
        if (gelesen == static_cast<std::size_t>(-3)) {
            aus += c;  // the second half of a surrogate pair, nothing consumed
            continue;
        }
        if (gelesen == 0) {
            break;  // a NUL ends the setting
        }
        aus += c;
        p += gelesen;
        rest -= gelesen;
    }
    return aus;
}

Trenner trennerausumgebung()
{
    std::setlocale(LC_ALL, "");
    const std::lconv* einstellungen = std::localeconv();
    // Both settings are copied before the next setlocale call, which may overwrite the strings
    // that localeconv points to.
    const std::u16string dezimal = alsutf16(einstellungen->decimal_point);
    const std::u16string tausender = alsutf16(einstellungen->thousands_sep);
    const Trenner trenner{trennerauseinstellung(dezimal, dezimalvorgabe),
                          trennerauseinstellung(tausender, tausendervorgabe)};
    // LC_NUMERIC alone goes back; the other categories, LC_CTYPE among them, keep the user's
    // locale.
    std::setlocale(LC_NUMERIC, "C");
    return trenner;
}

}  // namespace plenvokat::rechner
