// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One pair computed as the window computes it, and written as text, CSV or JSON.
#pragma once

#include "ausgabestring.h"
#include "nachweis.h"
#include "rechenzustand.h"
#include "stapel.h"
#include "statistik.h"
#include "zeile.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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
    friend void texte(double x, Trenner trenner, Prozenttext& text, Prozenttext& irrtum);

    friend bool operator==(const Prozenttext& a, std::string_view b) { return a.sicht() == b; }
    friend std::ostream& operator<<(std::ostream& aus, const Prozenttext& t) { return aus << t.sicht(); }

private:
    void zeigen(std::string_view imPuffer);

    Prozentpuffer puffer_{};
    std::uint8_t anfang_ = 0;
    std::uint8_t laenge_ = 0;
};

struct Ergebnis {
    // P(lambda2 / t2 > lambda1 / t1) and its complement by Boost.Math, each to its last
    // digits: the smaller one computed directly, the other as 1 minus it.
    double wahrscheinlichkeit = 0.0;
    double irrtum = 0.0;
    // A pair without times also runs the window's series: its sum, which the window's
    // texts come from. It differs from wahrscheinlichkeit by its rounding, up to 1e-13
    // for counts up to 100000 and 2e-12 up to 10000000, and may exceed 1.
    bool mitreihe = false;
    double reihe = 0.0;
    bool vorzeitig = false;   // the series stopped at its bound: no texts
    Prozenttext text;         // ausgabestring of reihe, or of wahrscheinlichkeit with times, without the alignment blanks
    Prozenttext irrtumstext;  // irrtumsstring, likewise
    // With --geschlossen, for a pair without times: I_1/2(k1 + 1, k2 + 1) and its texts.
    bool mitgeschlossen = false;
    double geschlossen = 0.0;
    Prozenttext geschlossentext;
    Prozenttext geschlossenirrtum;
    // With --intervall or --test: statistik::auswerten's numbers, NaN where not asked.
    statistik::Auswertung zusatz{};
    // With --nachweis: DIN ISO 11929's numbers and their exact counterparts.
    statistik::Kennwerte nachweis{};
    statistik::Exaktegrenzen exakt{};
};

// Neither the ratio's interval nor the test: what a run computes without --intervall and --test.
inline constexpr statistik::Vorgaben ohnezusatz{0.95, 0.95, statistik::Alternative::groesser, 1.0, false, false};

// P(lambda2 / t2 > lambda1 / t1) with flat priors: I_x(k1 + 1, k2 + 1), x = t1 / (t1 + t2),
// by Boost.Math (statistik.h). Equal times give I_1/2, the closed form of the series.
double geschlosseneform(std::int32_t k1, std::int32_t k2, double t1 = 1.0, double t2 = 1.0);

// Computes zeile into e: wahrscheinlichkeit and irrtum; the series with rechnen(z) when
// zeile has no times; the texts of the probability paar.h picks, with ausgabestring and
// irrtumsstring and trenner. With geschlossen, a pair without times also gets the closed
// form's texts; with zusatz.intervall or zusatz.test, e.zusatz is
// statistik::auswerten(zeile, zusatz). With nachweis, also e.nachweis and e.exakt.
// Errors: what ausgabestring, irrtumsstring and Boost.Math raise.
void berechnen(const Zeile& zeile, bool geschlossen, Trenner trenner, Rechenzustand& z, Ergebnis& e,
               const statistik::Vorgaben& zusatz = ohnezusatz, const statistik::Nachweisvorgaben* nachweis = nullptr);

// The same with the series already run: reihe is what rechnen gives for zeile's counts,
// for example from stapelrechnen with the table's other rows. A row with times ignores it.
void berechnen(const Zeile& zeile, const Reihenergebnis& reihe, bool geschlossen, Trenner trenner, Ergebnis& e,
               const statistik::Vorgaben& zusatz = ohnezusatz, const statistik::Nachweisvorgaben* nachweis = nullptr);

// The shortest decimal text that reads back to v, with "." (kurzschreiben).
std::string kurztext(double v);

enum class Format { csv, json };

struct Ausgabeform {
    Format format = Format::csv;
    bool geschlossen = false;  // the columns of --geschlossen
    bool intervall = false;    // verhaeltnis, verhaeltnis_unten, verhaeltnis_oben
    bool test = false;         // p_exakt, p_mitte, konfidenz_unten, konfidenz_oben
    bool nachweis = false;     // nettowert ... nachweisgrenze_exakt (--nachweis)
};

// The names of the computed columns, in their order, as they follow the input's.
std::vector<std::string> berechnetespalten(const Ausgabeform& form);

// The CSV header with its line end; empty for JSON Lines.
std::string kopfzeile(const Ausgabeform& form, const Spaltenplan& plan);

// One CSV row, or one JSON object, with its line end, appended to aus: the columns of
// plan (durch holds those carried through), then the computed ones.
void zeileschreiben(const Ausgabeform& form, const Spaltenplan& plan, const Zeile& zeile, const Durchreiche& durch,
                    const Ergebnis& e, std::string& aus);

// What the window shows, one line each: "Berechnete Wahrscheinlichkeit: 94 %",
// "Irrtumswahrscheinlichkeit: 6,3 %", or "vorzeitiger Abbruch". With genau, also
// wahrscheinlichkeit, irrtum and reihe as their shortest texts; with the closed form,
// also the difference (series minus closed form) and its texts. Then, as zusatz asks,
// the ratio's median and credible interval, and the test's two p-values and confidence
// interval, each to three digits with trenner's decimal separator:
//   "Ratenverhältnis zweite/erste (Median): 2,45" ...
std::string paartext(const Ergebnis& e, bool genau, Trenner trenner, const statistik::Vorgaben& zusatz = ohnezusatz);

}  // namespace plenvokat::rechner
