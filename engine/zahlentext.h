// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Conversions between numbers and their texts in the user's notation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plenvokat {

// --- Separators -----------------------------------------------------------
inline constexpr char dezimalvorgabe = '.';
inline constexpr char tausendervorgabe = ',';

// The decimal and the thousands separator, 8-bit characters each, as a value: every
// function that writes or reads a text in the user's notation is given them.
struct Trenner {
    char dezimal = dezimalvorgabe;
    char tausender = tausendervorgabe;
    friend bool operator==(Trenner, Trenner) = default;
};

// The separator for a locale setting given as UTF-16 text.
// An empty setting or one longer than three characters gives vorgabe.
// One character is taken as it is; of a longer one the first that is not
// space-like, or the last when all are. ASCII stays; U+00A0, U+2002, U+2003,
// U+2009, U+202F give ' '; U+00B7 gives '.'; U+02D9, U+066C, U+2396 give '\'';
// U+066B gives ','; U+2014 gives '-'; any other character gives vorgabe.
//   trennerauseinstellung(u",", '.')         == ','
//   trennerauseinstellung(u"\u202F", ',')    == ' '
//   trennerauseinstellung(u" \u066C ", ',')  == '\''
//   trennerauseinstellung(u"\u20AC", '.')    == '.'
//   trennerauseinstellung(u"....", ',')      == ','
char trennerauseinstellung(std::u16string_view einstellung, char vorgabe);

// --- zahlentext -----------------------------------------------------------
// Writes v (finite, >= 0) in general format with stellen significant digits
// (a value above 15 counts as 15) and trenner's decimal separator.
// The last digit rounds half up, on the value's decimal expansion taken to
// 17 digits; a cut part of 4 or more digits rounds up from 20 units of its last
// digit below such a half too (docs/zahlentext.md, Step 3b).
// Fixed notation for decimal exponents -5 to stellen-1, with trailing zeros
// and a trailing separator removed; otherwise d[,ddd]E[-]x.
// With trenner {',', '.'}, left out in the examples:
//   zahlentext(0.5, 14)               == "0,5"
//   zahlentext(0.0000095, 14)         == "9,5E-6"
//   zahlentext(0.000012, 2)           == "0,000012"
//   zahlentext(12.5, 2)               == "13"
//   zahlentext(62.49999999999999, 2)  == "63"
//   zahlentext(0.00000000001, 2)      == "1E-11"
//   zahlentext(99.99999999999999, 13) == "100"
//   zahlentext(12345678.9, 5)         == "1,2346E7"
//   zahlentext(0, 2)                  == "0"
std::string zahlentext(double v, int stellen, Trenner trenner);

// The same text, written into text: no allocation, for a caller that only reads it.
// The view is valid as long as text.
using Zahlenpuffer = std::array<char, 48>;
std::string_view zahlentext(double v, int stellen, Trenner trenner, Zahlenpuffer& text);

// --- zahlenwert -----------------------------------------------------------
// Reads a decimal text back into the nearest double.
// Fails when the text holds the thousands separator (unless both separators
// are the same), or '.' while the decimal separator is another character.
// The first decimal separator stands for the point; characters 0 to 32 at
// either end are ignored. What remains, at most 255 characters, must read
// [+|-]digits[.digits][(E|e)[+|-]digits], with at least one digit before the
// exponent. A value beyond the largest double gives the largest double, one
// below half the smallest gives zero: the nearest double either way.
// Error: Umwandlungsfehler, "\"<t as passed in>\" is an invalid float".
// With trenner {',', '.'}, left out in the examples:
//   zahlenwert("  99,95")    == 99.95
//   zahlenwert("    1E-11")  == 0.00000000001
//   zahlenwert("    1,2E-6") == 0.0000012
//   zahlenwert("100")        == 100
//   zahlenwert("99.95")      fails: "\"99.95\" is an invalid float"
double zahlenwert(std::string_view t, Trenner trenner);

// --- Integers in the edit fields -------------------------------------------
// Reads blanks and tabs, an optional sign, an optional base prefix
// ("$", "x", "X", "0x", "0X": 16; "%": 2; "&": 8) and one or more digits of
// that base, with nothing after them. Base 10 keeps its sign; other bases
// take the low 32 bits as a signed value, negated after a "-".
// Error: Umwandlungsfehler, "\"<t>\" is an invalid integer".
//   ganzzahlwert(" 42")       == 42
//   ganzzahlwert("$1F")       == 31
//   ganzzahlwert("%101")      == 5
//   ganzzahlwert("$FFFFFFFF") == -1
//   ganzzahlwert("42 ")       fails: "\"42 \" is an invalid integer"
std::int32_t ganzzahlwert(std::string_view t);

// "-" for a negative value, then the digits: ganzzahltext(-5) == "-5".
std::string ganzzahltext(std::int32_t wert);

}  // namespace plenvokat
