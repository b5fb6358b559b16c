// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The percentage texts the window shows.
#pragma once

#include "zahlentext.h"

#include <array>
#include <string>
#include <string_view>

namespace plenvokat {

// The percentage text of a probability x: "100 %" for x >= 1 or when x rounds to 1;
// otherwise two significant digits, or for x >= 0.9 the leading nines (up to 11)
// and two more digits, with the decimal separator and " %", and two blanks in
// front when the whole part has two digits, four otherwise.
// With ',' as decimal separator:
//   ausgabestring(0.5)              == "  50 %"
//   ausgabestring(0.05)             == "    5 %"
//   ausgabestring(0.9995)           == "  99,95 %"
//   ausgabestring(0.0000000000001)  == "    1E-11 %"
//   ausgabestring(0.0)              == "    0 %"
//   ausgabestring(1.0)              == "100 %"
// Error: Rechenfehler "Invalid floating point operation" for a NaN.
std::string ausgabestring(double x, Trenner trenner);

// The percentage text of the error probability, from a text p of ausgabestring:
// the number of p read back with zahlenwert, taken from 100, written the same way,
// both with trenner.
//   irrtumsstring("  99,95 %") == "    0,05 %"
//   irrtumsstring("100 %")     == "    0 %"
// Error: the Umwandlungsfehler of zahlenwert when the number does not read back.
std::string irrtumsstring(const std::string& p, Trenner trenner);

// Room for a percentage text with its alignment blanks.
using Prozentpuffer = std::array<char, 48>;

struct Prozenttexte {
    std::string_view wahrscheinlichkeit;  // ausgabestring(x)
    std::string_view irrtum;              // irrtumsstring(ausgabestring(x))
};

// Both texts of x at once, for tables of many rows: the same texts as above, written
// into the two buffers without allocating, the views valid as long as the buffers.
// Most probabilities below 0.89 take a shorter way to the same digits.
//   prozenttexte(0.9995, {',', '.'}, p, i) == {"  99,95 %", "    0,05 %"}
// Errors: those of ausgabestring and irrtumsstring.
Prozenttexte prozenttexte(double x, Trenner trenner, Prozentpuffer& wahrscheinlichkeit, Prozentpuffer& irrtum);

}  // namespace plenvokat
