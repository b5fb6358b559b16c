// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Input rows of plenvokat-rechnen: counts, measurement times, the fields of a table row.
#pragma once

#include "rechenzustand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plenvokat::rechner {

// The largest count accepted: the engine's, at which the window caps too.
inline constexpr std::int32_t hoechstzaehlwert = hoechstanzahl;

struct Zeiten {
    double t1 = 1.0;
    double t2 = 1.0;
};

// One pair to compute: the counts, and the measurement times when given.
struct Zeile {
    std::int32_t k1 = 0;
    std::int32_t k2 = 0;
    std::optional<Zeiten> zeiten;
};

// A count: an optional "+", decimal digits, optionally a point and only zeros after it
// ("12", "+12", "12.0"). name is the field's name in the reason, for example
//   "k1 is not a whole number: 12.5", "k2 is a negative count: -3",
//   "k1 is a count above 10000000: 12000000", "k2 is empty".
std::optional<std::int32_t> zaehlwertlesen(std::string_view text, std::string_view name, std::string& grund);

// A measurement time: a finite decimal number above 0 ("60", "0.5", "1e3").
//   "t2 must be a positive number: 0", "t1 is empty".
std::optional<double> zeitlesen(std::string_view text, std::string_view name, std::string& grund);

// A field's text as shown in a message: bytes outside printable ASCII as \xNN,
// cut after 40 bytes with "...".
std::string gezeigt(std::string_view text);

// The fields of a row, split at commas, semicolons, tabs and blanks. Blanks around a
// comma or semicolon belong to it, so "5, 7" has two fields and "5,,7" three. A field
// in double quotes ("5") loses them. Gives the number of fields and keeps the first four.
std::size_t felderteilen(std::string_view zeile, std::array<std::string_view, 4>& felder);

enum class Zeilenart {
    leer,    // blank, or a comment
    kopf,    // the header row
    daten,   // a row to compute
    fehler,  // a row with a fault; grund says which
};

// Reads the rows of one table in order. The first row that is not blank and not a
// comment is a header when its first field does not begin with a digit, a sign or
// a point. The first row of 2 or 4 fields (header or not) fixes the table's width;
// later rows must have the same. With zeitvorgabe (--zeiten) the width is 2 and
// every row takes these times.
class Tabellenleser {
public:
    explicit Tabellenleser(std::optional<Zeiten> zeitvorgabe = std::nullopt);

    // zeile without its line end; a "#" starts a comment that runs to the line end.
    Zeilenart lies(std::string_view zeile, Zeile& ergebnis, std::string& grund);

    // 2 or 4 once known, else 0.
    int breite() const { return breite_; }
    // Whether the output has the columns t1 and t2.
    bool mitzeitspalten() const { return zeitvorgabe_.has_value() || breite_ == 4; }

private:
    std::optional<Zeiten> zeitvorgabe_;
    bool erste_ = true;
    int breite_ = 0;
};

}  // namespace plenvokat::rechner
