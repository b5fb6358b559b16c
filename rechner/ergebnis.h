// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One pair computed as the window computes it, and written as text, CSV or JSON.
#pragma once

#include "ausgabestring.h"
#include "rechenzustand.h"
#include "zeile.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace plenvokat::rechner {

// A percentage text held in place: prozenttexte writes it there without allocating, and
// a copy copies it whole.
class Prozenttext {
public:
    // Error: std::length_error for a text longer than the room, 40 characters.
    Prozenttext& operator=(std::string_view text);
    std::string_view sicht() const { return {puffer_.data() + anfang_, laenge_}; }
    std::size_t size() const { return laenge_; }
    void clear() { laenge_ = 0; }

    // Both texts of x, as prozenttexte gives them, without the alignment blanks.
    friend void texte(double x, Prozenttext& text, Prozenttext& irrtum);

    friend bool operator==(const Prozenttext& a, std::string_view b) { return a.sicht() == b; }
    friend std::ostream& operator<<(std::ostream& aus, const Prozenttext& t) { return aus << t.sicht(); }

private:
    void zeigen(std::string_view imPuffer);

    Prozentpuffer puffer_{};
    std::uint8_t anfang_ = 0;
    std::uint8_t laenge_ = 0;
};

struct Ergebnis {
    double wahrscheinlichkeit = 0.0;  // summe of the series, or the incomplete beta function
    bool vorzeitig = false;           // the series stopped at its bound: no texts
    Prozenttext text;                 // ausgabestring, without the alignment blanks
    Prozenttext irrtum;               // irrtumsstring, likewise
    // With --geschlossen, for a pair without times: I_1/2(k1 + 1, k2 + 1) and its texts.
    bool mitgeschlossen = false;
    double geschlossen = 0.0;
    Prozenttext geschlossentext;
    Prozenttext geschlossenirrtum;
};

// P(lambda2 / t2 > lambda1 / t1) with flat priors: I_x(k1 + 1, k2 + 1), x = t1 / (t1 + t2),
// by Boost.Math. Equal times give I_1/2, the closed form of the series.
double geschlosseneform(std::int32_t k1, std::int32_t k2, double t1 = 1.0, double t2 = 1.0);

// Computes zeile into e: the series with rechnen(z) when zeile has no times, else
// geschlosseneform; the texts with ausgabestring and irrtumsstring. With geschlossen,
// a pair without times also gets the closed form.
// Errors: what ausgabestring, irrtumsstring and Boost.Math raise.
void berechnen(const Zeile& zeile, bool geschlossen, Rechenzustand& z, Ergebnis& e);

// The shortest decimal text that reads back to v, with "." (std::to_chars).
std::string kurztext(double v);

enum class Format { csv, json };

struct Ausgabeform {
    Format format = Format::csv;
    bool mitzeiten = false;    // the columns t1 and t2
    bool geschlossen = false;  // the columns of --geschlossen
};

// The CSV header with its line end; empty for JSON Lines.
std::string kopfzeile(const Ausgabeform& form);

// One CSV row, or one JSON object, with its line end, appended to aus.
void zeileschreiben(const Ausgabeform& form, const Zeile& zeile, const Ergebnis& e, std::string& aus);

// What the window shows, one line each: "Berechnete Wahrscheinlichkeit: 94 %",
// "Irrtumswahrscheinlichkeit: 6,3 %", or "vorzeitiger Abbruch". With genau, the
// probability's shortest text; with the closed form, its value, the difference
// (series minus closed form) and its texts.
std::string paartext(const Ergebnis& e, bool genau);

}  // namespace plenvokat::rechner
