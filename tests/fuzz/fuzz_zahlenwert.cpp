// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a decimal text back; the first byte picks the separators.
#include "fehler.h"
#include "pruefung.h"
#include "zahlentext.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// Any bytes must either read as a finite double or throw Umwandlungsfehler with the exact message
// meldungpruefen builds. Every other outcome ends in verstoss, whose abort tells the fuzzer to
// keep the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse)
{
    if (groesse == 0) {
        return 0;
    }
    static constexpr plenvokat::Trenner paare[4] = {{'.', ','}, {',', '.'}, {',', ' '}, {',', ','}};
    // A first byte of 6 gives 6 % 4 = 2, the comma with a blank.
    const plenvokat::Trenner trenner = paare[daten[0] % 4];
    const std::string_view text(reinterpret_cast<const char*>(daten + 1), groesse - 1);
    try {
        const double wert = plenvokat::zahlenwert(text, trenner);
        if (!std::isfinite(wert)) {
            verstoss("not a finite value", text);
        }
    } catch (const plenvokat::Umwandlungsfehler& fehler) {
        meldungpruefen(fehler.what(), text, "float");
    } catch (...) {
        verstoss("other exception", text);
    }
    return 0;
}
