// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rows of plenvokat-rechnen: fields, counts, times, header and width.
#include "zeile.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace plenvokat::rechner {
namespace {

struct Teilung {
    std::string zeile;
    std::vector<std::string> felder;  // at most the first four
    std::size_t anzahl;
};

std::ostream& operator<<(std::ostream& os, const Teilung& t)
{
    return os << '"' << t.zeile << '"';
}

class Felder : public ::testing::TestWithParam<Teilung> {};

TEST_P(Felder, TeiltAnKommaSemikolonTabUndBlank)
{
    const Teilung& t = GetParam();
    std::array<std::string_view, 4> felder{};
    ASSERT_EQ(felderteilen(t.zeile, felder), t.anzahl);
    for (std::size_t i = 0; i < t.felder.size(); ++i) {
        EXPECT_EQ(felder[i], t.felder[i]) << "field " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Felder, ::testing::Values(
    Teilung{"5,10", {"5", "10"}, 2},
    Teilung{"5, 10", {"5", "10"}, 2},
    Teilung{" 5 ;10 ", {"5", "10"}, 2},
    Teilung{"5\t10", {"5", "10"}, 2},
    Teilung{"5   10  60 10", {"5", "10", "60", "10"}, 4},
    Teilung{"5,,10", {"5", "", "10"}, 3},
    Teilung{"5,10,", {"5", "10", ""}, 3},
    Teilung{",5", {"", "5"}, 2},
    Teilung{"\"5\",\"10\"", {"5", "10"}, 2},
    Teilung{"\"5,10", {"\"5", "10"}, 2},
    Teilung{"1,2,3,4,5,6", {"1", "2", "3", "4"}, 6},
    Teilung{"", {}, 0},
    Teilung{" \t ", {}, 0}));

struct Zaehlfall {
    std::string text;
    std::int32_t wert;     // when grund is empty
    std::string grund;
};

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
        ASSERT_TRUE(wert.has_value()) << grund;
        EXPECT_EQ(*wert, f.wert);
    } else {
        EXPECT_FALSE(wert.has_value());
        EXPECT_EQ(grund, f.grund);
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Zaehlwerte, ::testing::Values(
    Zaehlfall{"0", 0, ""},
    Zaehlfall{"12", 12, ""},
    Zaehlfall{"+12", 12, ""},
    Zaehlfall{"007", 7, ""},
    Zaehlfall{"12.0", 12, ""},
    Zaehlfall{"12.", 12, ""},
    Zaehlfall{"-0", 0, ""},
    Zaehlfall{"10000000", 10'000'000, ""},
    Zaehlfall{"12.5", 0, "k1 is not a whole number: 12.5"},
    Zaehlfall{"1e3", 0, "k1 is not a whole number: 1e3"},
    Zaehlfall{"abc", 0, "k1 is not a whole number: abc"},
    Zaehlfall{"-", 0, "k1 is not a whole number: -"},
    Zaehlfall{".", 0, "k1 is not a whole number: ."},
    Zaehlfall{"1 2", 0, "k1 is not a whole number: 1 2"},
    Zaehlfall{"-3", 0, "k1 is a negative count: -3"},
    Zaehlfall{"-3.5", 0, "k1 is not a whole number: -3.5"},
    Zaehlfall{"10000001", 0, "k1 is a count above 10000000: 10000001"},
    Zaehlfall{"99999999999999999999999", 0, "k1 is a count above 10000000: 99999999999999999999999"},
    Zaehlfall{"", 0, "k1 is empty"},
    Zaehlfall{"1\x1b[2J", 0, "k1 is not a whole number: 1\\x1b[2J"},
    Zaehlfall{std::string(50, '7') + "x", 0, "k1 is not a whole number: " + std::string(40, '7') + "..."}));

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
        EXPECT_EQ(*wert, f.wert);
    } else {
        EXPECT_FALSE(wert.has_value());
        EXPECT_EQ(grund, f.grund);
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Zeitwerte, ::testing::Values(
    Zeitfall{"60", 60.0, ""},
    Zeitfall{"0.5", 0.5, ""},
    Zeitfall{"+2.5", 2.5, ""},
    Zeitfall{"1e3", 1000.0, ""},
    Zeitfall{".25", 0.25, ""},
    Zeitfall{"0", 0.0, "t2 must be a positive number: 0"},
    Zeitfall{"-5", 0.0, "t2 must be a positive number: -5"},
    Zeitfall{"+-5", 0.0, "t2 must be a positive number: +-5"},
    Zeitfall{"1,5", 0.0, "t2 must be a positive number: 1,5"},
    Zeitfall{"inf", 0.0, "t2 must be a positive number: inf"},
    Zeitfall{"nan", 0.0, "t2 must be a positive number: nan"},
    Zeitfall{"1e400", 0.0, "t2 must be a positive number: 1e400"},
    Zeitfall{"1e-400", 0.0, "t2 must be a positive number: 1e-400"},
    Zeitfall{"10 min", 0.0, "t2 must be a positive number: 10 min"},
    Zeitfall{"", 0.0, "t2 is empty"}));

struct Reihe {
    std::string zeile;
    Zeilenart art;
    std::string grund;
};

// Rows of one table, read in order, with what each gives.
void tabellepruefen(Tabellenleser& leser, const std::vector<Reihe>& reihen)
{
    for (std::size_t i = 0; i < reihen.size(); ++i) {
        Zeile z;
        std::string grund;
        EXPECT_EQ(leser.lies(reihen[i].zeile, z, grund), reihen[i].art) << "row " << i + 1 << ": " << reihen[i].zeile;
        EXPECT_EQ(grund, reihen[i].grund) << "row " << i + 1;
    }
}

TEST(Tabellenleser, KopfNurAlsErsteZeile)
{
    Tabellenleser leser;
    tabellepruefen(leser, {
        {"# measured 2026-12-20", Zeilenart::leer, ""},
        {"", Zeilenart::leer, ""},
        {"k1,k2", Zeilenart::kopf, ""},
        {"5,10 # after the change", Zeilenart::daten, ""},
        {"k1,k2", Zeilenart::fehler, "k1 is not a whole number: k1"},
    });
    EXPECT_EQ(leser.breite(), 2);
    EXPECT_FALSE(leser.mitzeitspalten());
}

TEST(Tabellenleser, ErsteZeileMitZahlIstKeinKopf)
{
    Tabellenleser leser;
    Zeile z;
    std::string grund;
    ASSERT_EQ(leser.lies("-3,4,60,10", z, grund), Zeilenart::fehler);
    EXPECT_EQ(grund, "k1 is a negative count: -3");
    ASSERT_EQ(leser.lies("3,4,60,10", z, grund), Zeilenart::daten);
    EXPECT_EQ(z.k1, 3);
    EXPECT_EQ(z.k2, 4);
    ASSERT_TRUE(z.zeiten.has_value());
    EXPECT_EQ(z.zeiten->t1, 60.0);
    EXPECT_EQ(z.zeiten->t2, 10.0);
    EXPECT_TRUE(leser.mitzeitspalten());
}

TEST(Tabellenleser, DieErsteBreiteGiltFuerAlle)
{
    Tabellenleser leser;
    tabellepruefen(leser, {
        {"1,2,3", Zeilenart::fehler, "3 columns, expected 2 or 4"},
        {"1", Zeilenart::fehler, "1 column, expected 2 or 4"},
        {"1,2,60,10", Zeilenart::daten, ""},
        {"1,2", Zeilenart::fehler, "2 columns, expected 4 like the rows before"},
        {"1,2,0,10", Zeilenart::fehler, "t1 must be a positive number: 0"},
        {"1,2,5,x", Zeilenart::fehler, "t2 must be a positive number: x"},
        {"1,2.5,5,5", Zeilenart::fehler, "k2 is not a whole number: 2.5"},
    });
}

TEST(Tabellenleser, KopfMitFalscherBreite)
{
    Tabellenleser leser;
    tabellepruefen(leser, {
        {"k1,k2,note", Zeilenart::fehler, "header: 3 columns, expected 2 or 4"},
        {"1,2", Zeilenart::daten, ""},
    });
}

// "k1,k2" after the first row takes a short way; at its edges it must read as any row.
TEST(Tabellenleser, ZweiZahlenMitKommaAnDenGrenzen)
{
    struct Fall {
        std::string zeile;
        Zeilenart art;
        std::int32_t k1, k2;
        std::string grund;
    };
    const std::vector<Fall> faelle = {
        {"10000000,0", Zeilenart::daten, 10'000'000, 0, ""},
        {"0,10000000", Zeilenart::daten, 0, 10'000'000, ""},
        {"00000007,12", Zeilenart::daten, 7, 12, ""},
        {"10000001,0", Zeilenart::fehler, 0, 0, "k1 is a count above 10000000: 10000001"},
        {"0,99999999", Zeilenart::fehler, 0, 0, "k2 is a count above 10000000: 99999999"},
        {"000000001,2", Zeilenart::daten, 1, 2, ""},  // nine digits, the general way
        {"1,", Zeilenart::fehler, 0, 0, "k2 is empty"},
        {",1", Zeilenart::fehler, 0, 0, "k1 is empty"},
        {"1,2,", Zeilenart::fehler, 0, 0, "3 columns, expected 2 or 4"},
        {"1;2", Zeilenart::daten, 1, 2, ""},
    };
    for (const std::optional<Zeiten>& zeiten : {std::optional<Zeiten>{}, std::optional<Zeiten>{Zeiten{60.0, 10.0}}}) {
        Tabellenleser leser(zeiten);
        Zeile z;
        std::string grund;
        ASSERT_EQ(leser.lies("5,6", z, grund), Zeilenart::daten);
        for (const Fall& f : faelle) {
            grund.clear();
            z = Zeile{};
            ASSERT_EQ(leser.lies(f.zeile, z, grund), f.art) << f.zeile;
            EXPECT_EQ(grund, f.grund) << f.zeile;
            if (f.art == Zeilenart::daten) {
                EXPECT_EQ(z.k1, f.k1) << f.zeile;
                EXPECT_EQ(z.k2, f.k2) << f.zeile;
                EXPECT_EQ(z.zeiten.has_value(), zeiten.has_value()) << f.zeile;
            }
        }
    }
}

TEST(Tabellenleser, ZeitvorgabeGiltFuerJedeZeile)
{
    Tabellenleser leser(Zeiten{60.0, 10.0});
    EXPECT_TRUE(leser.mitzeitspalten());
    Zeile z;
    std::string grund;
    ASSERT_EQ(leser.lies("k1 k2", z, grund), Zeilenart::kopf);
    ASSERT_EQ(leser.lies("120 35", z, grund), Zeilenart::daten);
    ASSERT_TRUE(z.zeiten.has_value());
    EXPECT_EQ(z.zeiten->t1, 60.0);
    EXPECT_EQ(z.zeiten->t2, 10.0);
    ASSERT_EQ(leser.lies("120,35,1,1", z, grund), Zeilenart::fehler);
    EXPECT_EQ(grund, "4 columns, expected 2: the times come from --zeiten");
}

}  // namespace
}  // namespace plenvokat::rechner
