// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One pair as the window, the command line and the page take it in and show it: the
// rule of the count fields, and which probability the two texts are written from.
#pragma once

#include "rechenzustand.h"
#include "stapel.h"
#include "zahlentext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plenvokat {

// --- The count fields -----------------------------------------------------------

// Bytes; a longer field text is dropped before either field converts.
inline constexpr std::size_t laengstereingabe = 9;

inline bool ueberlang(std::string_view text)
{
    return text.size() > laengstereingabe;
}

// A count field at a click: an empty text keeps the remembered value eingabe, any other
// becomes ganzzahlwert(text); either way at most hoechstanzahl. Gives the text the
// field shows then, ganzzahltext(eingabe).
// With eingabe 7: "" gives "7" and keeps 7, "$1F" gives "31", "99999999" gives "10000000".
// Error: the Umwandlungsfehler of ganzzahlwert, with eingabe unchanged.
std::string uebernehmen(std::string_view text, std::int32_t& eingabe);

// --- The time fields ------------------------------------------------------------

// A measurement time must be finite and above 0. Each front end reads the field in its
// own notation; wert is what that gave, none for a text it does not read as a number.
// Gives the reason the field is refused, or none; gezeigt is the text as the message
// shows it:
//   "t1 is empty" for no text, "t2 must be a positive number: \"0\"" for a value against
//   the rule, "t1 is too large to compute with: \"1e400\"" for one a reading took as the
//   largest double, "... too small ..." for one it took as zero.
std::optional<std::string> zeitgrund(std::string_view name, std::string_view text, std::optional<double> wert,
                                     std::string_view gezeigt);

// --- The result -----------------------------------------------------------------

// What a pair's two texts are written from. A pair without times runs the series: its
// sum makes the texts, and a stop at the series' bound leaves none (vorzeitig). With
// times the series does not apply, and the closed form's probability makes them.
struct Paarergebnis {
    bool vorzeitig = false;
    double wahrscheinlichkeit = 0.0;  // of the texts, unless vorzeitig
};

// z after its run (rechnen).
Paarergebnis reihenergebnis(const Rechenzustand& z);
// The same from a row's result in lanes (stapelrechnen).
Paarergebnis reihenergebnis(const Reihenergebnis& r);

// p: the closed form's probability of a pair with times (statistik::wahrscheinlichkeit).
Paarergebnis zeitenergebnis(double p);

// Both texts as the window shows them, alignment blanks included: ausgabestring and
// irrtumsstring with trenner; both empty when vorzeitig.
// Errors: those of ausgabestring and irrtumsstring.
struct Paartexte {
    std::string wahrscheinlichkeit;
    std::string irrtum;
};
Paartexte paartexte(const Paarergebnis& e, Trenner trenner);

}  // namespace plenvokat
