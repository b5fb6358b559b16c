// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The percentage texts the window shows.
#pragma once

#include <string>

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
std::string ausgabestring(double x);

// The percentage text of the error probability, from a text p of ausgabestring:
// the number of p read back with zahlenwert, taken from 100, written the same way.
//   irrtumsstring("  99,95 %") == "    0,05 %"
//   irrtumsstring("100 %")     == "    0 %"
// Error: the Umwandlungsfehler of zahlenwert when the number does not read back.
std::string irrtumsstring(const std::string& p);

}  // namespace plenvokat
