// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The shortest decimal text of a double that reads back to it, as std::to_chars writes it.
#pragma once

#include <cstddef>

namespace plenvokat::rechner {

// The room kurzzahl may write at anfang: more than the text itself takes.
inline constexpr std::size_t kurzzahlplatz = 48;

// Writes v at anfang exactly as std::to_chars(anfang, anfang + 32, v) does and gives
// the end: the fewest significant digits that read back to v, of those the nearest,
// in fixed or in scientific form, whichever is shorter, fixed on a tie.
//   0.1 -> "0.1", 1e-05 -> "1e-05", 60 -> "60", 3e5 -> "3e+05",
//   0.1 + 0.2 -> "0.30000000000000004", 1.0000000000000075 -> "1.0000000000000075"
// 1e-11 <= |v| < 1e15 take exact 128-bit arithmetic, a good deal faster for a table's
// probabilities; every other value goes to std::to_chars.
char* kurzzahl(char* anfang, double v);

}  // namespace plenvokat::rechner
