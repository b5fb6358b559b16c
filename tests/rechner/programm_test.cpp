// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// plenvokat-rechnen run as a user runs it: arguments, standard input, locale, pipes
// and a terminal; its outputs and exit status compared with what they must be.
#include "csvleser.h"
#include "lauf.h"
#include "statistik.h"
#include "zerlegen.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace plenvokat::pruefung {
namespace {

// --- One pair on the command line -----------------------------------------------

struct Fensterfall {
    // Counts are kept as text so that a case can choose the spelling: "+12" and "30.0" go to the
    // program as they stand and must be read as 12 and 30.
    std::string k1, k2;
    std::string summe;  // the shortest text of summe
    std::string text, irrtum;  // with ',' as decimal separator
};

// googletest prints a parameter with this operator when a case fails. The two counts are enough to
// find the case in the table.
std::ostream& operator<<(std::ostream& os, const Fensterfall& f)
{
    return os << f.k1 << ", " << f.k2;
}

// Turns the German form of a text into the one for the C locale, for example "4,7E-8 %" into
// "4.7E-8 %". All commas are replaced, so it suits texts whose commas are decimal separators.
std::string mitpunkt(std::string text)
{
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    return text;
}

class Fenstertexte : public ::testing::TestWithParam<Fensterfall> {};

// Each pair runs twice. The German run without --genau must give exactly the two lines of text and
// nothing more; the run under C adds --genau, and its first two lines must be the same apart from
// the separator.
TEST_P(Fenstertexte, WieImFensterUnterBeidenLocales)
{
    const Fensterfall& f = GetParam();
    const std::string erwartet =
        "Berechnete Wahrscheinlichkeit: " + f.text + "\nIrrtumswahrscheinlichkeit: " + f.irrtum + "\n";
    const Lauf deutsch = lauf({f.k1, f.k2}, {}, "de_DE.UTF-8");
    EXPECT_EQ(deutsch.aus, erwartet);
    EXPECT_EQ(deutsch.fehler, "");
    EXPECT_EQ(deutsch.code, 0);
    // --genau: the accurate probability and its complement, then the series' value, whose
    // rounding may take it above 1.
    const Lauf c = lauf({f.k1, f.k2, "--genau"}, {}, "C");
    const auto z = zeilen(c.aus);
    ASSERT_EQ(z.size(), 5U) << c.aus << c.fehler;
    EXPECT_EQ(z[0] + "\n" + z[1] + "\n", mitpunkt(erwartet));
    const std::string w = "Wahrscheinlichkeit (genau): ";
    const std::string i = "Irrtumswahrscheinlichkeit (genau): ";
    // The two prefix checks are assertions because the substr calls below start behind the prefix:
    // on a shorter line substr would throw instead of reporting the line.
    ASSERT_EQ(z[2].substr(0, w.size()), w);
    ASSERT_EQ(z[3].substr(0, i.size()), i);
    const double p = zahlaus(z[2].substr(w.size()));
    const double q = zahlaus(z[3].substr(i.size()));
    EXPECT_LE(p, 1.0);
    // The tolerance leaves room for the rounding the series gathers over many terms. For 10000000
    // and 10000000 it ends at 0.500000000000702, about 7e-13 from the true 0.5, while the accurate
    // value must not follow it there.
    EXPECT_NEAR(p, zahlaus(f.summe), 2e-12);
    // Both numbers are rounded on their own, so their sum may miss 1 by about one unit in the last
    // place; 2.3e-16 is just above 2^-52 = 2.22e-16.
    EXPECT_NEAR(p + q, 1.0, 2.3e-16);
    // Compared as text, digit for digit: the series has to keep its known rounding errors, such as
    // 0.7499999999999999 for 0 and 1, and a more accurate sum would fail here.
    EXPECT_EQ(z[4], "Reihe (genau): " + f.summe);
    EXPECT_EQ(c.fehler, "");
    EXPECT_EQ(c.code, 0);
}

// Count pairs whose series results and texts are known, from the window's own tables.
INSTANTIATE_TEST_SUITE_P(BekanntePaare, Fenstertexte, ::testing::Values(
    Fensterfall{"0", "0", "0.5", "50 %", "50 %"},
    Fensterfall{"0", "1", "0.7499999999999999", "75 %", "25 %"},
    Fensterfall{"2", "0", "0.125", "13 %", "87 %"},
    Fensterfall{"0", "2", "0.875", "88 %", "12 %"},
    Fensterfall{"1", "3", "0.8124999999999998", "81 %", "19 %"},
    Fensterfall{"0", "10", "0.9995117187500001", "99,951 %", "0,049 %"},
    Fensterfall{"0", "20", "0.9999995231628419", "99,999952 %", "0,000048 %"},
    Fensterfall{"0", "30", "0.9999999995343386", "99,999999953 %", "4,7E-8 %"},
    Fensterfall{"0", "40", "0.9999999999995454", "99,99999999995 %", "5E-11 %"},
    Fensterfall{"100", "0", "3.944304526105059e-31", "0 %", "100 %"},
    Fensterfall{"0", "2000", "1.0000000000000075", "100 %", "0 %"},
    Fensterfall{"5", "10", "0.8949432373046876", "89 %", "11 %"},
    Fensterfall{"10", "5", "0.10505676269531249", "11 %", "89 %"},
    Fensterfall{"1000", "1000", "0.5000000000000041", "50 %", "50 %"},
    Fensterfall{"2000", "0", "0", "0 %", "100 %"},
    Fensterfall{"+12", "30.0", "0.9972992136727042", "99,73 %", "0,27 %"},
    Fensterfall{"10000000", "10000000", "0.500000000000702", "50 %", "50 %"}));

// LC_NUMERIC alone decides the separators; LC_ALL, when set, wins over it.
TEST(Paar, TrennerAusLcNumeric)
{
    // Starts the program with an environment of the case's choosing, where lauf takes a single
    // locale. Output and messages share one file, so an unexpected message would show up in the
    // text that is compared, and at(0) throws if nothing was written.
    auto mitumgebung = [](const std::vector<std::string>& umgebung) {
        const Tempdatei aus;
        const int e = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int a = ::open(aus.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const pid_t pid = starten({"0", "10"}, e, a, a, umgebung);
        ::close(e);
        ::close(a);
        // An EXPECT, because googletest's ASSERT macros return without a value and so do not
        // compile in a lambda that returns a string.
        EXPECT_EQ(warten(pid), 0);
        return zeilen(aus.inhalt()).at(0);
    };
    EXPECT_EQ(mitumgebung({"LANG=C", "LC_NUMERIC=de_DE.UTF-8"}), "Berechnete Wahrscheinlichkeit: 99,951 %");
    EXPECT_EQ(mitumgebung({"LANG=de_DE.UTF-8", "LC_NUMERIC=C"}), "Berechnete Wahrscheinlichkeit: 99.951 %");
    EXPECT_EQ(mitumgebung({"LANG=de_DE.UTF-8"}), "Berechnete Wahrscheinlichkeit: 99,951 %");
    EXPECT_EQ(mitumgebung({"LC_ALL=C", "LC_NUMERIC=de_DE.UTF-8"}), "Berechnete Wahrscheinlichkeit: 99.951 %");
    // A locale that does not exist must not stop the program; it falls back to the decimal point.
    EXPECT_EQ(mitumgebung({"LC_ALL=xx_XX.nicht-da"}), "Berechnete Wahrscheinlichkeit: 99.951 %");
}

TEST(Paar, GeschlosseneFormNebenDerReihe)
{
    // For 0 and 3 the exact value is 15/16 = 0.9375, or 93.75 %, right between two texts with one
    // decimal. The series ends 2.2e-16 lower and gives 93,7 and 6,3; the closed form gives 93,8
    // and 6,2. Each pair of texts adds up to 100. The accurate values keep their decimal point
    // under the German locale.
    const Lauf l = lauf({"--geschlossen", "0", "3"}, {}, "de_DE.UTF-8");
    EXPECT_EQ(l.aus,
              "Berechnete Wahrscheinlichkeit: 93,7 %\n"
              "Irrtumswahrscheinlichkeit: 6,3 %\n"
              "Wahrscheinlichkeit (genau): 0.9375\n"
              "Irrtumswahrscheinlichkeit (genau): 0.0625\n"
              "Reihe (genau): 0.9374999999999998\n"
              "Geschlossene Form (genau): 0.9375\n"
              "Unterschied (Reihe - geschlossene Form): -2.220446049250313e-16\n"
              "Geschlossene Form, Berechnete Wahrscheinlichkeit: 93,8 %\n"
              "Geschlossene Form, Irrtumswahrscheinlichkeit: 6,2 %\n");
    EXPECT_EQ(l.code, 0);
}

struct Zeitenfall {
    std::vector<std::string> argumente;
    // The expected probability as decimal text. It is read back to a number before the comparison,
    // so its spelling need not match the program's.
    std::string genau;
};

std::ostream& operator<<(std::ostream& os, const Zeitenfall& f)
{
    for (const auto& a : f.argumente) {
        os << a << ' ';
    }
    return os;
}

class Zeitenpaar : public ::testing::TestWithParam<Zeitenfall> {};

// With times the probability is I_x(k1 + 1, k2 + 1) at x = t1 / (t1 + t2). For times 60 and 10 and
// no counts this is I_x(1, 1) = x = 60/70 = 0.857; for times 1 and 3 and counts 0 and 1 it is 1 -
// (3/4)^2 = 0.4375.
TEST_P(Zeitenpaar, DieUnvollstaendigeBetafunktion)
{
    std::vector<std::string> argumente = GetParam().argumente;
    argumente.emplace_back("--genau");
    const Lauf l = lauf(argumente);
    const auto z = zeilen(l.aus);
    ASSERT_EQ(z.size(), 4U) << l.aus << l.fehler;  // no series with times
    const std::string w = "Wahrscheinlichkeit (genau): ";
    ASSERT_EQ(z[2].substr(0, w.size()), w);
    // EXPECT_DOUBLE_EQ allows four units in the last place, so a result that differs in its final
    // digit still passes.
    EXPECT_DOUBLE_EQ(zahlaus(z[2].substr(w.size())), zahlaus(GetParam().genau));
    EXPECT_EQ(l.code, 0);
}

// Known without Boost: I_x(1, 1) = x, I_x(1, 2) = 1 - (1 - x)^2, I_1/2(6, 11) = 58651/65536,
// I_1/2(1, 4) = 15/16 = 0.9375 (the series gives 0.9374999999999998).
INSTANTIATE_TEST_SUITE_P(Tabelle, Zeitenpaar, ::testing::Values(
    Zeitenfall{{"--zeiten", "60", "10", "0", "0"}, "0.8571428571428571"},
    Zeitenfall{{"--zeiten", "1e6", "1", "55845", "0"}, "0.9456847865364402"},
    Zeitenfall{{"-z", "1", "3", "0", "1"}, "0.4375"},
    Zeitenfall{{"--zeiten", "1", "1", "5", "10"}, "0.8949432373046875"},
    Zeitenfall{{"--zeiten", "7.5", "7.5", "0", "3"}, "0.9375"},
    Zeitenfall{{"0", "3", "--zeiten", "2e3", "2000"}, "0.9375"}));

struct Fehlerfall {
    std::vector<std::string> argumente;
    std::string meldung;  // without "plenvokat-rechnen: " and the line end
    int code;
};

std::ostream& operator<<(std::ostream& os, const Fehlerfall& f)
{
    for (const auto& a : f.argumente) {
        os << a << ' ';
    }
    return os;
}

class Befehlszeilenfehler : public ::testing::TestWithParam<Fehlerfall> {};

// A fault in the arguments must be found before anything is written: standard output stays empty,
// the reason is the first line on standard error, and the pointer to --help is the last.
TEST_P(Befehlszeilenfehler, EineMeldungUndDerRichtigeStatus)
{
    const Fehlerfall& f = GetParam();
    const Lauf l = lauf(f.argumente);
    EXPECT_EQ(l.aus, "");
    // Without this assertion, an empty standard error would make the index [0] and the call of
    // back() below undefined behaviour.
    ASSERT_FALSE(l.fehler.empty());
    EXPECT_EQ(zeilen(l.fehler)[0], "plenvokat-rechnen: " + f.meldung);
    EXPECT_EQ(l.code, f.code);
    ASSERT_EQ(f.code, 2);  // every fault of the command line is a usage error
    EXPECT_EQ(zeilen(l.fehler).back(), "Try 'plenvokat-rechnen --help' for more information.");
}

// Two cases reach past plain spelling. "-3" must be taken as a count and called negative, not
// mistaken for an option, with or without "--" before it. "99999999999" does not fit into 32 bits
// and must still be reported as too large, not as something that is no number.
INSTANTIATE_TEST_SUITE_P(Werte, Befehlszeilenfehler, ::testing::Values(
    Fehlerfall{{"12.5", "3"}, "k1 is not a whole number: \"12.5\"", 2},
    Fehlerfall{{"3", "x"}, "k2 is not a whole number: \"x\"", 2},
    Fehlerfall{{"-3", "4"}, "k1 is a negative count: \"-3\"", 2},
    Fehlerfall{{"3", "-4"}, "k2 is a negative count: \"-4\"", 2},
    Fehlerfall{{"--", "-3", "4"}, "k1 is a negative count: \"-3\"", 2},
    Fehlerfall{{"10000001", "1"}, "k1 is a count above 10000000: \"10000001\"", 2},
    Fehlerfall{{"1", "99999999999"}, "k2 is a count above 10000000: \"99999999999\"", 2},
    Fehlerfall{{"--zeiten", "0", "1", "5", "5"}, "t1 must be a positive number: \"0\"", 2},
    Fehlerfall{{"--zeiten", "1", "-2", "5", "5"}, "t2 must be a positive number: \"-2\"", 2},
    Fehlerfall{{"--zeiten", "1", "1,5", "5", "5"}, "t2 must be a positive number: \"1,5\"", 2}));

// --intervall takes its level after "=" alone. In "--intervall 0.9 1 2" the 0.9 therefore counts
// as a third count, and the message has to explain that, since "not 3" by itself would puzzle the
// user.
INSTANTIATE_TEST_SUITE_P(Bedienung, Befehlszeilenfehler, ::testing::Values(
    Fehlerfall{{}, "give K1 K2, or --tabelle [FILE]", 2},
    Fehlerfall{{"5"}, "K2 is missing", 2},
    Fehlerfall{{"5", "6", "7"}, "give two counts, not 3", 2},
    Fehlerfall{{"--tabelle", "x.csv", "5"}, "give K1 K2 or --tabelle, not both", 2},
    Fehlerfall{{"--geschlossen", "--zeiten", "1", "2", "5", "6"},
               "--geschlossen compares the series with its closed form, which has no times; leave out --zeiten", 2},
    Fehlerfall{{"-j", "0", "--tabelle"}, "-j needs a whole number of threads, 1 or more, not \"0\"", 2},
    Fehlerfall{{"-j", "abc", "--tabelle"}, "-j needs a whole number of threads, 1 or more, not \"abc\"", 2},
    Fehlerfall{{"-j", "-3", "--tabelle"}, "-j needs a whole number of threads, 1 or more, not \"-3\"", 2},
    Fehlerfall{{"-j", "", "--tabelle"}, "-j needs a whole number of threads, 1 or more, not \"\"", 2},
    Fehlerfall{{"-j", "5000", "--tabelle"}, "-j: at most 4096 threads, not 5000", 2},
    Fehlerfall{{"--k1", "Hintergrund", "1", "2"}, "--k1 names a column of a table; use it with --tabelle", 2},
    Fehlerfall{{"-t", "--t1", "a"}, "--t1 and --t2 go together", 2},
    Fehlerfall{{"-t", "--t1", "a", "--t2", "b", "-z", "1", "2"},
               "--t1 and --t2 name the columns of the times, and --zeiten gives them; leave out one", 2},
    Fehlerfall{{"--zeiten", "1"}, "--zeiten: At least 2 required but received 1", 2},
    Fehlerfall{{"--intervall=1", "1", "2"}, "--intervall needs a level above 0 and below 1, such as 0.95, not \"1\"", 2},
    Fehlerfall{{"--intervall=0", "-t"}, "--intervall needs a level above 0 and below 1, such as 0.95, not \"0\"", 2},
    Fehlerfall{{"--intervall=95%", "1", "2"},
               "--intervall needs a level above 0 and below 1, such as 0.95, not \"95%\"", 2},
    Fehlerfall{{"--intervall", "0.9", "1", "2"},
               "give two counts, not 3 (--intervall takes its level after \"=\": --intervall=0.9)", 2},
    Fehlerfall{{"--test", "--konfidenz", "1.5", "1", "2"},
               "--konfidenz needs a level above 0 and below 1, such as 0.95, not \"1.5\"", 2},
    Fehlerfall{{"--test", "--konfidenz", "nan", "1", "2"},
               "--konfidenz needs a level above 0 and below 1, such as 0.95, not \"nan\"", 2},
    Fehlerfall{{"--test", "--alternative", "two.sided", "1", "2"},
               "--alternative needs greater, less or two-sided, not \"two.sided\"", 2},
    Fehlerfall{{"--test", "--verhaeltnis", "0", "1", "2"}, "--verhaeltnis needs a ratio above 0, such as 2, not \"0\"", 2},
    Fehlerfall{{"--test", "--verhaeltnis", "-2", "1", "2"},
               "--verhaeltnis needs a ratio above 0, such as 2, not \"-2\"", 2},
    Fehlerfall{{"--test", "--verhaeltnis", "inf", "-t"}, "--verhaeltnis needs a ratio above 0, such as 2, not \"inf\"", 2},
    Fehlerfall{{"--test", "--verhaeltnis", "1,5", "1", "2"},
               "--verhaeltnis needs a ratio above 0, such as 2, not \"1,5\"", 2},
    Fehlerfall{{"--alternative", "less", "1", "2"}, "--alternative belongs to the test; use it with --test", 2},
    Fehlerfall{{"--verhaeltnis", "2", "-t"}, "--verhaeltnis belongs to the test; use it with --test", 2},
    Fehlerfall{{"--konfidenz", "0.9", "1", "2"}, "--konfidenz belongs to the test; use it with --test", 2},
    Fehlerfall{{"--bunt", "1", "2"}, "The following argument was not expected: --bunt", 2}));

TEST(Befehlszeile, HilfeUndVersion)
{
    const Lauf hilfe = lauf({"--help"});
    EXPECT_EQ(hilfe.code, 0);
    EXPECT_NE(hilfe.aus.find("Usage: plenvokat-rechnen [OPTIONS]"), std::string::npos);
    EXPECT_NE(hilfe.aus.find("--tabelle [FILE]"), std::string::npos);
    EXPECT_NE(hilfe.aus.find("--zeiten T1 T2"), std::string::npos);
    EXPECT_NE(hilfe.aus.find("--k1 NAME"), std::string::npos);
    EXPECT_NE(hilfe.aus.find("--intervall[=LEVEL]"), std::string::npos);
    EXPECT_EQ(hilfe.fehler, "");
    for (const std::string& zeile : zeilen(hilfe.aus)) {
        // The limit is measured in bytes, so a character outside ASCII in the help text would
        // count more than once and could fail a line that fits.
        EXPECT_LE(zeile.size(), 80U) << zeile;  // all ASCII: bytes are columns
    }
    const Lauf version = lauf({"--version"});
    EXPECT_EQ(version.code, 0);
    // PLENVOKAT_VERSION has to be a string literal: it is joined with its two neighbours when the
    // code is compiled.
    EXPECT_EQ(version.aus, "plenvokat-rechnen " PLENVOKAT_VERSION "\n");
}

TEST(Befehlszeile, JsonFuerEinPaar)
{
    // The accurate value is exactly 58651/65536 = 0.8949432373046875 and its complement 6885/65536
    // = 0.1050567626953125; the series differs in the last digit. vorzeitig is a JSON boolean
    // here, where a CSV row has 0. The locale reaches the two texts, while the numbers keep the
    // point that JSON requires.
    const Lauf l = lauf({"--json", "5", "10"}, {}, "de_DE.UTF-8");
    EXPECT_EQ(l.aus,
              "{\"k1\":5,\"k2\":10,\"wahrscheinlichkeit\":0.8949432373046875,\"wahrscheinlichkeitstext\":\"89 %\","
              "\"irrtumstext\":\"11 %\",\"vorzeitig\":false,\"irrtum\":0.1050567626953125,"
              "\"reihe\":0.8949432373046876}\n");
}

// --- The rate ratio and the test ------------------------------------------------------

struct Zusatzfall {
    std::vector<std::string> argumente;
    std::string locale;
    std::string aus;
};

std::ostream& operator<<(std::ostream& os, const Zusatzfall& f)
{
    for (const auto& a : f.argumente) {
        os << a << ' ';
    }
    return os << "under " << f.locale;
}

class Zusatzzeilen : public ::testing::TestWithParam<Zusatzfall> {};

// The whole output is compared, so an extra line fails as well. Two p-values can be done by hand.
// For 5 and 0 with "less" the exact one is 1/2^5 = 0.03125, shown as 0,0313, and mid-p is half of
// it. For 0 and 5 against the ratio 0.5 a count falls to the second measurement with probability
// 1/3, and (1/3)^5 = 0.00412.
TEST_P(Zusatzzeilen, NachDenZweiZeilenDesFensters)
{
    const Zusatzfall& f = GetParam();
    const Lauf l = lauf(f.argumente, {}, f.locale);
    EXPECT_EQ(l.aus, f.aus) << l.fehler;
    EXPECT_EQ(l.fehler, "");
    EXPECT_EQ(l.code, 0);
}

// The README's worked examples among them; a bare --intervall before the counts keeps both.
INSTANTIATE_TEST_SUITE_P(Paare, Zusatzzeilen, ::testing::Values(
    Zusatzfall{{"--intervall", "--test", "12", "30"}, "de_DE.UTF-8",
               "Berechnete Wahrscheinlichkeit: 99,73 %\n"
               "Irrtumswahrscheinlichkeit: 0,27 %\n"
               "Ratenverhältnis zweite/erste (Median): 2,42\n"
               "Glaubwürdigkeitsintervall (95 %): 1,29 bis 4,82\n"
               "p-Wert, exakt (Verhältnis > 1): 0,00396\n"
               "p-Wert, mid-p (Verhältnis > 1): 0,0027\n"
               "Konfidenzintervall (95 %): 1,37 bis unendlich\n"},
    Zusatzfall{{"--test", "--intervall", "12", "30"}, "C",
               "Berechnete Wahrscheinlichkeit: 99.73 %\n"
               "Irrtumswahrscheinlichkeit: 0.27 %\n"
               "Ratenverhältnis zweite/erste (Median): 2.42\n"
               "Glaubwürdigkeitsintervall (95 %): 1.29 bis 4.82\n"
               "p-Wert, exakt (Verhältnis > 1): 0.00396\n"
               "p-Wert, mid-p (Verhältnis > 1): 0.0027\n"
               "Konfidenzintervall (95 %): 1.37 bis unendlich\n"},
    Zusatzfall{{"--intervall", "--test", "--zeiten", "60", "10", "120", "35"}, "de_DE.UTF-8",
               "Berechnete Wahrscheinlichkeit: 99,78 %\n"
               "Irrtumswahrscheinlichkeit: 0,22 %\n"
               "Ratenverhältnis zweite/erste (Median): 1,77\n"
               "Glaubwürdigkeitsintervall (95 %): 1,2 bis 2,55\n"
               "p-Wert, exakt (Verhältnis > 1): 0,00364\n"
               "p-Wert, mid-p (Verhältnis > 1): 0,0028\n"
               "Konfidenzintervall (95 %): 1,24 bis unendlich\n"},
    Zusatzfall{{"--test", "--alternative", "two-sided", "--verhaeltnis", "0.5", "--konfidenz", "0.99",
                "--intervall=0.9", "0", "5"}, "de_DE.UTF-8",
               "Berechnete Wahrscheinlichkeit: 98,4 %\n"
               "Irrtumswahrscheinlichkeit: 1,6 %\n"
               "Ratenverhältnis zweite/erste (Median): 8,17\n"
               "Glaubwürdigkeitsintervall (90 %): 1,54 bis 116\n"
               "p-Wert, exakt (Verhältnis ≠ 0,5): 0,00412\n"
               "p-Wert, mid-p (Verhältnis ≠ 0,5): 0,00206\n"
               "Konfidenzintervall (99 %): 0,53 bis unendlich\n"},
    Zusatzfall{{"--test", "--alternative", "less", "5", "0"}, "de_DE.UTF-8",
               "Berechnete Wahrscheinlichkeit: 1,6 %\n"
               "Irrtumswahrscheinlichkeit: 98,4 %\n"
               "p-Wert, exakt (Verhältnis < 1): 0,0313\n"
               "p-Wert, mid-p (Verhältnis < 1): 0,0156\n"
               "Konfidenzintervall (95 %): 0 bis 0,821\n"}));

struct Spaltenfall {
    std::vector<std::string> argumente;
    // Written by hand beside the arguments; nothing derives one from the other. A new case must
    // state the same request in both, including the defaults of the options it leaves out.
    statistik::Vorgaben vorgaben;  // what they must ask of the library
};

std::ostream& operator<<(std::ostream& os, const Spaltenfall& f)
{
    for (const auto& a : f.argumente) {
        os << a << ' ';
    }
    return os;
}

class Zusatzspalten : public ::testing::TestWithParam<Spaltenfall> {};

// The shortest text that reads back to v, "inf" for an unbounded limit.
std::string kuerzest(double v)
{
    // The shortest text of a double has at most 24 characters, as in -2.2250738585072014e-308, so
    // to_chars cannot run out of room in 32.
    std::array<char, 32> puffer{};
    return {puffer.data(), std::to_chars(puffer.data(), puffer.data() + puffer.size(), v).ptr};
}

// Every column as statistik::auswerten gives it, bit for bit, in CSV and JSON; those
// not asked for absent. Zeros and unequal times among the rows.
TEST_P(Zusatzspalten, WieDieBibliothek)
{
    const Spaltenfall& f = GetParam();
    // The rows are chosen for their edges: no counts in the first, the second or both
    // measurements, equal and unequal times, and large counts. The column probe shifts k1 to index
    // 1, which the reading of the results below relies on.
    const std::string eingabe =
        "probe,k1,k2,t1,t2\nA,12,30,1,1\nB,0,5,1,1\nC,5,0,60,10\nD,0,0,2,3\nE,120,35,60,10\nF,100000,99000,1,7\n";
    // Three lists hang together by position: these names, the values that werte returns, and
    // gefragt, which takes the first three as belonging to --intervall and the rest to --test. A
    // new column has to be entered in all of them at the same place.
    const std::vector<std::string> namen{"verhaeltnis", "verhaeltnis_unten", "verhaeltnis_oben", "p_exakt",
                                         "p_mitte",     "konfidenz_unten",   "konfidenz_oben"};
    auto werte = [&f](std::int32_t k1, std::int32_t k2, double t1, double t2) {
        const statistik::Auswertung a = statistik::auswerten({k1, k2, t1, t2}, f.vorgaben);
        return std::vector<double>{a.verhaeltnis, a.verhaeltnis_unten, a.verhaeltnis_oben, a.p_exakt,
                                   a.p_mitte,     a.konfidenz_unten,   a.konfidenz_oben};
    };
    auto gefragt = [&f](std::size_t i) { return i < 3 ? f.vorgaben.intervall : f.vorgaben.test; };
    std::vector<std::string> argumente{"-t"};
    argumente.insert(argumente.end(), f.argumente.begin(), f.argumente.end());

    const Lauf csv = lauf(argumente, eingabe, "de_DE.UTF-8");
    ASSERT_EQ(csv.code, 0) << csv.fehler;
    const auto z = csvlesen(csv.aus);
    // A header and six rows.
    ASSERT_EQ(z.size(), 7U) << csv.aus;
    std::vector<std::string> kopf;
    for (const Csvfeld& feld : z[0]) {
        kopf.push_back(feld.text);
    }
    // After the columns that are always there, in this order.
    std::vector<std::string> erwartet(kopf.begin(), kopf.begin() + 11);
    for (std::size_t i = 0; i < namen.size(); ++i) {
        if (gefragt(i)) {
            erwartet.push_back(namen[i]);
        }
    }
    ASSERT_EQ(kopf, erwartet);
    // Five input columns and the six computed ones make eleven, so index 10 must be the last
    // column that does not depend on the options. Were a fixed column added, the 11 here and the
    // start of spalte below would have to move with it.
    EXPECT_EQ(kopf[10], "reihe");
    bool unendlich = false;
    for (std::size_t r = 1; r < z.size(); ++r) {
        // The library is asked with the values read back from the output row, so a row that lost
        // its place or its times would not get away with matching statistics of another.
        const std::vector<double> w = werte(static_cast<std::int32_t>(zahlaus(z[r][1].text)),
                                            static_cast<std::int32_t>(zahlaus(z[r][2].text)), zahlaus(z[r][3].text),
                                            zahlaus(z[r][4].text));
        std::size_t spalte = 11;
        for (std::size_t i = 0; i < namen.size(); ++i) {
            if (gefragt(i)) {
                // Comparing the shortest texts compares the doubles themselves and at the same
                // time demands the shortest spelling from the program. An unbounded limit has to
                // read "inf".
                EXPECT_EQ(z[r][spalte].text, kuerzest(w[i])) << z[r][0].text << " " << namen[i];
                unendlich = unendlich || std::isinf(w[i]);
                // Moves on for requested columns alone, so spalte stays in step with the header
                // when a group is absent.
                ++spalte;
            }
        }
    }
    // Guards the table of rows itself: with --test at least one limit must have been infinite, or
    // the "inf" and null branches would pass without being tried. The credible interval by itself
    // must give none.
    EXPECT_EQ(unendlich, f.vorgaben.test) << "no unbounded limit among the rows";

    argumente.emplace_back("--json");
    const Lauf json = lauf(argumente, eingabe, "de_DE.UTF-8");
    ASSERT_EQ(json.code, 0) << json.fehler;
    const auto objekte = zeilen(json.aus);
    ASSERT_EQ(objekte.size(), 6U) << json.aus;
    for (std::size_t r = 0; r < objekte.size(); ++r) {
        const Jsonobjekt o = jsonlesen(objekte[r]);
        // JSON output has no header line, so the loop starts at 0, and the values are found by
        // member name rather than by position.
        const std::vector<double> w = werte(static_cast<std::int32_t>(o.at("k1").zahl),
                                            static_cast<std::int32_t>(o.at("k2").zahl), o.at("t1").zahl,
                                            o.at("t2").zahl);
        for (std::size_t i = 0; i < namen.size(); ++i) {
            if (!gefragt(i)) {
                EXPECT_EQ(o.count(namen[i]), 0U) << namen[i];
            } else if (std::isinf(w[i])) {
                EXPECT_EQ(o.at(namen[i]).art, Jsonwert::Art::null) << objekte[r];  // JSON has no infinity
            } else {
                EXPECT_EQ(o.at(namen[i]).zahl, w[i]) << objekte[r] << " " << namen[i];
            }
        }
    }
}

// Takes the two switches first, so that the common cases need nothing else, while the structure
// has them last. The return statement fills the members by position and must follow the order in
// which Vorgaben declares them.
statistik::Vorgaben vorgaben(bool intervall, bool test, double glaubwuerdigkeit = 0.95, double konfidenz = 0.95,
                             statistik::Alternative alternative = statistik::Alternative::groesser,
                             double verhaeltnis = 1.0)
{
    return {glaubwuerdigkeit, konfidenz, alternative, verhaeltnis, intervall, test};
}

INSTANTIATE_TEST_SUITE_P(Optionen, Zusatzspalten, ::testing::Values(
    Spaltenfall{{"--intervall"}, vorgaben(true, false)},
    Spaltenfall{{"--test"}, vorgaben(false, true)},
    Spaltenfall{{"--intervall=0.8", "--test", "--konfidenz", "0.99", "--alternative", "two-sided", "--verhaeltnis",
                 "2"},
                vorgaben(true, true, 0.8, 0.99, statistik::Alternative::zweiseitig, 2.0)},
    Spaltenfall{{"--test", "--alternative", "less", "--verhaeltnis", "0.5", "--konfidenz=0.9"},
                vorgaben(false, true, 0.95, 0.9, statistik::Alternative::kleiner, 0.5)}));

// --- Tables ------------------------------------------------------------------------

const std::string berechnet = "wahrscheinlichkeit,wahrscheinlichkeitstext,irrtumstext,vorzeitig,irrtum,reihe";
// These strings are built when the program starts, in the order in which they stand, so berechnet
// has to be defined above them.
const std::string kopf = "k1,k2," + berechnet;
const std::string kopfmitzeiten = "k1,k2,t1,t2," + berechnet;

TEST(Tabelle, CsvZeilenWieDieEinzelpaare)
{
    // Seven rows in different dress: blanks around a field, quoted numbers, a comment and an empty
    // line between them, and a last row without a line end. None of this may change a value or
    // cost a row.
    const std::string eingabe = "k1,k2\n12,30\n0,10\n# comment\n\n5, 10\n1 ,3\n\"7\",\"8\"\n100,0\n0,2000";
    const Lauf l = lauf({"--tabelle"}, eingabe, "de_DE.UTF-8");
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(l.fehler, "");
    const auto zeilen = csvlesen(l.aus);
    ASSERT_EQ(zeilen.size(), 8U) << l.aus;
    ASSERT_EQ(zeilen[0].size(), 8U);
    const std::vector<std::pair<std::string, std::string>> paare{{"12", "30"}, {"0", "10"}, {"5", "10"},
                                                                 {"1", "3"},   {"7", "8"},  {"100", "0"},
                                                                 {"0", "2000"}};
    for (std::size_t i = 0; i < paare.size(); ++i) {
        const auto& z = zeilen[i + 1];
        ASSERT_EQ(z.size(), 8U);
        EXPECT_EQ(z[0].text, paare[i].first);
        EXPECT_EQ(z[1].text, paare[i].second);
        // Each row is checked against a run of its own for the same pair, -g giving the five lines
        // that carry the accurate values. The name is qualified because the local variable zeilen
        // hides the function.
        const auto einzeln = pruefung::zeilen(lauf({paare[i].first, paare[i].second, "-g"}, {}, "de_DE.UTF-8").aus);
        ASSERT_EQ(einzeln.size(), 5U);
        EXPECT_EQ("Berechnete Wahrscheinlichkeit: " + z[3].text, einzeln[0]);
        EXPECT_EQ("Irrtumswahrscheinlichkeit: " + z[4].text, einzeln[1]);
        EXPECT_EQ("Wahrscheinlichkeit (genau): " + z[2].text, einzeln[2]);
        EXPECT_EQ("Irrtumswahrscheinlichkeit (genau): " + z[6].text, einzeln[3]);
        EXPECT_EQ("Reihe (genau): " + z[7].text, einzeln[4]);
        // The texts are quoted because under a German locale they may hold a comma, which is also
        // the delimiter of the output.
        EXPECT_TRUE(z[3].inanfuehrung);
        EXPECT_EQ(z[5].text, "0");
    }
    EXPECT_EQ(zeilen[2][3].text, "99,951 %");  // the decimal comma, inside the quotes
    // (0, 2000): the series above 1, the accurate value not; the error probability in its tail.
    EXPECT_EQ(zeilen[7][7].text, "1.0000000000000075");
    EXPECT_EQ(zeilen[7][2].text, "1");
    // 2^-2001 is far below the smallest double, 2^-1074, so the expected number underflows to 0
    // and the field has to read as 0.
    EXPECT_EQ(zahlaus(zeilen[7][6].text), std::ldexp(1.0, -2001));
    EXPECT_EQ(zahlaus(zeilen[6][7].text), 3.944304526105059e-31);
    // For 100 and 0 the probability is 2^-101, about 3.94e-31. Series and accurate value agree
    // there, and the number survives although its text for the reader is "0 %".
    EXPECT_EQ(zahlaus(zeilen[6][2].text), std::ldexp(1.0, -101));
}

TEST(Tabelle, JsonZeilenMitZeiten)
{
    // Blanks separate the columns here, and the header brings in the times.
    const std::string eingabe = "k1 k2 t1 t2\n120 35 60 10\n5 10 1 1\n0 0 60 10\n";
    const Lauf l = lauf({"--tabelle", "-", "--json"}, eingabe, "de_DE.UTF-8");
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(l.fehler, "");
    const auto z = zeilen(l.aus);
    ASSERT_EQ(z.size(), 3U);
    const auto a = jsonlesen(z[0]);
    EXPECT_EQ(a.at("k1").text, "120");
    EXPECT_EQ(a.at("t1").zahl, 60.0);
    EXPECT_EQ(a.at("t2").zahl, 10.0);
    // "Berechnete Wahrscheinlichkeit: " is 31 bytes long, so substr(31) leaves the bare text, the
    // form the JSON member has.
    EXPECT_EQ(a.at("wahrscheinlichkeitstext").text,
              zeilen(lauf({"120", "35", "--zeiten", "60", "10"}, {}, "de_DE.UTF-8").aus)[0].substr(31));
    EXPECT_EQ(jsonlesen(z[1]).at("wahrscheinlichkeit").zahl, 58651.0 / 65536.0);
    EXPECT_DOUBLE_EQ(jsonlesen(z[2]).at("wahrscheinlichkeit").zahl, 60.0 / 70.0);
    EXPECT_EQ(jsonlesen(z[2]).at("vorzeitig").art, Jsonwert::Art::falsch);
    // The series knows no times, so a table with times has no value for it: null in JSON and an
    // empty field in CSV.
    EXPECT_EQ(jsonlesen(z[2]).at("reihe").art, Jsonwert::Art::null);
}

TEST(Tabelle, ZeitenFuerDieGanzeTabelle)
{
    // The input has two columns and no header. The times from the command line still appear as
    // columns t1 and t2 behind the counts, so that a row says what it was computed from: 2 + 2 + 6
    // = 10 columns.
    const Lauf l = lauf({"--tabelle", "--zeiten", "60", "10"}, "120,35\n0,0\n");
    EXPECT_EQ(l.code, 0);
    const auto z = csvlesen(l.aus);
    ASSERT_EQ(z.size(), 3U);
    ASSERT_EQ(z[0].size(), 10U);
    EXPECT_EQ(z[0][2].text, "t1");
    EXPECT_EQ(z[1][2].text, "60");
    EXPECT_EQ(z[1][3].text, "10");
    EXPECT_DOUBLE_EQ(zahlaus(z[2][4].text), 60.0 / 70.0);
}

TEST(Tabelle, GeschlosseneFormAlsSpalten)
{
    const Lauf l = lauf({"--tabelle", "--geschlossen"}, "0,3\n");
    const auto z = csvlesen(l.aus);
    ASSERT_EQ(z.size(), 2U);
    // The eight usual columns and four more: the closed form, its difference from the series, and
    // its two texts. The values are those of the single pair 0 and 3.
    ASSERT_EQ(z[1].size(), 12U);
    EXPECT_EQ(z[0][8].text, "geschlossen");
    EXPECT_EQ(z[1][2].text, "0.9375");
    EXPECT_EQ(z[1][7].text, "0.9374999999999998");
    EXPECT_EQ(z[1][8].text, "0.9375");
    EXPECT_EQ(z[1][9].text, "-2.220446049250313e-16");
    EXPECT_EQ(z[1][10].text, "93.8 %");
    EXPECT_EQ(z[1][11].text, "6.2 %");
}

// CR LF, a byte-order mark and a last line without its end read as plain LF.
TEST(Tabelle, ZeilenendenUndByteOrderMark)
{
    const std::string lf = "k1,k2\n5,10\n0,3\n";
    const Lauf grund = lauf({"-t"}, lf);
    ASSERT_EQ(grund.code, 0);
    // In the third text the literal is split after \xBF because a hexadecimal escape takes in all
    // hexadecimal digits that follow, and the 5 would become part of it. Before "k1" no split is
    // needed, since k is not such a digit.
    for (const std::string eingabe : {"k1,k2\r\n5,10\r\n0,3\r\n", "\xEF\xBB\xBFk1,k2\n5,10\n0,3\n",
                                      "\xEF\xBB\xBF" "5,10\r\n0,3", "k1,k2\n5,10\n0,3"}) {
        const Lauf l = lauf({"-t"}, eingabe);
        EXPECT_EQ(l.aus, grund.aus) << eingabe;
        EXPECT_EQ(l.fehler, "");
        EXPECT_EQ(l.code, 0);
    }
}

TEST(Tabelle, LeereEingabe)
{
    // No rows is not a fault. CSV still gets its header, so a reader finds the columns, and
    // without any header in the input these are k1 and k2; JSON lines have nothing to say and stay
    // empty.
    for (const std::string eingabe : {"", "k1,k2\n", "\n\n# nothing\n", "\xEF\xBB\xBF"}) {
        const Lauf l = lauf({"-t"}, eingabe);
        EXPECT_EQ(l.aus, kopf + "\n") << eingabe;
        EXPECT_EQ(l.fehler, "");
        EXPECT_EQ(l.code, 0);
        const Lauf j = lauf({"-t", "--json"}, eingabe);
        EXPECT_EQ(j.aus, "");
        EXPECT_EQ(j.code, 0);
    }
    EXPECT_EQ(lauf({"-t"}, "k1,k2,t1,t2\n").aus, kopfmitzeiten + "\n");
}

// Every bad row: its message naming file and line, and all other rows intact.
TEST(Tabelle, SchlechteZeilenUndDieAnderenBleiben)
{
    // The good rows have k1 equal to k2 and, apart from the "7,7" with its comment, stand next to
    // bad ones, so a row lost or shifted after a fault shows at once. The long row is one byte
    // over the limit.
    const std::string eingabe =
        "k1,k2\n"            // 1
        "1,1\n"              // 2
        "12.5,3\n"           // 3
        "2,2\n"              // 4
        "-3,4\n"             // 5
        "20000000,1\n"       // 6
        "3,3\n"              // 7
        "1,2,3\n"            // 8
        "4,4,60,10\n"        // 9
        "5,\n"               // 10
        "abc,6\n"            // 11
        + std::string(rechner::hoechstzeilenlaenge + 1, '7') + "\n"  // 12
        "6,6\n"              // 13
        "7,7 # fine\n"       // 14
        "\xEF\xBB\xBF" "8,8\n"  // 15: a byte-order mark not at the start
        "9,9";               // 16
    const Tempdatei datei(eingabe);
    const Lauf l = lauf({"--tabelle", datei.pfad(), "-j", "3"});
    EXPECT_EQ(l.code, 1);
    const std::string vor = "plenvokat-rechnen: " + datei.pfad() + ":";
    EXPECT_EQ(l.fehler, vor + "3: k1 is not a whole number: \"12.5\"\n" +
                        vor + "5: k1 is a negative count: \"-3\"\n" +
                        vor + "6: k1 is a count above 10000000: \"20000000\"\n" +
                        vor + "8: 3 columns, expected 2 like the header\n" +
                        vor + "9: 4 columns, expected 2 like the header\n" +
                        vor + "10: k2 is empty\n" +
                        vor + "11: k1 is not a whole number: \"abc\"\n" +
                        vor + "12: row longer than " + std::to_string(rechner::hoechstzeilenlaenge) + " bytes\n" +
                        vor + "15: k1 is not a whole number: \"\\xef\\xbb\\xbf8\"\n");
    const auto z = csvlesen(l.aus);
    ASSERT_EQ(z.size(), 7U) << l.aus;
    for (const auto& [zeile, k] : std::vector<std::pair<std::size_t, std::string>>{
             {1, "1"}, {2, "2"}, {3, "3"}, {4, "6"}, {5, "7"}, {6, "9"}}) {
        EXPECT_EQ(z[zeile][0].text, k);
        EXPECT_EQ(z[zeile][1].text, k);
        EXPECT_EQ(z[zeile][3].text, "50 %");
    }
}

// Both outputs on one terminal or file: each message where its row stands.
TEST(Tabelle, MeldungenStehenZwischenDenZeilen)
{
    const Tempdatei ein("1,1\n2,x\n3,3\n0,0\n-5,5\n100,100\n");
    const Tempdatei beide;
    const int e = ::open(ein.pfad().c_str(), O_RDONLY | O_CLOEXEC);
    const int b = ::open(beide.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // Both streams are the same open file and so share one write position. Their writes land in
    // the order in which the program makes them, which is what the comparison of the whole file
    // examines.
    const pid_t pid = starten({"-t", "-j", "2"}, e, b, b, {"LC_ALL=C"});
    ::close(e);
    ::close(b);
    EXPECT_EQ(warten(pid), 1);
    EXPECT_EQ(beide.inhalt(), kopf + "\n"
              "1,1,0.5,\"50 %\",\"50 %\",0,0.5,0.5\n"
              "plenvokat-rechnen: (standard input):2: k2 is not a whole number: \"x\"\n"
              "3,3,0.5,\"50 %\",\"50 %\",0,0.5,0.5\n"
              "0,0,0.5,\"50 %\",\"50 %\",0,0.5,0.5\n"
              "plenvokat-rechnen: (standard input):5: k1 is a negative count: \"-5\"\n"
              "100,100,0.5,\"50 %\",\"50 %\",0,0.5,0.5\n");
}

TEST(Tabelle, ZeitenFehler)
{
    // Without a header, four columns are read as k1, k2, t1, t2. The bad second and third rows are
    // skipped, so the header and two rows remain.
    const Lauf l = lauf({"-t"}, "1,2,60,10\n1,2,0,10\n1,2,60,x\n1,2,60,10\n");
    EXPECT_EQ(l.code, 1);
    EXPECT_EQ(l.fehler, "plenvokat-rechnen: (standard input):2: t1 must be a positive number: \"0\"\n"
                        "plenvokat-rechnen: (standard input):3: t2 must be a positive number: \"x\"\n");
    EXPECT_EQ(csvlesen(l.aus).size(), 3U);
}

TEST(Tabelle, UnlesbareDateien)
{
    const Lauf fehlt = lauf({"--tabelle", "/nonexistent/plenvokat.csv"});
    EXPECT_EQ(fehlt.code, 1);
    EXPECT_EQ(fehlt.aus, "");
    EXPECT_EQ(fehlt.fehler, "plenvokat-rechnen: /nonexistent/plenvokat.csv: No such file or directory\n");
    // A directory can be opened for reading, and it is the read that fails. So this covers an
    // error that comes after a successful open, and even then no header may have been written.
    const Lauf ordner = lauf({"--tabelle", "/"});
    EXPECT_EQ(ordner.code, 1);
    EXPECT_EQ(ordner.aus, "");
    EXPECT_EQ(ordner.fehler, "plenvokat-rechnen: /: Is a directory\n");
}

// Rows of very different cost on many threads still come out in input order,
// byte for byte as on one thread.
TEST(Tabelle, ReihenfolgeBeiVielenArbeitern)
{
    // The seed is fixed, so the table is the same in each run and a failure can be repeated.
    std::mt19937 zufall(20261220);
    std::uniform_int_distribution<int> klein(0, 300);
    std::uniform_int_distribution<int> gross(0, 300'000);
    std::string eingabe;
    std::vector<std::pair<int, int>> paare;
    for (int i = 0; i < 20'000; ++i) {
        // One row in 997 may have counts up to 300000, the others at most 300. While one thread
        // works on such a row, the others get far ahead, and their results have to wait for it.
        const bool teuer = i % 997 == 0;
        const int a = teuer ? gross(zufall) : klein(zufall);
        const int b = teuer ? gross(zufall) : klein(zufall);
        paare.emplace_back(a, b);
        eingabe += std::to_string(a) + "," + std::to_string(b) + "\n";
    }
    const Lauf viele = lauf({"-t", "-j", "8"}, eingabe);
    const Lauf einer = lauf({"-t", "-j", "1"}, eingabe);
    ASSERT_EQ(viele.code, 0);
    ASSERT_EQ(einer.code, 0);
    EXPECT_EQ(viele.fehler, "");
    const auto z = csvlesen(viele.aus);
    ASSERT_EQ(z.size(), paare.size() + 1);
    for (std::size_t i = 0; i < paare.size(); ++i) {
        ASSERT_EQ(z[i + 1][0].text, std::to_string(paare[i].first)) << "row " << i;
        ASSERT_EQ(z[i + 1][1].text, std::to_string(paare[i].second)) << "row " << i;
    }
    // Compared inside EXPECT_TRUE, so a mismatch does not print two tables of 20000 rows.
    EXPECT_TRUE(viele.aus == einer.aus);
}

// The limit of -j is a number of threads it takes.
TEST(Tabelle, HoechsteArbeiterzahl)
{
    const std::string eingabe = "12,30\n0,10\n";
    // The largest number the command line accepts; 5000 is refused among the cases above. With two
    // rows there are far more threads than work, and the idle ones must end without harm to the
    // output.
    const Lauf hoechst = lauf({"-t", "-j", "4096"}, eingabe);
    EXPECT_EQ(hoechst.fehler, "");
    EXPECT_EQ(hoechst.code, 0);
    EXPECT_EQ(hoechst.aus, lauf({"-t", "-j", "1"}, eingabe).aus);
}

// Like "| head -n 1": the reader goes away, the program ends at once, quietly, with 0.
TEST(Tabelle, GeschlossenesRohrEndetStillMitNull)
{
    // 300000 rows are far more than a pipe can hold, so the program is still writing when the
    // reader goes away.
    std::string eingabe;
    for (int i = 0; i < 300'000; ++i) {
        eingabe += std::to_string(i % 500) + "," + std::to_string(i % 700) + "\n";
    }
    const Tempdatei ein(eingabe);
    const Tempdatei fehler;
    int rohr[2];
    // O_CLOEXEC keeps the read end out of the started program. If the program held a copy of it,
    // the pipe would still have a reader after the close below, and the program would block on a
    // full pipe instead of noticing that nobody reads.
    ASSERT_EQ(::pipe2(rohr, O_CLOEXEC), 0);
    const int e = ::open(ein.pfad().c_str(), O_RDONLY | O_CLOEXEC);
    const int f = ::open(fehler.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const pid_t pid = starten({"--tabelle", "-j", "4"}, e, rohr[1], f, {"LC_ALL=C"});
    ::close(e);
    ::close(f);
    ::close(rohr[1]);
    std::string gelesen;
    // Reads until the header is complete and then stops, leaving the rest in the pipe.
    while (gelesen.find('\n') == std::string::npos) {
        char puffer[256];
        const ssize_t n = ::read(rohr[0], puffer, sizeof puffer);
        ASSERT_GT(n, 0);
        gelesen.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(rohr[0]);
    EXPECT_EQ(warten(pid), 0);
    EXPECT_EQ(fehler.inhalt(), "");
    EXPECT_EQ(gelesen.substr(0, gelesen.find('\n')), kopf);
}

TEST(Paar, GeschlossenesRohrEndetStillMitNull)
{
    int rohr[2];
    // The read end is closed before the program starts, so its first write already finds no
    // reader. A single pair writes too little to fill a pipe, and closing later would leave the
    // outcome to timing.
    ASSERT_EQ(::pipe2(rohr, O_CLOEXEC), 0);
    ::close(rohr[0]);
    const Tempdatei fehler;
    const int f = ::open(fehler.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const int e = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = starten({"5", "10"}, e, rohr[1], f, {"LC_ALL=C"});
    ::close(rohr[1]);
    ::close(e);
    ::close(f);
    EXPECT_EQ(warten(pid), 0);
    EXPECT_EQ(fehler.inhalt(), "");
}

TEST(Tabelle, VolleAusgabeIstEinFehler)
{
    // Writes to /dev/full fail with ENOSPC. Unlike a closed pipe, this loses data the user expects
    // to have, so it needs a message and status 1.
    const int voll = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (voll < 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const Tempdatei ein("1,2\n");
    const Tempdatei fehler;
    const int e = ::open(ein.pfad().c_str(), O_RDONLY | O_CLOEXEC);
    const int f = ::open(fehler.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const pid_t pid = starten({"-t"}, e, voll, f, {"LC_ALL=C"});
    ::close(e);
    ::close(f);
    ::close(voll);
    EXPECT_EQ(warten(pid), 1);
    EXPECT_EQ(fehler.inhalt(), "plenvokat-rechnen: standard output: No space left on device\n");
}

// --- Tables as people keep them --------------------------------------------------------

struct Tabellenfall {
    std::string name;
    std::vector<std::string> argumente;  // after --tabelle
    std::string eingabe;
    std::string aus;
    // The prefix belongs to the first line alone. A case with a second line, such as the pointer
    // to --help, gives that line in full.
    std::string fehler;  // without "plenvokat-rechnen: (standard input):"
    int code;
};

std::ostream& operator<<(std::ostream& os, const Tabellenfall& f)
{
    return os << f.name;
}

class Tabellen : public ::testing::TestWithParam<Tabellenfall> {};

// One case is one complete table: the options after --tabelle, the bytes of the input, and output,
// messages and status to the letter. The status tells two kinds of fault apart: 1 when single rows
// are bad and the rest is computed, 2 when the header leaves the columns open and nothing is.
TEST_P(Tabellen, ZeilenMeldungenUndStatus)
{
    const Tabellenfall& f = GetParam();
    std::vector<std::string> argumente{"--tabelle"};
    argumente.insert(argumente.end(), f.argumente.begin(), f.argumente.end());
    const Lauf l = lauf(argumente, f.eingabe);
    EXPECT_EQ(l.aus, f.aus);
    const std::string vor = "plenvokat-rechnen: (standard input):";
    // An empty fehler means that nothing at all may be written to standard error, so the prefix is
    // added just where a message is expected.
    EXPECT_EQ(l.fehler, f.fehler.empty() ? "" : vor + f.fehler);
    EXPECT_EQ(l.code, f.code) << l.fehler;
}

const std::string versuchehilfe = "Try 'plenvokat-rechnen --help' for more information.\n";

// Each a table that once gave a wrong number with status 0, or lost a row without a word.
INSTANTIATE_TEST_SUITE_P(Eingaben, Tabellen, ::testing::Values(
    Tabellenfall{"NamenInAndererOrdnung", {}, "t1,t2,k1,k2\n60,10,120,35\n",
                 "t1,t2,k1,k2," + berechnet + "\n60,10,120,35,0.9978065176894075,\"99.78 %\",\"0.22 %\",0,"
                 "0.0021934823105925197,\n", "", 0},
    Tabellenfall{"K2VorK1", {}, "k2,k1\n30,12\n",
                 "k2,k1," + berechnet + "\n30,12,0.9972992136727044,\"99.73 %\",\"0.27 %\",0,0.0027007863272956456,"
                 "0.9972992136727042\n", "", 0},
    Tabellenfall{"NurCr", {}, "3,4\r5,6\r",
                 kopf + "\n3,4,0.63671875,\"64 %\",\"36 %\",0,0.36328125,0.6367187500000001\n"
                 "5,6,0.61279296875,\"61 %\",\"39 %\",0,0.38720703125,0.61279296875\n", "", 0},
    Tabellenfall{"ErsteZeileSchlechtOhneKopf", {}, "NA,5\n7,9\n", "",
                 "1: header: no column \"k1\" (the header has \"NA\", \"5\"); name the columns of the counts with --k1 "
                 "NAME --k2 NAME\n" + versuchehilfe, 2},
    Tabellenfall{"NamenMitBlanks", {}, "\"background counts\",\"sample counts\"\n3,4\n", "",
                 "1: header: no column \"k1\" (the header has \"background counts\", \"sample counts\"); name the "
                 "columns of the counts with --k1 NAME --k2 NAME\n" + versuchehilfe, 2},
    Tabellenfall{"NamenMitBlanksGewaehlt", {"--k1", "background counts", "--k2", "Sample Counts"},
                 "\"background counts\";\"sample counts\"\n3;4\n",
                 kopf + "\n3,4,0.63671875,\"64 %\",\"36 %\",0,0.36328125,0.6367187500000001\n", "", 0},
    Tabellenfall{"KommaInAnfuehrung", {}, "\"3,4\"\n", kopf + "\n", "1: 1 column, expected 2 or 4: \"3,4\"\n", 1},
    Tabellenfall{"Kennungsspalte", {}, "probe,k1,k2\nA7,12,30\n\"x, \"\"y\"\"\",1,2\n",
                 "probe,k1,k2," + berechnet + "\nA7,12,30,0.9972992136727044,\"99.73 %\",\"0.27 %\",0,"
                 "0.0027007863272956456,0.9972992136727042\n\"x, \"\"y\"\"\",1,2,0.6875,\"69 %\",\"31 %\",0,0.3125,"
                 "0.6875\n", "", 0},
    Tabellenfall{"EinzelnesAnfuehrungszeichen", {}, "1,2\n\"", kopf + "\n1,2,0.6875,\"69 %\",\"31 %\",0,0.3125,0.6875\n",
                 "2: double quote not closed\n", 1},
    Tabellenfall{"PunktAmAnfangIstKeinKopf", {}, ".5,3\n1,2\n",
                 kopf + "\n1,2,0.6875,\"69 %\",\"31 %\",0,0.3125,0.6875\n", "1: k1 is not a whole number: \".5\"\n", 1},
    Tabellenfall{"SpaeterKopfMitZeiten", {"--zeiten", "1", "1"}, "1,2\nk1,k2\n",
                 kopfmitzeiten + "\n1,2,1,1,0.6875,\"69 %\",\"31 %\",0,0.3125,\n", "2: k1 is not a whole number: \"k1\"\n", 1},
    Tabellenfall{"IrrtumImSchwanz", {}, "0,60\n", kopf + "\n0,60,1,\"100 %\",\"0 %\",0,4.336808689942018e-19,1\n", "", 0}));

// Appended to the reason when the first record itself cannot be read. It is built from
// versuchehilfe as the program starts and so has to stand below it.
const std::string ersterfehler = " (the first row, which decides the columns)\n" + versuchehilfe;

// The first record decides the columns: when it cannot be read or says nothing about
// them, nothing is computed, and the reason names it.
INSTANTIATE_TEST_SUITE_P(Kopf, Tabellen, ::testing::Values(
    Tabellenfall{"KopfMitAnfuehrungszeichen", {}, "k2,k1\"\n30,12\n", "",
                 "1: double quote inside a field that does not begin with one" + ersterfehler, 2},
    Tabellenfall{"AnfuehrungszeichenImErstenNamen", {}, "pro\"be,k1,k2\nA,1,2\n", "",
                 "1: double quote inside a field that does not begin with one" + ersterfehler, 2},
    Tabellenfall{"KopfZuLang", {}, std::string(rechner::hoechstzeilenlaenge, 'a') + ",k1,k2\nA,1,2\n", "",
                 "1: row longer than " + std::to_string(rechner::hoechstzeilenlaenge) + " bytes" + ersterfehler, 2},
    Tabellenfall{"StricheSindNamen", {}, "-,-\n1,2\n", "",
                 "1: header: no column \"k1\" (the header has \"-\", \"-\"); name the columns of the counts with --k1 "
                 "NAME --k2 NAME\n" + versuchehilfe, 2},
    Tabellenfall{"ZeitspaltenGewaehltUndNichtDa", {"--t1", "x", "--t2", "y"}, "k1,k2,a,b\n1,2,3,4\n", "",
                 "1: header: no column \"x\" for --t1 (the header has \"k1\", \"k2\", \"a\", \"b\")\n" + versuchehilfe, 2},
    Tabellenfall{"ZweimalDieselbeSpalte", {"--k1", "a", "--k2", "a"}, "a,b\n1,2\n", "",
                 "1: header: --k1 and --k2 name the same column \"a\"; each needs a column of its own\n" + versuchehilfe, 2},
    Tabellenfall{"K1NimmtDenNamenVonK2", {"--k1", "k2"}, "k2,k1\n1,2\n", "",
                 "1: header: --k1 and the default of --k2 name the same column \"k2\"; each needs a column of its own\n" +
                 versuchehilfe, 2}));

// Tables as spreadsheets write them.
INSTANTIATE_TEST_SUITE_P(Tabellenkalkulation, Tabellen, ::testing::Values(
    Tabellenfall{"LeereSpaltenAmEnde", {}, "k1;k2;;\r\n12;30;;\r\n",
                 "k1,k2,,," + berechnet + "\n12,30,,,0.9972992136727044,\"99.73 %\",\"0.27 %\",0,0.0027007863272956456,"
                 "0.9972992136727042\n", "", 0},
    Tabellenfall{"DezimalkommaMitSemikolon", {}, "k1;k2;t1;t2\n120;35;60,0;10\n",
                 kopfmitzeiten + "\n120,35,60,10,0.9978065176894075,\"99.78 %\",\"0.22 %\",0,0.0021934823105925197,\n", "", 0},
    Tabellenfall{"DezimalkommaMitTab", {}, "k1\tk2\tt1\tt2\n120\t35\t6e1\t1,0e1\n",
                 kopfmitzeiten + "\n120,35,60,10,0.9978065176894075,\"99.78 %\",\"0.22 %\",0,0.0021934823105925197,\n", "", 0},
    Tabellenfall{"DezimalkommaMitKommaMehrdeutig", {}, "k1,k2,t1,t2\n120,35,\"60,0\",10\n", kopfmitzeiten + "\n",
                 "2: t1 must be a positive number: \"60,0\" (a decimal comma is read only where the table's delimiter is "
                 "\";\" or a tab)\n", 1},
    Tabellenfall{"RauteImFeld", {}, "probe,k1,k2\nA#3,1,2\n", "probe,k1,k2," + berechnet + "\n",
                 "2: \"#\" inside a field: put the field in double quotes, or a blank before a comment\n", 1}));

// Every order of k1, k2, t1, t2, with a column carried through before, between or
// after them: the same values as in the plain order, and the passthrough in its place.
TEST(Tabelle, JedeOrdnungDerSpalten)
{
    const std::vector<std::string> namen{"k1", "k2", "t1", "t2"};
    const std::vector<std::vector<std::string>> werte{{"120", "35", "60", "10"}, {"0", "7", "1e-3", "2"}};
    const Lauf grund = lauf({"-t"}, "k1,k2,t1,t2\n120,35,60,10\n0,7,1e-3,2\n");
    ASSERT_EQ(grund.code, 0) << grund.fehler;
    const auto erwartet = csvlesen(grund.aus);
    // next_permutation returns false after the last order, so the list has to start sorted for the
    // loop to visit all 24.
    std::vector<int> ordnung{0, 1, 2, 3};
    int faelle = 0;
    do {
        for (std::size_t stelle = 0; stelle <= 4; ++stelle) {
            std::vector<std::string> kopfzeile;
            std::vector<std::vector<std::string>> zeilen(werte.size());
            // Runs to 4 inclusive, one past the last of the four columns, so that the extra column
            // can also come at the very end.
            for (std::size_t i = 0; i <= 4; ++i) {
                if (i == stelle) {
                    kopfzeile.emplace_back("Probe");
                    for (std::size_t r = 0; r < werte.size(); ++r) {
                        zeilen[r].push_back("P" + std::to_string(r));
                    }
                }
                if (i < 4) {
                    kopfzeile.push_back(namen[static_cast<std::size_t>(ordnung[i])]);
                    for (std::size_t r = 0; r < werte.size(); ++r) {
                        zeilen[r].push_back(werte[r][static_cast<std::size_t>(ordnung[i])]);
                    }
                }
            }
            auto verbunden = [](const std::vector<std::string>& teile) {
                std::string t;
                for (const std::string& teil : teile) {
                    // The comma depends on whether the line is still empty, which is right as long
                    // as the first field is not empty; the names and values here all have text.
                    t += (t.empty() ? "" : ",") + teil;
                }
                return t + "\n";
            };
            std::string eingabe = verbunden(kopfzeile);
            for (const auto& z : zeilen) {
                eingabe += verbunden(z);
            }
            const Lauf l = lauf({"-t"}, eingabe);
            // The ASSERT prints the input, which is needed to see which order and which place of
            // the extra column failed.
            ASSERT_EQ(l.code, 0) << eingabe << l.fehler;
            const auto aus = csvlesen(l.aus);
            ASSERT_EQ(aus.size(), erwartet.size()) << eingabe;
            for (std::size_t r = 0; r < aus.size(); ++r) {
                ASSERT_EQ(aus[r].size(), erwartet[r].size() + 1) << eingabe;
                EXPECT_EQ(aus[r][stelle].text, r == 0 ? "Probe" : "P" + std::to_string(r - 1)) << eingabe;
                for (std::size_t s = 0; s < 4; ++s) {  // the input's columns, in their place
                    // Columns from the extra one onwards move one to the right. With stelle = 2,
                    // column 1 stays at 1 and column 2 is found at 3.
                    const std::size_t hier = s < stelle ? s : s + 1;
                    // ordnung[s] says which of k1, k2, t1, t2 stands at place s, so it leads back
                    // to the same column in the plain run. Comparing with that run rather than
                    // with the input leaves the program free to write 1e-3 in its own way.
                    EXPECT_EQ(aus[r][hier].text, erwartet[r][static_cast<std::size_t>(ordnung[s])].text) << eingabe;
                }
                for (std::size_t s = 4; s < erwartet[r].size(); ++s) {  // the computed ones, after them
                    EXPECT_EQ(aus[r][s + 1].text, erwartet[r][s].text) << eingabe;
                }
            }
            ++faelle;
        }
    } while (std::next_permutation(ordnung.begin(), ordnung.end()));
    // 24 orders times 5 places for the extra column; the count shows that the loops left none out.
    EXPECT_EQ(faelle, 120);
}

TEST(Tabelle, DurchgereichteSpaltenInJson)
{
    // The header says K1, and the name is matched without regard to case, but the JSON member is
    // k1. Carried columns stay text and the counts become numbers. The quoted "a;b" must not be
    // split at the semicolon that delimits this table.
    const Lauf l = lauf({"-t", "--json"}, "ort;K1;k2;notiz\nHalle 3;12;30;\"a;b\"\n");
    ASSERT_EQ(l.code, 0) << l.fehler;
    const auto z = zeilen(l.aus);
    ASSERT_EQ(z.size(), 1U);
    const auto o = jsonlesen(z[0]);
    EXPECT_EQ(o.at("ort").art, Jsonwert::Art::text);
    EXPECT_EQ(o.at("ort").text, "Halle 3");
    EXPECT_EQ(o.at("notiz").text, "a;b");
    EXPECT_EQ(o.at("k1").text, "12");
    EXPECT_EQ(o.at("k1").art, Jsonwert::Art::zahl);
    EXPECT_EQ(o.count("K1"), 0U);
}

// JSON must be UTF-8: a byte outside a valid sequence becomes U+FFFD, valid ones stay.
// Excel's columns without a name are carried through, keyed by their number.
TEST(Tabelle, JsonIstUtf8UndLeereNamenHabenNummern)
{
    // 0xFC is a ü in Latin-1 and no valid UTF-8. In the second row the three bytes of the euro
    // sign are valid and stay, while ED A0 80 would encode a surrogate, which UTF-8 forbids, so
    // its three bytes become three U+FFFD.
    const Lauf l = lauf({"-t", "--json"}, "name;k1;k2;;\nM\xfcnchen;12;30;;x\n\xe2\x82\xac\xed\xa0\x80;1;2;;\n");
    ASSERT_EQ(l.code, 0) << l.fehler;
    const auto z = zeilen(l.aus);
    ASSERT_EQ(z.size(), 2U);
    const auto erste = jsonlesen(z[0]);
    EXPECT_EQ(erste.at("name").text, "M\xEF\xBF\xBDnchen");
    // The number counts the columns from 1: after name, k1 and k2 the two without a name are 4 and
    // 5. They need different keys, or one would overwrite the other in the object.
    EXPECT_EQ(erste.at("4").text, "");
    EXPECT_EQ(erste.at("5").text, "x");
    EXPECT_EQ(jsonlesen(z[1]).at("name").text, "\xe2\x82\xac\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // no surrogates
}

// A file's name with a line break stays on its message's one line.
TEST(Tabelle, DateinameMitZeilenumbruch)
{
    // The line break is shown as the four characters \x0a. Written raw, it would split the message
    // and make its second half look like a message of its own.
    const Lauf fehlt = lauf({"--tabelle", "/nonexistent/a\nb.csv"});
    EXPECT_EQ(fehlt.fehler, "plenvokat-rechnen: /nonexistent/a\\x0ab.csv: No such file or directory\n");
    EXPECT_EQ(fehlt.code, 1);
    // mkdtemp replaces the six X in place, so the string must be writable and end in them.
    // Afterwards the file is removed before the directory, because rmdir takes an empty directory
    // alone.
    std::string ordner = "/tmp/plenvokat-rechner-XXXXXX";
    ASSERT_NE(::mkdtemp(ordner.data()), nullptr);
    const std::string datei = ordner + "/x\ny.csv";
    {
        // The inner block closes the stream, so the rows are on disk before the program opens the
        // file.
        std::ofstream aus(datei);
        aus << "k1,k2\n1,x\n";
    }
    const Lauf l = lauf({"--tabelle", datei});
    ::unlink(datei.c_str());
    ::rmdir(ordner.c_str());
    EXPECT_EQ(l.fehler, "plenvokat-rechnen: " + ordner + "/x\\x0ay.csv:2: k2 is not a whole number: \"x\"\n");
    EXPECT_EQ(l.code, 1);
}

// A header of 10,000 columns, as other CSV readers take it.
TEST(Tabelle, KopfMitZehntausendSpalten)
{
    std::string eingabe = "k1,k2";
    std::string zeile = "12,30";
    // Starts at 3 because k1 and k2 are the first two columns. The output row has the 10000
    // columns and six computed ones, 10006 fields; index 9999 is the last of the input and index
    // 10000 the first computed value.
    for (int i = 3; i <= 10000; ++i) {
        eingabe += ",Spalte " + std::to_string(i);
        zeile += "," + std::to_string(i);
    }
    eingabe += "\n" + zeile + "\n" + zeile + "\n";
    const Lauf l = lauf({"-t", "-j", "2"}, eingabe);
    ASSERT_EQ(l.code, 0) << l.fehler;
    const auto z = csvlesen(l.aus);
    ASSERT_EQ(z.size(), 3U);
    for (const auto& felder : z) {
        EXPECT_EQ(felder.size(), 10006U);
    }
    EXPECT_EQ(z[0][9999].text, "Spalte 10000");
    EXPECT_EQ(z[2][9999].text, "10000");
    EXPECT_EQ(z[2][10000].text, "0.9972992136727044");
}

// A header fault stops the reading at once: however many rows follow and however many
// threads wait for them, none is computed or written.
TEST(Tabelle, KopffehlerHaeltAlles)
{
    // "NA,5" is no row of numbers, so it is taken as a header, and it names neither k1 nor k2.
    std::string eingabe = "NA,5\n";
    for (int i = 0; i < 100000; ++i) {
        eingabe += "7,9\n";
    }
    const Lauf l = lauf({"-t", "-j", "4"}, eingabe);
    EXPECT_EQ(l.code, 2);
    EXPECT_EQ(l.aus, "");
    // The reason and the pointer to --help, once, however many threads were at work.
    EXPECT_EQ(zeilen(l.fehler).size(), 2U) << l.fehler;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The peak memory of a table, in KiB.
long hoechstspeicher(const std::vector<std::string>& argumente)
{
    const Tempdatei aus;
    const int a = ::open(aus.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // Standard input is empty because the table comes from a file named in the arguments. Output
    // and messages go to aus, so the check below can show what went wrong.
    const int nichts = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = starten(argumente, nichts, a, a, {"LC_ALL=C"});
    ::close(a);
    ::close(nichts);
    int status = 0;
    rusage verbrauch{};
    // wait4 returns the resource use of this one child, which getrusage would mix with that of
    // earlier ones. A signal may interrupt the wait, and then it is repeated. ru_maxrss is in KiB
    // on Linux.
    while (::wait4(pid, &status, 0, &verbrauch) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << aus.inhalt();
    return verbrauch.ru_maxrss;
}

// Many threads do not make the rows held grow with the input: a table five times as
// long takes about the same memory (the rows held were a few blocks per thread).
TEST(Tabelle, SpeicherWaechstNichtMitDenZeilen)
{
    std::string kurz = "k1,k2\n";
    for (int i = 0; i < 200000; ++i) {
        kurz += std::to_string(i % 50) + "," + std::to_string(i % 70) + "\n";
    }
    std::string lang = kurz;
    for (int i = 0; i < 4; ++i) {
        // substr(6) leaves out "k1,k2\n", which is six bytes, so the header does not turn up again
        // among the rows. Four more copies make 5 * 200000 = 10^6 rows.
        lang += kurz.substr(6);
    }
    const Tempdatei kurzdatei(kurz);
    const Tempdatei langdatei(lang);
    const long vorher = hoechstspeicher({"-t", kurzdatei.pfad(), "-j", "256"});
    const long nachher = hoechstspeicher({"-t", langdatei.pfad(), "-j", "256"});
    // The peak varies from run to run, so the longer table is granted 50 MiB more before it counts
    // as growth.
    EXPECT_LT(nachher, vorher + 50 * 1024) << "KiB for 2*10^5 rows: " << vorher << ", for 10^6: " << nachher;
}
#endif

// --- The progress bar ------------------------------------------------------------------

// Rows that take about two seconds on one thread.
std::string langsameTabelle()
{
    std::string eingabe;
    for (int i = 0; i < 16; ++i) {
        eingabe += "0,10000000\n";
    }
    return eingabe;
}

TEST(Fortschritt, AufDemTerminalUndWiederWeg)
{
    int master = -1;
    int slave = -1;
    // A pair of connected pseudo-terminals: the program gets slave as its standard error and takes
    // it for a real terminal, and the test reads from master what would appear on the screen.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const Tempdatei ein(langsameTabelle());
    const Tempdatei aus;
    const int e = ::open(ein.pfad().c_str(), O_RDONLY | O_CLOEXEC);
    const int a = ::open(aus.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = starten({"--tabelle", "-j", "1"}, e, a, slave, {"LC_ALL=C"});
    ::close(e);
    ::close(a);
    ::close(slave);
    std::string terminal;
    // Reading comes before waiting for the program: a terminal that nobody empties fills up and
    // would block its writer. The loop ends because the test has closed its own copy of slave, so
    // the program's exit closes the last one.
    for (;;) {
        char puffer[512];
        const ssize_t n = ::read(master, puffer, sizeof puffer);
        if (n <= 0) {
            break;  // EIO once the program has closed the terminal
        }
        terminal.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    const int code = warten(pid);
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(csvlesen(aus.inhalt()).size(), 17U);
    // The bar appears after one second. A machine that is done sooner has nothing to show, and the
    // limit of 1.3 s leaves some room for starting and ending the program. The checks of status
    // and rows above apply in either case.
    if (sekunden < 1.3) {
        GTEST_SKIP() << "finished in " << sekunden << " s, before a bar is due";
    }
    EXPECT_NE(terminal.find("rows/s"), std::string::npos) << terminal;
    // A share and a time left can be given because the input is a regular file, whose size is
    // known beforehand.
    EXPECT_NE(terminal.find("left"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find('%'), std::string::npos) << terminal;
    // It ends by wiping its line: nothing of it stays.
    ASSERT_GE(terminal.size(), 4U);
    EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\033[K");
}

TEST(Fortschritt, NichtsOhneTerminal)
{
    // The same slow table with standard error away from a terminal: although the bar would be due,
    // not a byte of it may end up in a file of messages.
    const Lauf l = lauf({"--tabelle", "-j", "1"}, langsameTabelle());
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(l.fehler, "");
    EXPECT_EQ(csvlesen(l.aus).size(), 17U);
}

// Reads what arrives on fd into text, until bis(text) holds or the deadline passes.
// EIO from a terminal whose other side closed, or EOF, ends it too.
template <class Bedingung>
bool lesenbis(int fd, std::string& text, std::chrono::seconds frist, Bedingung bis)
{
    const auto ende = std::chrono::steady_clock::now() + frist;
    // The condition is tested before the first read, so text from an earlier call counts. Callers
    // that want all there is pass a condition that stays false, and then the result is false at
    // the end of the input as well as at the deadline.
    while (!bis(text)) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now());
        if (rest.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        // poll gives 0 when the time is up and -1 when a signal interrupts it. Both go back to the
        // top, where the time left is worked out anew and the deadline decides.
        if (::poll(&p, 1, static_cast<int>(rest.count())) <= 0) {
            continue;
        }
        char puffer[4096];
        const ssize_t n = ::read(fd, puffer, sizeof puffer);
        // The other side has closed. Nothing more can come, so the answer is whatever the text
        // read so far gives.
        if (n <= 0) {
            return bis(text);
        }
        text.append(puffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Ctrl-C while a table goes to a pipe: the bar wiped, the output whole rows, ended by SIGINT.
TEST(Unterbrechung, AnEinerZeilengrenzeMit130)
{
    // Two channels are needed: the bar goes to the terminal and the rows go to the pipe, so each
    // can be examined without the other.
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int rohr[2];
    ASSERT_EQ(::pipe2(rohr, O_CLOEXEC), 0);
    std::string eingabe;
    // 200 rows, against 16 that take about two seconds, so the program is still at work when the
    // signal comes.
    for (int i = 0; i < 200; ++i) {
        eingabe += "0,10000000\n";
    }
    const Tempdatei ein(eingabe);
    const int e = ::open(ein.pfad().c_str(), O_RDONLY | O_CLOEXEC);
    const pid_t pid = starten({"--tabelle", "-j", "1"}, e, rohr[1], slave, {"LC_ALL=C"});
    ::close(e);
    ::close(slave);
    ::close(rohr[1]);
    std::string terminal;
    std::string aus;
    // A bar that counts a row, so that some output is due however slow the machine.
    const bool balken = lesenbis(master, terminal, std::chrono::seconds(60), [](const std::string& t) {
        // The count is followed by " rows" and two blanks, the speed by " rows/s", so this finds
        // the count. In "50 rows  5 rows/s" the digits before the match are "50". A lone "0" does
        // not count, and the search goes on. Starting at 1 keeps stelle - 1 from running below 0.
        for (std::size_t stelle = t.find(" rows  ", 1); stelle != std::string::npos; stelle = t.find(" rows  ", stelle + 1)) {
            const std::size_t anfang = t.find_last_not_of("0123456789", stelle - 1) + 1;
            if (anfang < stelle && !(stelle - anfang == 1 && t[anfang] == '0')) {
                return true;
            }
        }
        return false;
    });
    ::kill(pid, SIGINT);
    // The pipe is read to its end before the program is waited for; otherwise it could block on a
    // full pipe and not finish.
    lesenbis(rohr[0], aus, std::chrono::seconds(120), [](const std::string&) { return false; });  // to its end
    lesenbis(master, terminal, std::chrono::seconds(5), [](const std::string&) { return false; });
    ::close(rohr[0]);
    ::close(master);
    // By the signal itself, not exit(130), so that a shell's loop stops too.
    const int status = beendigung(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "waitpid's status " << status;
    // Asserted after the descriptors are closed and the program is reaped, so a failure here
    // leaves no process behind.
    ASSERT_TRUE(balken) << "no progress bar within 60 s: " << terminal;
    ASSERT_FALSE(aus.empty());
    EXPECT_EQ(aus.back(), '\n');
    const auto z = csvlesen(aus);  // throws on a row cut short
    // A complete run would give the header and 200 rows, 201 in all. Fewer shows that the signal
    // really cut it short.
    EXPECT_LT(z.size(), 201U);
    for (const auto& zeile : z) {
        EXPECT_EQ(zeile.size(), 8U);
    }
    ASSERT_GE(terminal.size(), 4U);
    EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\033[K") << terminal;
}

// Rows typed at the terminal come one by one: no bar between them, however slow.
TEST(Fortschritt, KeinerBeiGetipptenZeilen)
{
    // Two terminals, so that the echo of the typed rows, which comes back on tastatur, does not
    // mix with what the program writes to its standard error. That must stay empty.
    int tastatur = -1;
    int eingabe = -1;
    ASSERT_EQ(::openpty(&tastatur, &eingabe, nullptr, nullptr, nullptr), 0);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const Tempdatei aus;
    const int a = ::open(aus.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const pid_t pid = starten({"--tabelle", "-j", "1"}, eingabe, a, slave, {"LC_ALL=C"});
    ::close(eingabe);
    ::close(a);
    ::close(slave);
    ASSERT_EQ(::write(tastatur, "1,2\n", 4), 4);
    std::string terminal;
    // Nothing is typed for two seconds, twice the time after which a bar would appear, so a bar
    // between typed rows would have to show itself here.
    lesenbis(master, terminal, std::chrono::seconds(2), [](const std::string&) { return false; });
    // A terminal takes Ctrl-D as the end of the input at the beginning of a line, so the row
    // before it has to be finished with its line end.
    ASSERT_EQ(::write(tastatur, "3,4\n\x04", 5), 5);  // Ctrl-D: the end of the input
    EXPECT_EQ(warten(pid), 0);
    lesenbis(master, terminal, std::chrono::seconds(1), [](const std::string&) { return false; });
    ::close(master);
    ::close(tastatur);
    EXPECT_EQ(terminal, "");
    EXPECT_EQ(csvlesen(aus.inhalt()).size(), 3U);
}

// A row typed at the terminal is answered before the input ends.
TEST(Tabelle, GetippteZeileSofortBeantwortet)
{
    int tastatur = -1;
    int eingabe = -1;
    ASSERT_EQ(::openpty(&tastatur, &eingabe, nullptr, nullptr, nullptr), 0);
    std::array<int, 2> rohr{};
    ASSERT_EQ(::pipe2(rohr.data(), O_CLOEXEC), 0);
    const Tempdatei fehler;
    const int f = ::open(fehler.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const pid_t pid = starten({"--tabelle", "-j", "2"}, eingabe, rohr[1], f, {"LC_ALL=C"});
    ::close(eingabe);
    ::close(rohr[1]);
    ::close(f);
    ASSERT_EQ(::write(tastatur, "1,2\n", 4), 4);
    std::string aus;
    // The line break before "1,2," ties the match to the start of a row below the header. The end
    // of the input has not been sent yet, so a program that waits for a full block of rows would
    // leave this to run into its 20 seconds.
    const bool beantwortet = lesenbis(rohr[0], aus, std::chrono::seconds(20),
                                      [](const std::string& t) { return t.find("\n1,2,") != std::string::npos; });
    ASSERT_EQ(::write(tastatur, "\x04", 1), 1);  // Ctrl-D: the end of the input
    EXPECT_EQ(warten(pid), 0) << fehler.inhalt();
    ::close(rohr[0]);
    ::close(tastatur);
    EXPECT_TRUE(beantwortet) << "before the end of the input: " << aus;
}

// Rows and bar on one terminal: each row begins on a line of its own, the bar wiped.
TEST(Fortschritt, WegVorZeilenAufDemselbenTerminal)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::string eingabe;
    for (int i = 0; i < 40; ++i) {  // some 100 ms each: the bar is due
        eingabe += "0,10000000\n";
    }
    const Tempdatei ein(eingabe);
    const int e = ::open(ein.pfad().c_str(), O_RDONLY | O_CLOEXEC);
    // Output and messages go to the same terminal, so rows and bar meet there and the order of
    // their bytes can be examined.
    const pid_t pid = starten({"--tabelle", "-j", "1"}, e, slave, slave, {"LC_ALL=C"});
    ::close(e);
    ::close(slave);
    std::string terminal;
    lesenbis(master, terminal, std::chrono::seconds(300), [](const std::string&) { return false; });
    ::close(master);
    EXPECT_EQ(warten(pid), 0);
    std::size_t zeilenzahl = 0;
    bool balken = false;
    // Steps through the output rows. The comma after the second count belongs to the pattern
    // because the computed columns follow it.
    for (std::size_t p = terminal.find("0,10000000,"); p != std::string::npos; p = terminal.find("0,10000000,", p + 1)) {
        ++zeilenzahl;
        // The terminal sends a line end as CR LF, so the byte before a row that starts a line is
        // still '\n'. After a bar it must be the wiping sequence "\r\033[K", four bytes long,
        // directly before the row. Anything else means that a row was written into the bar.
        const bool neuezeile = p == 0 || terminal[p - 1] == '\n';
        const bool gewischt = p >= 4 && terminal.compare(p - 4, 4, "\r\033[K") == 0;
        balken = balken || gewischt;
        EXPECT_TRUE(neuezeile || gewischt) << terminal.substr(p < 60 ? 0 : p - 60, 80);
    }
    EXPECT_EQ(zeilenzahl, 40U);
    // Without one row behind a wiped bar the loop above would prove nothing about the two sharing
    // a terminal.
    EXPECT_TRUE(balken) << "no row came after the bar: " << terminal;
}

}  // namespace
}  // namespace plenvokat::pruefung
