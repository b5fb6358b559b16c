// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Input rows of plenvokat-rechnen: counts, measurement times, a table's columns.
#pragma once

#include "rechenzustand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// ("12", "+12", "12.0"). name is the field's name in the reason, the value in quotes:
//   "k1 is not a whole number: \"12.5\"", "k2 is a negative count: \"-3\"",
//   "k1 is a count above 10000000: \"12000000\"", "k2 is empty",
//   "k1 is a whole number, but counts are written in digits: \"1e3\"".
std::optional<std::int32_t> zaehlwertlesen(std::string_view text, std::string_view name, std::string& grund);

// Whether "60,5" is 60.5: in a table whose delimiter is ';' or a tab, yes (dezimal);
// in one whose delimiter is ',' or blanks, no, and the reason says why (mehrdeutig).
enum class Komma : std::uint8_t { nein, dezimal, mehrdeutig };

// A measurement time: a finite decimal number above 0 ("60", "0.5", "1e3").
//   "t2 must be a positive number: \"0\"", "t1 is empty", "t1 is too large to compute with: \"1e400\"".
std::optional<double> zeitlesen(std::string_view text, std::string_view name, std::string& grund);
std::optional<double> tabellenzeitlesen(std::string_view text, std::string_view name, std::string& grund, Komma komma);

// A field's text as shown in a message: bytes outside printable ASCII as \xNN,
// cut after 40 bytes with "...".
std::string gezeigt(std::string_view text);

// The columns of a table: by position, or by the header's names.
struct Spaltenwahl {
    // The header names of k1, k2, t1 and t2 (--k1 NAME ...); empty: those names themselves.
    std::array<std::string, 4> namen;
    bool gewaehlt() const;
};

enum class Spalte : std::uint8_t { k1, k2, t1, t2, durch };

// The output's columns before the computed ones: the input's, in their order (t1 and
// t2 from --zeiten after them), each with its name in the output.
struct Spaltenplan {
    std::vector<Spalte> spalten;
    std::vector<std::string> namen;
    bool mitzeiten = false;
};

// k1, k2, and t1, t2 when mitzeiten: a table without a header, or a single pair.
Spaltenplan standardplan(bool mitzeiten);

// The fields of a row carried through to the output unchanged, in their order.
class Durchreiche {
public:
    void clear()
    {
        text_.clear();
        enden_.clear();
    }
    void dazu(std::string_view feld)
    {
        text_.append(feld);
        enden_.push_back(text_.size());
    }
    std::size_t size() const { return enden_.size(); }
    std::size_t bytes() const { return text_.size(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t von = i == 0 ? 0 : enden_[i - 1];
        return std::string_view(text_).substr(von, enden_[i] - von);
    }

private:
    std::string text_;
    std::vector<std::size_t> enden_;
};

enum class Zeilenart {
    leer,       // a record without fields
    kopf,       // the header row
    daten,      // a row to compute
    fehler,     // a row with a fault; grund says which
    kopffehler, // the header does not say where the counts are: nothing can be computed
};

// Reads the records of one table in order.
//
// The first record is a header when one of its fields is not a number. Its columns
// k1, k2 and, when present, t1, t2 are then found by name, in any order and any case
// (or by the names in wahl), and every other column is carried through (Durchreiche).
// Without a header the counts are the first two fields and the times the next two:
// the first row of 2 or 4 fields fixes the width, later rows must have the same.
// With zeitvorgabe (--zeiten) every row takes these times. belegt: the names of the
// computed columns, which no input column may have.
class Tabellenleser {
public:
    explicit Tabellenleser(std::optional<Zeiten> zeitvorgabe = std::nullopt, Spaltenwahl wahl = {},
                           std::vector<std::string> belegt = {});

    Zeilenart lies(std::span<const std::string_view> felder, Zeile& ergebnis, Durchreiche& durch,
                   std::string& grund);

    // The table's delimiter (Csvleser::trenner), which says whether a comma in a time
    // is a decimal comma.
    void trennersetzen(char trenner) { trenner_ = trenner; }
    // No record read yet: the first one decides the columns.
    bool vordemersten() const { return erste_; }

    // Known from the first record on that is a header or has a valid width.
    const std::shared_ptr<const Spaltenplan>& plan() const { return plan_; }
    // The plan of a table that ends before it is known.
    Spaltenplan endplan() const { return standardplan(zeitvorgabe_.has_value()); }

private:
    Zeilenart kopflesen(std::span<const std::string_view> felder, std::string& grund);
    Zeilenart nachposition(std::span<const std::string_view> felder, Zeile& ergebnis, std::string& grund);
    Zeilenart nachnamen(std::span<const std::string_view> felder, Zeile& ergebnis, Durchreiche& durch,
                        std::string& grund);
    Zeilenart werte(std::span<const std::string_view> felder, Zeile& ergebnis, std::string& grund) const;

    std::optional<Zeiten> zeitvorgabe_;
    Spaltenwahl wahl_;
    std::vector<std::string> belegt_;
    char trenner_ = ',';
    bool erste_ = true;
    bool mitkopf_ = false;
    std::size_t breite_ = 0;
    std::array<std::size_t, 4> stelle_{};  // of k1, k2, t1, t2 in a row; t1 >= breite_: none
    std::shared_ptr<const Spaltenplan> plan_;
};

}  // namespace plenvokat::rechner
