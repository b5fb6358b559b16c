// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "paar.h"

#include "ausgabestring.h"

#include <algorithm>

namespace plenvokat {

std::string uebernehmen(std::string_view text, std::int32_t& eingabe)
{
    if (!text.empty()) {
        eingabe = ganzzahlwert(text);
    }
    eingabe = std::min(eingabe, hoechstanzahl);
    return ganzzahltext(eingabe);
}

Paarergebnis reihenergebnis(const Rechenzustand& z)
{
    return {vorzeitig(z.n), z.summe};
}

Paarergebnis zeitenergebnis(double p)
{
    return {false, p};
}

Paartexte paartexte(const Paarergebnis& e, Trenner trenner)
{
    if (e.vorzeitig) {
        return {};
    }
    Paartexte t;
    t.wahrscheinlichkeit = ausgabestring(e.wahrscheinlichkeit, trenner);
    t.irrtum = irrtumsstring(t.wahrscheinlichkeit, trenner);
    return t;
}

}  // namespace plenvokat
