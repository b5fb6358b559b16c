// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Doubles to decimal text and back, the same on every platform: {fmt}'s Dragonbox and
// its exact printing write, fast_float reads. Texts and results are those of
// libstdc++'s std::to_chars and std::from_chars, '.' under every locale.
#pragma once

#include <charconv>
#include <cstddef>

namespace plenvokat {

// Room for every text of kurzschreiben: "-2.2250738585072014e-308" has 24 characters.
inline constexpr std::size_t kurzplatz = 32;

// The shortest text that reads back to v, of those the nearest to v, as
// std::to_chars(anfang, ende, v) writes it: fixed or scientific notation, whichever is
// shorter, fixed on a tie; a whole number in fixed notation with its exact digits; the
// exponent with its sign and at least two digits; "inf", "nan", a '-' for a set sign bit.
// Writes at most kurzplatz characters at ziel; gives the end.
//   "0.1", "1e+22", "123456789012345680", "0.0001", "1e-05", "5e-324", "-0"
char* kurzschreiben(double v, char* ziel);

// v (finite) in scientific notation with stellen (0 to 800) digits after the point,
// exactly rounded, ties to even: "d.ddde[+-]xx", as
// std::to_chars(anfang, ende, v, std::chars_format::scientific, stellen) writes it.
// Gives the end, or nullptr when the text does not fit before ende.
char* wissenschaftlichschreiben(double v, int stellen, char* ziel, const char* ende);

// Reads a double as std::from_chars(anfang, ende, wert) does: an optional '-', then
// digits with an optional point and exponent, or "inf", "infinity", "nan",
// "nan(chars)" in any case; no blanks, no '+', no hexadecimal. A value that rounds to
// zero from nonzero digits or beyond the largest double is errc::result_out_of_range;
// on every error wert is left as it was.
std::from_chars_result gleitkommalesen(const char* anfang, const char* ende, double& wert);

}  // namespace plenvokat
