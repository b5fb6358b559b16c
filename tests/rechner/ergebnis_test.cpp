// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The closed form against values known without it, the series against the closed
// form, and the rows as CSV and JSON read back.
#include "ergebnis.h"
#include "hexziffern.h"
#include "zahlentext.h"
#include "zeitenreferenz.h"
#include "zerlegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace plenvokat::rechner {
namespace {

using pruefung::csvlesen;
using pruefung::jsonlesen;
using pruefung::Jsonwert;
using pruefung::zahlaus;

// The 128-bit integer is a compiler extension; __extension__ keeps pedantic warnings quiet about
// it.
__extension__ using ganz128 = unsigned __int128;

// I_x(a, b) for whole a, b >= 1 and x = p / q: the probability that a binomial
// variable of a + b - 1 trials and probability x is at least a, a finite sum of
// whole numbers over q^(a + b - 1), exact in 128 bits for the sizes used here.
long double binomialsumme(std::uint64_t a, std::uint64_t b, std::uint64_t p, std::uint64_t q)
{
    const std::uint64_t n = a + b - 1;
    ganz128 zaehler = 0;
    ganz128 binom = 1;  // C(n, j)
    for (std::uint64_t j = 0; j <= n; ++j) {
        if (j > 0) {
            // Multiplying before dividing keeps this exact, since C(n, j-1) * (n-j+1) is always a
            // multiple of j. For n = 4 the values run 1, 4, 6, 4, 1.
            binom = binom * (n - j + 1) / j;
        }
        if (j >= a) {
            // Only the numerator C(n, j) * p^j * (q-p)^(n-j) is formed, as all terms share the
            // denominator q^n. This needs p <= q, because the difference is unsigned.
            ganz128 glied = binom;
            for (std::uint64_t r = 0; r < j; ++r) {
                glied *= p;
            }
            for (std::uint64_t r = 0; r < n - j; ++r) {
                glied *= q - p;
            }
            // For a = 1, b = 4, p = 1, q = 2 the terms from j = 1 on are 4, 6, 4 and 1, so 15 over
            // 2^4 = 16, which is 0.9375.
            zaehler += glied;
        }
    }
    ganz128 nenner = 1;
    for (std::uint64_t r = 0; r < n; ++r) {
        nenner *= q;
    }
    // Rounding starts only here, with the two conversions and the division.
    return static_cast<long double>(zaehler) / static_cast<long double>(nenner);
}

// The times are whole numbers so that t1 / (t1 + t2) goes into the exact sum as a fraction,
// without being rounded first.
struct Zeitfall {
    std::int32_t k1, k2;
    std::uint64_t t1, t2;
};

std::ostream& operator<<(std::ostream& os, const Zeitfall& f)
{
    return os << f.k1 << ", " << f.k2 << " in " << f.t1 << ", " << f.t2;
}

class Zeitenform : public ::testing::TestWithParam<Zeitfall> {};

TEST_P(Zeitenform, GleichDerEndlichenBinomialsumme)
{
    const Zeitfall& f = GetParam();
    const double wert = geschlosseneform(f.k1, f.k2, static_cast<double>(f.t1), static_cast<double>(f.t2));
    // Counts k1 and k2 correspond to I_x(k1 + 1, k2 + 1), hence the added ones. For 0 and 0 in
    // times 1 and 9 the sum is 1/10.
    const long double genau = binomialsumme(static_cast<std::uint64_t>(f.k1) + 1,
                                            static_cast<std::uint64_t>(f.k2) + 1, f.t1, f.t1 + f.t2);
    // The relative part covers large values; the fixed 4e-16 keeps the bound from shrinking
    // towards zero for small ones.
    EXPECT_NEAR(wert, static_cast<double>(genau), 4e-16 + 1e-14 * static_cast<double>(genau));
}

// x = t1 / (t1 + t2); 128 bits hold (t1 + t2)^(k1 + k2 + 1) for these.
INSTANTIATE_TEST_SUITE_P(Tabelle, Zeitenform, ::testing::Values(
    Zeitfall{0, 0, 1, 1},
    Zeitfall{0, 3, 1, 1},
    Zeitfall{5, 10, 1, 1},
    Zeitfall{10, 5, 1, 1},
    Zeitfall{1, 3, 1, 3},
    Zeitfall{1, 3, 3, 1},
    Zeitfall{12, 3, 6, 1},   // 60 minutes against 10
    Zeitfall{3, 12, 1, 6},
    Zeitfall{0, 0, 1, 9},
    Zeitfall{7, 0, 9, 1},
    Zeitfall{20, 20, 2, 3},
    Zeitfall{30, 10, 1, 1},
    Zeitfall{4, 9, 5, 7}));

// Larger sums, done exactly in rational arithmetic (Python's fractions.Fraction) and rounded once.
struct Genauwert {
    // These sums outgrow 128 bits, so the reference is a literal here instead of a call to
    // binomialsumme.
    std::int32_t k1, k2;
    int t1, t2;
    double wert;
};

std::ostream& operator<<(std::ostream& os, const Genauwert& f)
{
    return os << f.k1 << ", " << f.k2 << " in " << f.t1 << ", " << f.t2;
}

class Zeitenformgenau : public ::testing::TestWithParam<Genauwert> {};

TEST_P(Zeitenformgenau, GleichDerExaktenSumme)
{
    const Genauwert& f = GetParam();
    const double wert = geschlosseneform(f.k1, f.k2, f.t1, f.t2);
    // x = t1 / (t1 + t2) is rounded once; with thousands of counts that moves I_x by some 1e-14.
    EXPECT_NEAR(wert, f.wert, 1e-13 * f.wert);
}

// The bound is relative, which gives the row near 7.7e-54 its meaning: an absolute one would also
// accept 0. That row is (1/11)^51. The row expecting 1.0 is 1 - (1/11)^51, which rounds to 1.
INSTANTIATE_TEST_SUITE_P(Tabelle, Zeitenformgenau, ::testing::Values(
    Genauwert{120, 35, 60, 10, 0.9978065176894075},
    Genauwert{80, 30, 60, 30, 0.09374432494733695},
    Genauwert{1000, 1100, 1, 1, 0.9854446831570455},
    Genauwert{1000, 150, 60, 10, 0.1195265120538359},
    Genauwert{500, 520, 3, 3, 0.7343052716846414},
    Genauwert{2000, 300, 600, 100, 0.0450884245816615},
    Genauwert{0, 50, 10, 1, 1.0},
    Genauwert{50, 0, 1, 10, 7.744137526818765e-54},
    Genauwert{3000, 3050, 7, 7, 0.7398120358128437}));

TEST(Zeitenform, BekannteWerte)
{
    // Compared exactly, because fractions over 16 and 65536 have an exact double. 60/70 has none,
    // so the checks with times allow a few units in the last place.
    EXPECT_EQ(geschlosseneform(0, 3), 15.0 / 16.0);             // the series: 0.9374999999999998
    EXPECT_EQ(geschlosseneform(5, 10), 58651.0 / 65536.0);      // the series: 0.8949432373046876
    EXPECT_DOUBLE_EQ(geschlosseneform(0, 0, 60.0, 10.0), 60.0 / 70.0);  // I_x(1, 1) = x
    EXPECT_DOUBLE_EQ(geschlosseneform(0, 1, 1.0, 3.0), 1.0 - 0.75 * 0.75);  // I_x(1, 2) = 1 - (1 - x)^2
    // Times only count as a ratio.
    EXPECT_EQ(geschlosseneform(12, 30, 3600.0, 600.0), geschlosseneform(12, 30, 60.0, 10.0));
    // Times far apart neither overflow nor give a NaN.
    EXPECT_EQ(geschlosseneform(5, 5, 1e300, 1e-300), 1.0);
    // Here t1 / (t1 + t2) is about 1e-600, below the smallest double, so 0 is the correctly
    // rounded result.
    EXPECT_EQ(geschlosseneform(5, 5, 1e-300, 1e300), 0.0);
}

// Both columns against 50 digits (zeitenreferenz.py), each to 1e-15 of its own value,
// so the small tail keeps its digits whichever of the two it is: times from 1e-298 to
// 1e298, ratios up to 1.1e12, counts up to 10^5.
TEST(Zeitenform, BeideSchwaenzeAufEinBilliardstel)
{
    // One state and one result serve all rows, so a probability left over from one row would show
    // up as an error in the next.
    Rechenzustand z;
    Ergebnis e;
    double schlimmste = 0.0;
    for (const pruefung::Zeitenreferenz& r : pruefung::zeitenreferenz) {
        berechnen({r.k1, r.k2, Zeiten{r.t1, r.t2}}, false, {}, z, e);
        const double w = std::abs(e.wahrscheinlichkeit - r.wahrscheinlichkeit) / r.wahrscheinlichkeit;
        // The error column is checked on its own, not as 1 minus the probability: with an error of
        // 1e-20 that difference would be 0 and every digit lost.
        const double i = std::abs(e.irrtum - r.irrtum) / r.irrtum;
        EXPECT_LE(w, 1e-15) << r.k1 << ", " << r.k2 << " in " << r.t1 << ", " << r.t2 << ": " << e.wahrscheinlichkeit;
        EXPECT_LE(i, 1e-15) << r.k1 << ", " << r.k2 << " in " << r.t1 << ", " << r.t2 << ": " << e.irrtum;
        // Kept only for the printed line, which shows how much room is left below 1e-15.
        schlimmste = std::max({schlimmste, w, i});
    }
    std::cout << "worst relative error: " << schlimmste << "\n";
}

struct Paar {
    std::int32_t k1, k2;
};

std::ostream& operator<<(std::ostream& os, const Paar& p)
{
    return os << p.k1 << ", " << p.k2;
}

// Sets just the two counts and leaves everything else at the defaults of a fresh state, then runs
// without a hook. The result is the raw sum, which rounding can push slightly above 1.
double reihe(Paar p)
{
    Rechenzustand z;
    z.k1 = p.k1;
    z.k2 = p.k2;
    rechnen(z);
    return z.summe;
}

class ReiheGegenGeschlossen : public ::testing::TestWithParam<Paar> {};

TEST_P(ReiheGegenGeschlossen, BisZehnHochFuenfAufEinZehnBillionstel)
{
    const Paar p = GetParam();
    // An absolute bound: it limits the rounding the series piles up, and does not test the leading
    // digits of a tiny probability.
    EXPECT_NEAR(reihe(p), geschlosseneform(p.k1, p.k2), 1e-13);
}

// Each of the 14 values is paired with each, itself included and in both orders, which makes 196
// pairs; the close pairs bring it to 200.
std::vector<Paar> gitter()
{
    const std::vector<std::int32_t> werte{0, 1, 2, 3, 5, 10, 30, 100, 333, 1000, 4000, 10'000, 31'623, 100'000};
    std::vector<Paar> paare;
    for (const std::int32_t a : werte) {
        for (const std::int32_t b : werte) {
            paare.push_back({a, b});
        }
    }
    // Close pairs, where the probability is near 1/2 and every digit shows.
    paare.insert(paare.end(), {{99'999, 100'000}, {100'000, 99'000}, {50'000, 50'300}, {777, 800}});
    return paare;
}

INSTANTIATE_TEST_SUITE_P(Gitter, ReiheGegenGeschlossen, ::testing::ValuesIn(gitter()));

// A suite of its own because its bound is 20 times as wide as the one for counts up to 10^5.
class GrosseReiheGegenGeschlossen : public ::testing::TestWithParam<Paar> {};

TEST_P(GrosseReiheGegenGeschlossen, BisZehnHochSiebenAufZweiBillionstel)
{
    const Paar p = GetParam();
    EXPECT_NEAR(reihe(p), geschlosseneform(p.k1, p.k2), 2e-12);
}

// The first pair shows why the wider bound is needed: the series ends 1.4e-12 above 1, too far for
// 1e-13 but within 2e-12.
INSTANTIATE_TEST_SUITE_P(Gitter, GrosseReiheGegenGeschlossen, ::testing::Values(
    Paar{0, 10'000'000},  // the series: 1.0000000000014049
    Paar{1, 10'000'000},
    Paar{10'000'000, 0},
    Paar{10'000'000, 10'000'000},
    Paar{10'000'000, 9'999'999},
    Paar{1'000'000, 1'001'000},
    Paar{5'000'000, 4'997'000}));

TEST(ReiheGegenGeschlossen, AbweichungBeiNullUndZehnMillionen)
{
    // What the issue names: the series' accumulated rounding, 1.4e-12 above 1.
    const double r = reihe({0, 10'000'000});
    // Pins the rounding of the series to the last bit. A different order of the floating-point
    // steps could stay within 2e-12 and still fail here.
    EXPECT_EQ(r, 1.0000000000014049);
    EXPECT_NEAR(r - geschlosseneform(0, 10'000'000), 1.4e-12, 0.05e-12);
}

TEST(Trennertexte, TexteOhneAusrichtungMitDemDezimaltrenner)
{
    constexpr Trenner komma{',', '.'};
    Rechenzustand z;
    Ergebnis e;
    // No times are given, so both count as equal: I_1/2(1, 11) = 1 - 1/2^11. The sum carries a
    // rounding error in its last digits, while wahrscheinlichkeit and irrtum are expected exact.
    berechnen({0, 10, std::nullopt}, false, komma, z, e);
    EXPECT_EQ(e.reihe, 0.9995117187500001);
    EXPECT_EQ(e.wahrscheinlichkeit, 1.0 - 1.0 / 2048.0);
    EXPECT_EQ(e.irrtum, 1.0 / 2048.0);
    EXPECT_EQ(e.text, "99,951 %");
    EXPECT_EQ(e.irrtumstext, "0,049 %");
    EXPECT_FALSE(e.vorzeitig);
    EXPECT_FALSE(e.mitgeschlossen);
    // The same result object is filled again, now with the closed form requested.
    berechnen({0, 3, std::nullopt}, true, komma, z, e);
    EXPECT_EQ(e.reihe, 0.9374999999999998);
    EXPECT_EQ(e.wahrscheinlichkeit, 0.9375);
    // The text follows the series, not wahrscheinlichkeit: 93.74999999999998 lies just below the
    // tie and gives 93,7, with 6,3 for the rest.
    EXPECT_EQ(e.text, "93,7 %");
    EXPECT_EQ(e.irrtumstext, "6,3 %");
    ASSERT_TRUE(e.mitgeschlossen);
    EXPECT_EQ(e.geschlossen, 0.9375);
    // The closed form lies exactly on the ties 93.75 and 6.25. One text goes up and the other
    // down, so together they still make 100.
    EXPECT_EQ(e.geschlossentext, "93,8 %");
    EXPECT_EQ(e.geschlossenirrtum, "6,2 %");
    // Only the rounded texts use the decimal comma; the exact values keep the point. The exact
    // lines are expected even though the second argument is false, as the result carries a closed
    // form. The difference is -2^-52.
    EXPECT_EQ(paartext(e, false, komma),
              "Berechnete Wahrscheinlichkeit: 93,7 %\n"
              "Irrtumswahrscheinlichkeit: 6,3 %\n"
              "Wahrscheinlichkeit (genau): 0.9375\n"
              "Irrtumswahrscheinlichkeit (genau): 0.0625\n"
              "Reihe (genau): 0.9374999999999998\n"
              "Geschlossene Form (genau): 0.9375\n"
              "Unterschied (Reihe - geschlossene Form): -2.220446049250313e-16\n"
              "Geschlossene Form, Berechnete Wahrscheinlichkeit: 93,8 %\n"
              "Geschlossene Form, Irrtumswahrscheinlichkeit: 6,2 %\n");
}

TEST(Paartext, VorzeitigerAbbruchStattDerTexte)
{
    Ergebnis e;
    e.vorzeitig = true;
    e.mitreihe = true;
    e.wahrscheinlichkeit = 0.25;
    e.irrtum = 0.75;
    // The stop replaces both rounded texts. With the flag set the two exact values follow, but no
    // series line, although mitreihe is true.
    EXPECT_EQ(paartext(e, false, {}), "vorzeitiger Abbruch\n");
    EXPECT_EQ(paartext(e, true, {}),
              "vorzeitiger Abbruch\nWahrscheinlichkeit (genau): 0.25\nIrrtumswahrscheinlichkeit (genau): 0.75\n");
}

// Rows as the worker writes them, read back by an RFC 4180 reader and a JSON reader.
struct Ausgabefall {
    // durch holds the carried fields in the order of the plan's Spalte::durch columns, so its
    // length must match their number.
    Zeile zeile;
    std::vector<std::string> durch;
    Ergebnis e;
};

// One result is altered from row to row, so whatever is not assigned again carries over. The order
// of the rows therefore matters.
std::vector<Ausgabefall> ausgabefaelle()
{
    std::vector<Ausgabefall> faelle;
    Ergebnis e;
    e.wahrscheinlichkeit = 0.99951171875;
    e.irrtum = 4.8828125e-4;
    e.mitreihe = true;
    e.reihe = 0.9995117187500001;
    e.text = "99,951 %";
    e.irrtumstext = "0,049 %";
    faelle.push_back({{0, 10, std::nullopt}, {"A7", "Halle 3"}, e});
    e.wahrscheinlichkeit = 5.530763756141525e-22;
    e.irrtum = 1.0;
    // The old reihe value stays in place behind the cleared flag, so a writer that ignored
    // mitreihe would print it and fail the tests.
    e.mitreihe = false;
    e.text = "0 %";
    e.irrtumstext = "100 %";
    // The second field holds quotes, a line break and a comment sign, so an unescaped one would
    // split the row or cut it short.
    faelle.push_back({{10'000'000, 3, Zeiten{60.0, 0.125}}, {"a,b", "\"x\"\n#y"}, e});
    e.wahrscheinlichkeit = 0.5;
    e.irrtum = 0.5;
    e.mitreihe = true;
    e.reihe = 0.5000000000000001;
    e.text = "5\"0 %";  // a separator no locale has, to see the quoting
    e.irrtumstext = "a\\b";
    e.mitgeschlossen = true;
    e.geschlossen = 0.5;
    e.geschlossentext = "50 %";
    e.geschlossenirrtum = "50 %";
    faelle.push_back({{3, 3, std::nullopt}, {" x ", ""}, e});
    // Starts afresh, so that no text or closed form of the earlier rows reaches the stopped one.
    e = Ergebnis{};
    e.vorzeitig = true;
    e.mitreihe = true;
    e.wahrscheinlichkeit = 0.125;
    e.irrtum = 0.875;
    faelle.push_back({{1, 2, std::nullopt}, {"\x01", "\xC3\xA4"}, e});
    return faelle;
}

// probe, k2, t1, k1, ort, t2: the columns in the header's order, then the computed ones.
Spaltenplan durchmischterplan()
{
    // spalten and namen run in parallel, index by index. The carried columns sit at 0 and 4, apart
    // from each other, and the quote in the second name puts the header's escaping to the test as
    // well.
    Spaltenplan plan;
    plan.spalten = {Spalte::durch, Spalte::k2, Spalte::t1, Spalte::k1, Spalte::durch, Spalte::t2};
    plan.namen = {"probe", "k2", "t1", "k1", "o\"rt", "t2"};
    plan.mitzeiten = true;
    return plan;
}

// The order of the calls to dazu decides which carried column a field ends up in.
Durchreiche durchreiche(const std::vector<std::string>& felder)
{
    Durchreiche d;
    for (const std::string& f : felder) {
        d.dazu(f);
    }
    return d;
}

TEST(Ausgabe, CsvLiestSichZurueck)
{
    const Spaltenplan plan = durchmischterplan();
    for (const bool geschlossen : {false, true}) {
        const Ausgabeform form{Format::csv, geschlossen};
        std::string text = kopfzeile(form, plan);
        for (const Ausgabefall& f : ausgabefaelle()) {
            zeileschreiben(form, plan, f.zeile, durchreiche(f.durch), f.e, text);
        }
        const auto zeilen = csvlesen(text);
        // The header and four rows. The line break inside a quoted field must not add a record.
        ASSERT_EQ(zeilen.size(), 5U) << text;
        std::vector<std::string> namen = plan.namen;
        // The computed names depend on the form, since the closed form adds columns of its own.
        // They follow the plan's columns.
        for (const std::string& n : berechnetespalten(form)) {
            namen.push_back(n);
        }
        ASSERT_EQ(zeilen[0].size(), namen.size());
        for (std::size_t i = 0; i < namen.size(); ++i) {
            EXPECT_EQ(zeilen[0][i].text, namen[i]);
        }
        // Finds cells by name, so the checks do not depend on the order of the computed columns.
        // An unknown name gives namen.size(), one past the last cell, so only names from the
        // header may be used.
        auto spalte = [&namen](std::string_view name) {
            return static_cast<std::size_t>(std::find(namen.begin(), namen.end(), name) - namen.begin());
        };
        const auto faelle = ausgabefaelle();
        for (std::size_t i = 0; i < faelle.size(); ++i) {
            const auto& z = zeilen[i + 1];
            const Ausgabefall& f = faelle[i];
            // Must stop the test here on a mismatch, because the cells are indexed without a check
            // from now on.
            ASSERT_EQ(z.size(), namen.size()) << "row " << i;
            EXPECT_EQ(z[0].text, f.durch[0]);
            EXPECT_EQ(z[4].text, f.durch[1]);
            EXPECT_EQ(z[spalte("k1")].text, std::to_string(f.zeile.k1));
            EXPECT_EQ(z[spalte("k2")].text, std::to_string(f.zeile.k2));
            if (f.zeile.zeiten) {
                EXPECT_EQ(zahlaus(z[spalte("t1")].text), f.zeile.zeiten->t1);
                EXPECT_EQ(zahlaus(z[spalte("t2")].text), f.zeile.zeiten->t2);
            } else {
                EXPECT_EQ(z[spalte("t1")].text, "");
            }
            EXPECT_EQ(zahlaus(z[spalte("wahrscheinlichkeit")].text), f.e.wahrscheinlichkeit);  // bit for bit
            EXPECT_EQ(zahlaus(z[spalte("irrtum")].text), f.e.irrtum);
            // The cell is blank for two reasons: the row has no series, as the one with times, or
            // the series was stopped, as in the last row, where mitreihe is true.
            if (f.e.mitreihe && !f.e.vorzeitig) {
                EXPECT_EQ(zahlaus(z[spalte("reihe")].text), f.e.reihe);
            } else {
                EXPECT_EQ(z[spalte("reihe")].text, "");
            }
            // The text must be in quotes in every row, whether or not it contains a comma as
            // "99,951 %" does.
            EXPECT_TRUE(z[spalte("wahrscheinlichkeitstext")].inanfuehrung);
            EXPECT_EQ(z[spalte("wahrscheinlichkeitstext")].text, f.e.text);
            EXPECT_EQ(z[spalte("irrtumstext")].text, f.e.irrtumstext);
            EXPECT_EQ(z[spalte("vorzeitig")].text, f.e.vorzeitig ? "1" : "0");
            if (geschlossen) {
                // Asking for the closed form adds the columns for all rows; a row without a result
                // leaves them blank.
                EXPECT_EQ(z[spalte("geschlossen")].text, f.e.mitgeschlossen ? kurztext(f.e.geschlossen) : "");
                EXPECT_EQ(z[spalte("geschlossentext")].text, f.e.mitgeschlossen ? f.e.geschlossentext.sicht() : "");
            }
        }
    }
}

TEST(Ausgabe, JsonLiestSichZurueck)
{
    const Spaltenplan plan = durchmischterplan();
    const Ausgabeform form{Format::json, true};
    // Each line is an object with its own keys, so there is no header.
    EXPECT_EQ(kopfzeile(form, plan), "");
    for (const Ausgabefall& f : ausgabefaelle()) {
        std::string text;
        zeileschreiben(form, plan, f.zeile, durchreiche(f.durch), f.e, text);
        ASSERT_EQ(text.back(), '\n');
        text.pop_back();
        // One object per line: the line break in the second row's carried field has to come out
        // escaped.
        ASSERT_EQ(text.find('\n'), std::string::npos);
        const auto o = jsonlesen(text);
        // Counts the keys, so a column that was left out instead of written as null would be
        // noticed.
        EXPECT_EQ(o.size(), plan.namen.size() + berechnetespalten(form).size());
        EXPECT_EQ(o.at("probe").art, Jsonwert::Art::text);
        EXPECT_EQ(o.at("probe").text, f.durch[0]);
        EXPECT_EQ(o.at("o\"rt").text, f.durch[1]);
        EXPECT_EQ(o.at("k1").text, std::to_string(f.zeile.k1));
        EXPECT_EQ(o.at("k2").text, std::to_string(f.zeile.k2));
        if (f.zeile.zeiten) {
            EXPECT_EQ(o.at("t2").zahl, f.zeile.zeiten->t2);
        } else {
            // A missing number is null, not an empty text as in CSV.
            EXPECT_EQ(o.at("t2").art, Jsonwert::Art::null);
        }
        EXPECT_EQ(o.at("wahrscheinlichkeit").zahl, f.e.wahrscheinlichkeit);
        EXPECT_EQ(o.at("irrtum").zahl, f.e.irrtum);
        EXPECT_EQ(o.at("vorzeitig").art, f.e.vorzeitig ? Jsonwert::Art::wahr : Jsonwert::Art::falsch);
        if (f.e.mitreihe && !f.e.vorzeitig) {
            EXPECT_EQ(o.at("reihe").zahl, f.e.reihe);
        } else {
            EXPECT_EQ(o.at("reihe").art, Jsonwert::Art::null);
        }
        EXPECT_EQ(o.at("wahrscheinlichkeitstext").text, f.e.text);
        EXPECT_EQ(o.at("irrtumstext").text, f.e.irrtumstext);
        if (f.e.mitgeschlossen) {
            EXPECT_EQ(o.at("geschlossen").zahl, f.e.geschlossen);
            EXPECT_EQ(o.at("geschlossentext").text, f.e.geschlossentext);
        } else {
            EXPECT_EQ(o.at("geschlossen").art, Jsonwert::Art::null);
        }
    }
}

// A background counted for 1e-227 time units: k1 / t1^2 overflows and the limits are
// inf or NaN; JSON has neither, the line must still read back.
TEST(Ausgabe, JsonMitUeberlaufenenGrenzen)
{
    Spaltenplan plan;
    plan.spalten = {Spalte::k1, Spalte::k2};
    plan.namen = {"k1", "k2"};
    Ausgabeform form{Format::json};
    form.nachweis = true;
    const statistik::Nachweisvorgaben v;
    Rechenzustand z;
    Ergebnis e;
    const Zeile zeile{6, 2, Zeiten{1e-227, 1e10}};
    berechnen(zeile, false, Trenner{}, z, e, ohnezusatz, &v);
    // Secures the premise: with a finite uncertainty the checks for null below would prove
    // nothing.
    ASSERT_FALSE(std::isfinite(e.nachweis.unsicherheit));
    std::string text;
    zeileschreiben(form, plan, zeile, durchreiche({}), e, text);
    text.pop_back();
    const auto o = jsonlesen(text);
    EXPECT_EQ(o.at("nettowert").zahl, e.nachweis.nettowert);
    EXPECT_EQ(o.at("unsicherheit").art, Jsonwert::Art::null);
    EXPECT_EQ(o.at("erkennungsgrenze").art, Jsonwert::Art::null);
    // The verdict stays a boolean even where the limits themselves become null.
    EXPECT_EQ(o.at("erkannt").art, Jsonwert::Art::falsch);
}

// One field carried through, as its bytes in the output: CSV quotes exactly where this
// program's own reader would otherwise split it, see a comment or lose its blanks.
std::string durchgereicht(Format format, std::string_view feld)
{
    Spaltenplan plan;
    plan.spalten = {Spalte::durch, Spalte::k1, Spalte::k2};
    plan.namen = {"x", "k1", "k2"};
    Ergebnis e;
    e.wahrscheinlichkeit = 0.5;
    e.irrtum = 0.5;
    std::string text;
    zeileschreiben({format, false}, plan, {1, 1, std::nullopt}, durchreiche({std::string(feld)}), e, text);
    // The text that follows the field when k1 and k2 are both 1. The cut is at its first
    // occurrence, so the field must not contain it.
    const std::string_view danach = format == Format::csv ? ",1,1," : ",\"k1\":1,";
    const auto ende = text.find(danach);
    // If the mark is missing, the whole row comes back, so the failed comparison shows what was
    // written.
    return ende == std::string::npos ? text : text.substr(0, ende);
}

TEST(Ausgabe, CsvInAnfuehrungWoDerLeserSichIrrte)
{
    // Blanks call for quotes only at the ends of a field; one in the middle, an apostrophe, an
    // empty field and UTF-8 letters pass unchanged.
    const std::vector<std::pair<std::string, std::string>> faelle{
        {"a#b", "\"a#b\""},      {"a;b", "\"a;b\""},       {"a\tb", "\"a\tb\""},  {"a,b", "\"a,b\""},
        {"a\"b", "\"a\"\"b\""},  {"a\nb", "\"a\nb\""},     {"a\rb", "\"a\rb\""},  {" a", "\" a\""},
        {"a ", "\"a \""},        {"a b", "a b"},           {"a'b", "a'b"},        {"", ""},
        {"\xC3\xA4", "\xC3\xA4"},
    };
    for (const auto& [feld, erwartet] : faelle) {
        EXPECT_EQ(durchgereicht(Format::csv, feld), erwartet) << ::testing::PrintToString(feld);
    }
}

TEST(Ausgabe, JsonMaskiertJedesSteuerzeichen)
{
    // Stops at 0x7F, since a single byte from 0x80 up is not valid UTF-8. 0x7F itself is expected
    // unescaped.
    for (unsigned u = 0; u < 0x80; ++u) {
        // Built with a length, so that the NUL byte for u = 0 is a field of one byte and not an
        // empty one.
        const std::string feld(1, static_cast<char>(u));
        std::string erwartet;
        if (u < 0x20) {
            const auto hex = hexziffern(static_cast<unsigned char>(u));
            erwartet = std::string("\\u00") + hex[0] + hex[1];
        } else if (u == '"' || u == '\\') {
            erwartet = "\\" + feld;
        } else {
            erwartet = feld;
        }
        EXPECT_EQ(durchgereicht(Format::json, feld), "{\"x\":\"" + erwartet + "\"") << "byte " << u;
    }
    // Written out because the loop takes its digits from hexziffern and would agree with either
    // case; this fixes lower case.
    EXPECT_EQ(durchgereicht(Format::json, "\x1f"), "{\"x\":\"\\u001f\"");
}

}  // namespace
}  // namespace plenvokat::rechner
