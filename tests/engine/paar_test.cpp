// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The count fields' rule and the result of a pair, as the window, the command line and
// the page share them.

#include "fehler.h"
#include "paar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace plenvokat {
namespace {

// Pins the exact values and texts that uebernehmen, ueberlang, zeitgrund, reihenergebnis,
// zeitenergebnis and paartexte hand back. The count tests pass an in/out value and check both the
// returned text and what the value holds afterwards. The result test runs the series once, turns
// its final state into a Paarergebnis and that into texts, then alters the same state to look like
// a stopped run.
struct Feldfall {
    const char* text;
    std::int32_t vorher;
    const char* gezeigt;
    std::int32_t nachher;
};

class Uebernehmen : public ::testing::TestWithParam<Feldfall> {};

TEST_P(Uebernehmen, WertUndGezeigterText)
{
    // The value goes in by reference, so a local copy is needed: the table entry itself is const.
    // The limit holds for a remembered value too: an empty field with 10000001 behind it shows and
    // stores 10000000.
    const Feldfall& f = GetParam();
    std::int32_t eingabe = f.vorher;
    EXPECT_EQ(uebernehmen(f.text, eingabe), f.gezeigt);
    EXPECT_EQ(eingabe, f.nachher);
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Uebernehmen, ::testing::Values(
    Feldfall{"", 7, "7", 7},                    // empty: the remembered value
    Feldfall{"", hoechstanzahl + 1, "10000000", hoechstanzahl},
    Feldfall{" 42", 7, "42", 42},
    Feldfall{"$1F", 0, "31", 31},
    Feldfall{"99999999", 0, "10000000", hoechstanzahl},  // at most hoechstanzahl
    Feldfall{"-5", 0, "-5", -5}));

TEST(Uebernehmen, FehlerLaesstDenWert)
{
    // The value must not be written before the whole text has been read: \"12a\" starts with
    // usable digits, yet 7 has to survive the exception.
    std::int32_t eingabe = 7;
    try {
        uebernehmen("12a", eingabe);
        FAIL() << "no error";
    } catch (const Umwandlungsfehler& f) {
        EXPECT_STREQ(f.what(), "\"12a\" is an invalid integer");
    }
    EXPECT_EQ(eingabe, 7);
}

TEST(Uebernehmen, UeberlangAbZehnBytes)
{
    EXPECT_FALSE(ueberlang("123456789"));
    EXPECT_TRUE(ueberlang("1234567890"));
    EXPECT_TRUE(ueberlang("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"));  // five characters, ten bytes
}

TEST(Zeitgrund, LeerNichtPositivOderGut)
{
    // The value alone does not decide the reason. Both \"0\" and \"1e-400\" arrive as 0.0, but
    // only the second has a digit other than zero before its exponent, so it counts as too small
    // and the first as not positive. The last argument is the text that gets quoted, here with the
    // line break written as \x0A.
    EXPECT_EQ(zeitgrund("t1", "", std::nullopt, ""), "t1 is empty");
    EXPECT_EQ(zeitgrund("t2", "0", 0.0, "0"), "t2 must be a positive number: \"0\"");
    EXPECT_EQ(zeitgrund("t2", "0,000e-5", 0.0, "0,000e-5"), "t2 must be a positive number: \"0,000e-5\"");
    EXPECT_EQ(zeitgrund("t2", "-5", -5.0, "-5"), "t2 must be a positive number: \"-5\"");
    EXPECT_EQ(zeitgrund("t1", "inf", std::numeric_limits<double>::infinity(), "inf"),
              "t1 must be a positive number: \"inf\"");
    EXPECT_EQ(zeitgrund("t1", "x\n", std::nullopt, "x\\x0A"), "t1 must be a positive number: \"x\\x0A\"");
    // The largest double is what zahlenwert returns for an overflowing text, so here it means too
    // large. Infinity gets the other reason.
    EXPECT_EQ(zeitgrund("t1", "1e400", std::numeric_limits<double>::max(), "1e400"),
              "t1 is too large to compute with: \"1e400\"");
    EXPECT_EQ(zeitgrund("t2", "1e-400", 0.0, "1e-400"), "t2 is too small to compute with: \"1e-400\"");
    EXPECT_EQ(zeitgrund("t1", "0,5", 0.5, "0,5"), std::nullopt);
    EXPECT_EQ(zeitgrund("t1", "5e-324", 5e-324, "5e-324"), std::nullopt);
}

TEST(Paarergebnis, ReiheOderZeitenform)
{
    Rechenzustand z;
    z.k1 = 0;
    z.k2 = 10;
    rechnen(z);
    const Paarergebnis reihe = reihenergebnis(z);
    EXPECT_FALSE(reihe.vorzeitig);
    EXPECT_EQ(reihe.wahrscheinlichkeit, z.summe);
    // With counts 0 and 10 the sum is close to 1 - 2^-11 = 0.99951, hence 99,951 % and 0,049 % for
    // the rest.
    const Paartexte t = paartexte(reihe, {',', '.'});
    EXPECT_EQ(t.wahrscheinlichkeit, "  99,951 %");
    EXPECT_EQ(t.irrtum, "    0,049 %");

    const Paarergebnis zeiten = zeitenergebnis(0.9375);
    EXPECT_FALSE(zeiten.vorzeitig);
    EXPECT_EQ(paartexte(zeiten, {}).wahrscheinlichkeit, "  93.8 %");

    // Only n changes and the sum from the finished run stays, so the empty texts below must come
    // from n alone.
    z.n = reihengrenze + 1;  // a run that stopped at the bound
    const Paarergebnis abbruch = reihenergebnis(z);
    EXPECT_TRUE(abbruch.vorzeitig);
    const Paartexte leer = paartexte(abbruch, {});
    EXPECT_TRUE(leer.wahrscheinlichkeit.empty() && leer.irrtum.empty());
}

}  // namespace
}  // namespace plenvokat
