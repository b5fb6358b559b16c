// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The field text to integer conversion.
#include "fehler.h"
#include "pruefung.h"
#include "zahlentext.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse)
{
    const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
    try {
        const std::int32_t wert = plenvokat::ganzzahlwert(text);
        // the field then shows its decimal text, which reads back the same
        if (plenvokat::ganzzahlwert(plenvokat::ganzzahltext(wert)) != wert) {
            verstoss("decimal text does not read back", text);
        }
    } catch (const plenvokat::Umwandlungsfehler& fehler) {
        meldungpruefen(fehler.what(), text, "integer");
    } catch (...) {
        verstoss("other exception", text);
    }
    return 0;
}
