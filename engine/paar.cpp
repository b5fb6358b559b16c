// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "paar.h"

#include "ausgabestring.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plenvokat {

// Turns field texts into counts or refusal reasons, and a result into its two texts. Series and
// closed form both end in a Paarergebnis, the only thing paartexte reads; no state is kept here
// beyond the caller's eingabe.
std::string uebernehmen(std::string_view text, std::int32_t& eingabe)
{
    if (!text.empty()) {
        eingabe = ganzzahlwert(text);
    }
    // Caps the remembered value too; negative counts pass, and their phase then runs zero times.
    eingabe = std::min(eingabe, hoechstanzahl);
    return ganzzahltext(eingabe);
}

std::optional<std::string> zeitgrund(std::string_view name, std::string_view text, std::optional<double> wert,
                                     std::string_view gezeigt)
{
    std::string grund(name);
    if (text.empty()) {
        return grund += " is empty";
    }
    // A reading that rounds to the largest double or to zero stands for a text beyond
    // the range, as the command line says of it.
    const std::string_view ziffern = text.substr(0, text.find_first_of("eE"));
    if (wert && *wert == std::numeric_limits<double>::max() && text.find_first_of("eE") != std::string_view::npos) {
        // Must precede the general test, which would also catch a zero: "1e-400" read as 0 is too
        // small, while "0e5" has only zeros before its exponent and falls through.
        grund += " is too large to compute with: \"";
    } else if (wert && *wert == 0.0 && ziffern.find_first_of("123456789") != std::string_view::npos) {
        grund += " is too small to compute with: \"";
    } else if (!wert || !std::isfinite(*wert) || *wert <= 0.0) {
        // isfinite also stops a NaN, for which <= 0.0 is false.
        grund += " must be a positive number: \"";
    } else {
        return std::nullopt;
    }
    grund += gezeigt;
    return grund += '"';
}

Paarergebnis reihenergebnis(const Rechenzustand& z)
{
    return reihenergebnis(Reihenergebnis{z.summe, z.n});
}

Paarergebnis reihenergebnis(const Reihenergebnis& r)
{
    return {vorzeitig(r.n), r.summe};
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
    // Works from the rounded text, not from e, so the two shown numbers complement each other.
    t.irrtum = irrtumsstring(t.wahrscheinlichkeit, trenner);
    return t;
}

}  // namespace plenvokat
