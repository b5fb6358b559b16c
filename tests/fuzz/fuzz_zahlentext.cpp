// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every text zahlentext writes reads back to a value that is written the same way.
// Input: 8 bytes of a double, then the digits and the separator pair.
#include "pruefung.h"
#include "zahlentext.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse)
{
    if (groesse < 10) {
        return 0;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, daten, sizeof bits);
    const double wert = std::bit_cast<double>(bits);
    // Subnormal values carry fewer than two significant digits: 1E-322 is nearest to
    // 20 times the smallest double, which writes as 9,9E-323. No text can round-trip there.
    if (!std::isfinite(wert) || wert < 0.0 || (wert > 0.0 && wert < std::numeric_limits<double>::min())) {
        return 0;
    }
    const int stellen = 2 + daten[8] % 14;
    const bool komma = (daten[9] & 1) != 0;
    const plenvokat::Trenner trenner{komma ? ',' : '.', komma ? '.' : ','};
    const std::string text = plenvokat::zahlentext(wert, stellen, trenner);
    try {
        const double zurueck = plenvokat::zahlenwert(text, trenner);
        if (plenvokat::zahlentext(zurueck, stellen, trenner) != text) {
            verstoss("written again differently", text);
        }
    } catch (...) {
        verstoss("does not read back", text);
    }
    return 0;
}
