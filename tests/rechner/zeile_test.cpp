// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rows of plenvokat-rechnen: counts, times, header, columns and width.
#include "ergebnis.h"
#include "zeile.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace plenvokat::rechner {
namespace {

// Feeds fields as text to zaehlwertlesen, zeitlesen and Tabellenleser::lies and compares the value
// or row kind and, in nearly all cases, the exact wording of the fault. The table tests write a
// row as one string, which felder splits at "|" into views for lies. A reader keeps its plan and
// the expected width from row to row, so the order of the rows is part of a table case, and a test
// of the first row needs a fresh reader. The names built here are those of the computed output
// columns, which a carried-through input column must not repeat.
std::vector<std::string> berechnetespaltennamen()
{
    return berechnetespalten({Format::csv, true, true, true});
}

// An empty grund means the text must be accepted; otherwise wert is not looked at and the table
// gives 0.
struct Zaehlfall {
    std::string text;
    std::int32_t wert;     // when grund is empty
    std::string grund;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it instead of
// its raw bytes. The quotes keep an empty text or a leading blank visible.
std::ostream& operator<<(std::ostream& os, const Zaehlfall& f)
{
    return os << '"' << f.text << '"';
}

class Zaehlwerte : public ::testing::TestWithParam<Zaehlfall> {};

TEST_P(Zaehlwerte, LiestGanzeZahlenOderNenntDenGrund)
{
    const Zaehlfall& f = GetParam();
    std::string grund;
    const auto wert = zaehlwertlesen(f.text, "k1", grund);
    if (f.grund.empty()) {
        // ASSERT stops the test here, since the next line dereferences the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(wert.has_value()) << grund;
        EXPECT_EQ(*wert, f.wert);
    } else {
        EXPECT_FALSE(wert.has_value());
        EXPECT_EQ(grund, f.grund);
    }
}

// Being whole is judged on the decimal value, before the sign and the notation: "1.5e1" is 15 and
// fails for its exponent, "1.55e1" is 15.5 and fails as not whole, and so does "-3.5". "1e-400"
// must not pass as 0, though a double would underflow to it. The limit 10000000 is itself allowed.
// In messages a control character is escaped, and the last text, 51 characters long, is cut to 40
// and "...".
INSTANTIATE_TEST_SUITE_P(Tabelle, Zaehlwerte, ::testing::Values(
    Zaehlfall{"0", 0, ""},
    Zaehlfall{"12", 12, ""},
    Zaehlfall{"+12", 12, ""},
    Zaehlfall{"007", 7, ""},
    Zaehlfall{"12.0", 12, ""},
    Zaehlfall{"12.", 12, ""},
    Zaehlfall{"-0", 0, ""},
    Zaehlfall{"10000000", 10'000'000, ""},
    Zaehlfall{"12.5", 0, "k1 is not a whole number: \"12.5\""},
    Zaehlfall{"1e3", 0, "k1 is a whole number, but counts are written in digits: \"1e3\""},
    Zaehlfall{"1.5e1", 0, "k1 is a whole number, but counts are written in digits: \"1.5e1\""},
    Zaehlfall{"1.55e1", 0, "k1 is not a whole number: \"1.55e1\""},
    Zaehlfall{"1e400", 0, "k1 is a count above 10000000: \"1e400\""},
    Zaehlfall{"1e-400", 0, "k1 is not a whole number: \"1e-400\""},
    Zaehlfall{" 12", 0, "k1 is not a whole number: \" 12\""},
    Zaehlfall{"abc", 0, "k1 is not a whole number: \"abc\""},
    Zaehlfall{"-", 0, "k1 is not a whole number: \"-\""},
    Zaehlfall{".", 0, "k1 is not a whole number: \".\""},
    Zaehlfall{"1 2", 0, "k1 is not a whole number: \"1 2\""},
    Zaehlfall{"-3", 0, "k1 is a negative count: \"-3\""},
    Zaehlfall{"-3.5", 0, "k1 is not a whole number: \"-3.5\""},
    Zaehlfall{"10000001", 0, "k1 is a count above 10000000: \"10000001\""},
    Zaehlfall{"99999999999999999999999", 0, "k1 is a count above 10000000: \"99999999999999999999999\""},
    Zaehlfall{"", 0, "k1 is empty"},
    Zaehlfall{"1\x1b[2J", 0, "k1 is not a whole number: \"1\\x1b[2J\""},
    Zaehlfall{std::string(50, '7') + "x", 0, "k1 is not a whole number: \"" + std::string(40, '7') + "...\""}));

struct Zeitfall {
    std::string text;
    double wert;
    std::string grund;
};

std::ostream& operator<<(std::ostream& os, const Zeitfall& f)
{
    return os << '"' << f.text << '"';
}

class Zeitwerte : public ::testing::TestWithParam<Zeitfall> {};

TEST_P(Zeitwerte, LiestPositiveZahlenOderNenntDenGrund)
{
    const Zeitfall& f = GetParam();
    std::string grund;
    const auto wert = zeitlesen(f.text, "t2", grund);
    if (f.grund.empty()) {
        ASSERT_TRUE(wert.has_value()) << grund;
        // Exact equality is meant: text and literal name the same decimal, so both must round to
        // the same double, for 1e-310 too.
        EXPECT_EQ(*wert, f.wert);
    } else {
        EXPECT_FALSE(wert.has_value());
        EXPECT_EQ(grund, f.grund);
    }
}

// 1e-310 lies below the smallest normal double but is still representable as a subnormal, so it is
// accepted. 1e-400 would round to 0 and gets its own message, apart from that for a written "0". A
// plus sign may lead, but not before a second sign.
INSTANTIATE_TEST_SUITE_P(Tabelle, Zeitwerte, ::testing::Values(
    Zeitfall{"60", 60.0, ""},
    Zeitfall{"0.5", 0.5, ""},
    Zeitfall{"+2.5", 2.5, ""},
    Zeitfall{"1e3", 1000.0, ""},
    Zeitfall{".25", 0.25, ""},
    Zeitfall{"0", 0.0, "t2 must be a positive number: \"0\""},
    Zeitfall{"-5", 0.0, "t2 must be a positive number: \"-5\""},
    Zeitfall{"+-5", 0.0, "t2 must be a positive number: \"+-5\""},
    Zeitfall{"1,5", 0.0, "t2 must be a positive number: \"1,5\""},
    Zeitfall{"inf", 0.0, "t2 must be a positive number: \"inf\""},
    Zeitfall{"nan", 0.0, "t2 must be a positive number: \"nan\""},
    Zeitfall{"1e400", 0.0, "t2 is too large to compute with: \"1e400\""},
    Zeitfall{"1e-400", 0.0, "t2 is too small to compute with: \"1e-400\""},
    Zeitfall{"1e-310", 1e-310, ""},
    Zeitfall{"10 min", 0.0, "t2 must be a positive number: \"10 min\""},
    Zeitfall{"", 0.0, "t2 is empty"}));

// --- Tables: records of fields, then rows --------------------------------------------

// A row of a table as the tests give it, fields split at "|".
std::vector<std::string_view> felder(std::string_view zeile, std::vector<std::string>& halter)
{
    // The views returned point into halter, so they hold until the next call with the same halter
    // or until it is destroyed.
    halter.clear();
    std::size_t von = 0;
    for (;;) {
        const std::size_t bis = zeile.find('|', von);
        // For the last field bis is npos, and substr cuts the overlong length to what is left.
        // "3|" gives "3" and an empty field, because von may equal the size; an empty row gives
        // one empty field.
        halter.emplace_back(zeile.substr(von, bis - von));
        if (bis == std::string_view::npos) {
            break;
        }
        von = bis + 1;
    }
    // The views are made after the loop: while halter grows it may move its strings, and short
    // texts stored inside them would move too.
    return {halter.begin(), halter.end()};
}

struct Reihe {
    std::string zeile;  // fields split at "|"
    Zeilenart art;
    std::string grund;
};

// Rows of one table, read in order, with what each gives.
void tabellepruefen(Tabellenleser& leser, const std::vector<Reihe>& reihen)
{
    std::vector<std::string> halter;
    for (std::size_t i = 0; i < reihen.size(); ++i) {
        // Fresh outputs for this row, so that a value or message left from the row before cannot
        // satisfy the checks; what carries over is the state of leser.
        Zeile z;
        Durchreiche d;
        std::string grund;
        const auto f = felder(reihen[i].zeile, halter);
        EXPECT_EQ(leser.lies(f, z, d, grund), reihen[i].art) << "row " << i + 1 << ": " << reihen[i].zeile;
        EXPECT_EQ(grund, reihen[i].grund) << "row " << i + 1;
    }
}

TEST(Tabellenleser, KopfNurAlsErsteZeile)
{
    Tabellenleser leser;
    // The same text is a header in row 1 and a faulty count in row 3.
    tabellepruefen(leser, {
        {"k1|k2", Zeilenart::kopf, ""},
        {"5|10", Zeilenart::daten, ""},
        {"k1|k2", Zeilenart::fehler, "k1 is not a whole number: \"k1\""},
    });
    ASSERT_TRUE(leser.plan());
    EXPECT_FALSE(leser.plan()->mitzeiten);
}

// A row of numbers is data, whatever it begins with; one name makes a header.
TEST(Tabellenleser, KopfregelAusZahlen)
{
    struct Fall {
        std::string zeile;
        Zeilenart art;
    };
    // The first four rows and "3|" hold no name, so they are data, and a bad value makes a faulty
    // row, not a faulty header: "0,5" and an empty field do not count as names. "1e" is no
    // complete number and does. Names match in either case and in any order, as "K2|k1" shows.
    for (const Fall& f : std::vector<Fall>{{".5|3", Zeilenart::fehler},
                                           {"-3|4|60|10", Zeilenart::fehler},
                                           {"+3|4|1e3|2.5E-2", Zeilenart::daten},
                                           {"3|4|0,5|1", Zeilenart::fehler},
                                           {"3|", Zeilenart::fehler},
                                           {"NA|5", Zeilenart::kopffehler},
                                           {"3|4|x|1", Zeilenart::kopffehler},
                                           {"1e|2", Zeilenart::kopffehler},
                                           {"K2|k1", Zeilenart::kopf}}) {
        Tabellenleser leser;
        std::vector<std::string> halter;
        Zeile z;
        Durchreiche d;
        std::string grund;
        EXPECT_EQ(leser.lies(felder(f.zeile, halter), z, d, grund), f.art) << f.zeile << ": " << grund;
    }
}

TEST(Tabellenleser, ErsteZeileMitZahlIstKeinKopf)
{
    Tabellenleser leser;
    std::vector<std::string> halter;
    Zeile z;
    Durchreiche d;
    std::string grund;
    // A faulty first row of numbers neither ends the reading nor becomes a header; the next row is
    // read as data, in the order k1, k2, t1, t2.
    ASSERT_EQ(leser.lies(felder("-3|4|60|10", halter), z, d, grund), Zeilenart::fehler);
    EXPECT_EQ(grund, "k1 is a negative count: \"-3\"");
    ASSERT_EQ(leser.lies(felder("3|4|60|10", halter), z, d, grund), Zeilenart::daten);
    EXPECT_EQ(z.k1, 3);
    EXPECT_EQ(z.k2, 4);
    ASSERT_TRUE(z.zeiten.has_value());
    EXPECT_EQ(z.zeiten->t1, 60.0);
    EXPECT_EQ(z.zeiten->t2, 10.0);
    ASSERT_TRUE(leser.plan());
    EXPECT_TRUE(leser.plan()->mitzeiten);
}

TEST(Tabellenleser, DieErsteBreiteGiltFuerAlle)
{
    Tabellenleser leser;
    // Rows of 3 and 1 columns fail without fixing a width. The third row fixes it at 4, after
    // which 2 columns, valid at the start, are a fault. Faults in values name the column by its
    // place, as there is no header.
    tabellepruefen(leser, {
        {"1|2|3", Zeilenart::fehler, "3 columns, expected 2 or 4"},
        {"3,4", Zeilenart::fehler, "1 column, expected 2 or 4: \"3,4\""},
        {"1|2|60|10", Zeilenart::daten, ""},
        {"1|2", Zeilenart::fehler, "2 columns, expected 4 like the rows before"},
        {"1|2|0|10", Zeilenart::fehler, "t1 must be a positive number: \"0\""},
        {"1|2|5|x", Zeilenart::fehler, "t2 must be a positive number: \"x\""},
        {"1|2.5|5|5", Zeilenart::fehler, "k2 is not a whole number: \"2.5\""},
    });
}

// The columns by name, the others carried through, every row as wide as the header.
TEST(Tabellenleser, SpaltenNachNamenUndDurchgereichte)
{
    Tabellenleser leser(std::nullopt, {}, berechnetespaltennamen());
    std::vector<std::string> halter;
    Zeile z;
    Durchreiche d;
    std::string grund;
    ASSERT_EQ(leser.lies(felder("probe|T2|K1|ort|t1|k2", halter), z, d, grund), Zeilenart::kopf) << grund;
    const Spaltenplan& plan = *leser.plan();
    // The plan holds the recognised columns under their own lower-case names, at their places in
    // the input: "T2" becomes "t2".
    EXPECT_EQ(plan.namen, (std::vector<std::string>{"probe", "t2", "k1", "ort", "t1", "k2"}));
    EXPECT_TRUE(plan.mitzeiten);
    ASSERT_EQ(leser.lies(felder("A7|10|120|Halle 3|60|35", halter), z, d, grund), Zeilenart::daten) << grund;
    EXPECT_EQ(z.k1, 120);
    EXPECT_EQ(z.k2, 35);
    ASSERT_TRUE(z.zeiten.has_value());
    EXPECT_EQ(z.zeiten->t1, 60.0);
    EXPECT_EQ(z.zeiten->t2, 10.0);
    // The size is asserted before d is indexed. Of six fields four are k1, k2, t1 and t2, which
    // leaves "A7" and "Halle 3" in input order.
    ASSERT_EQ(d.size(), 2U);
    EXPECT_EQ(d[0], "A7");
    EXPECT_EQ(d[1], "Halle 3");
    // The row is refused for its width; with ort left out, the fields after it would slide under
    // the wrong names.
    EXPECT_EQ(leser.lies(felder("A8|10|120|60|35", halter), z, d, grund), Zeilenart::fehler);
    EXPECT_EQ(grund, "5 columns, expected 6 like the header");
}

struct Kopffall {
    std::string kopf;
    Spaltenwahl wahl;
    bool zeiten;  // --zeiten
    std::string grund;
};

std::ostream& operator<<(std::ostream& os, const Kopffall& f)
{
    return os << '"' << f.kopf << '"';
}

class Kopffehler : public ::testing::TestWithParam<Kopffall> {};

TEST_P(Kopffehler, NenntDieSpalten)
{
    const Kopffall& f = GetParam();
    // The cast gives both branches a common type, as std::nullopt and Zeiten have none.
    Tabellenleser leser(f.zeiten ? std::optional<Zeiten>(Zeiten{60.0, 10.0}) : std::nullopt, f.wahl,
                        berechnetespaltennamen());
    tabellepruefen(leser, {{f.kopf, Zeilenart::kopffehler, f.grund}});
    // A refused header leaves no plan behind.
    EXPECT_FALSE(leser.plan());
}

// Names are compared without regard to case, so "K1" repeats "k1". "irrtum" clashes with a
// computed column. In the case with Hintergrund chosen as k1, that column is written as "k1" and
// meets the carried-through "k1". Chosen names need a header, so "5|6" is a header fault there
// although it would otherwise be data.
INSTANTIATE_TEST_SUITE_P(Tabelle, Kopffehler, ::testing::Values(
    Kopffall{"NA|5", {}, false,
             "header: no column \"k1\" (the header has \"NA\", \"5\"); name the columns of the counts with --k1 NAME "
             "--k2 NAME"},
    Kopffall{"k1|probe", {}, false,
             "header: no column \"k2\" (the header has \"k1\", \"probe\"); name the columns of the counts with --k1 "
             "NAME --k2 NAME"},
    Kopffall{"k1|k2", {{"Hintergrund", "Probe", "", ""}}, false,
             "header: no column \"Hintergrund\" for --k1 (the header has \"k1\", \"k2\")"},
    Kopffall{"k1|k2|K1", {}, false, "header: two columns named \"k1\""},
    Kopffall{"k1|k2|t1", {}, false, "header: a column \"t1\" but none \"t2\" (the header has \"k1\", \"k2\", \"t1\")"},
    Kopffall{"k1|k2|t1|t2", {}, true,
             "header: the table has columns of times, and --zeiten gives them too; leave out one of them"},
    Kopffall{"k1|k2|irrtum", {}, false,
             "header: the output would have two columns named \"irrtum\"; rename the input's"},
    Kopffall{"Hintergrund|Probe|k1", {{"Hintergrund", "Probe", "", ""}}, false,
             "header: the output would have two columns named \"k1\"; rename the input's"},
    Kopffall{"5|6", {{"a", "b", "", ""}}, false,
             "--k1, --k2, --t1 and --t2 name columns of a header, and this table has none: its first row is all "
             "numbers"}));

TEST(Tabellenleser, GewaehlteNamen)
{
    Spaltenwahl wahl;
    // The places stand for --k1, --k2, --t1 and --t2; an empty name means no choice.
    wahl.namen = {"Hintergrund", "probe", "", ""};
    Tabellenleser leser(std::nullopt, wahl, berechnetespaltennamen());
    tabellepruefen(leser, {{"PROBE|hintergrund|ort", Zeilenart::kopf, ""}, {"30|12|x", Zeilenart::daten, ""}});
    // Chosen columns appear in the plan as k1 and k2, not as spelt in the header. The header has
    // "PROBE" first, so k2 comes first.
    EXPECT_EQ(leser.plan()->namen, (std::vector<std::string>{"k2", "k1", "ort"}));
}

TEST(Tabellenleser, ZeitvorgabeGiltFuerJedeZeile)
{
    Tabellenleser leser(Zeiten{60.0, 10.0});
    std::vector<std::string> halter;
    Zeile z;
    Durchreiche d;
    std::string grund;
    ASSERT_EQ(leser.lies(felder("k1|k2", halter), z, d, grund), Zeilenart::kopf);
    // True although the header has no time columns: the times given to the reader count as well.
    EXPECT_TRUE(leser.plan()->mitzeiten);
    ASSERT_EQ(leser.lies(felder("120|35", halter), z, d, grund), Zeilenart::daten);
    ASSERT_TRUE(z.zeiten.has_value());
    EXPECT_EQ(z.zeiten->t1, 60.0);
    EXPECT_EQ(z.zeiten->t2, 10.0);
    // Four columns would be valid without a header, but here the header has fixed two.
    ASSERT_EQ(leser.lies(felder("120|35|1|1", halter), z, d, grund), Zeilenart::fehler);
    EXPECT_EQ(grund, "4 columns, expected 2 like the header");
}

// With --zeiten and no header, a later row that looks like one is a faulty row.
TEST(Tabellenleser, SpaeterKopfMitZeitvorgabe)
{
    Tabellenleser leser(Zeiten{60.0, 10.0});
    // With the times given, a row has two columns even before a header or a first row says so, and
    // the message names --zeiten as the reason. The last row shows that the faults before it leave
    // the reader usable.
    tabellepruefen(leser, {
        {"5|6", Zeilenart::daten, ""},
        {"k1|k2", Zeilenart::fehler, "k1 is not a whole number: \"k1\""},
        {"7|8|1|1", Zeilenart::fehler, "4 columns, expected 2: the times come from --zeiten"},
        {"7|8", Zeilenart::daten, ""},
    });
}

}  // namespace
}  // namespace plenvokat::rechner
