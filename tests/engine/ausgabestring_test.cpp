// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ausgabestring.h"
#include "fehler.h"
#include "rechenzustand.h"
#include "zahlentext.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace plenvokat {
namespace {

// Checks the percentage texts for a probability and for its complement against fixed tables. One
// table feeds probabilities straight in, the other feeds counts that rechnen first turns into a
// sum, so the second covers the way from input to text. Expected texts are written with a decimal
// comma, and mitpunkt derives the variant with a point from them, which works because the texts
// carry no thousands separators. The single cases at the end cover a blank as thousands separator
// and the errors for NaN and for an unreadable number.
std::string mitpunkt(std::string text)
{
    for (char& c : text) {
        c = c == ',' ? '.' : c;
    }
    return text;
}

struct Prozentfall {
    double x;
    const char* p;  // with ',' as decimal separator
    const char* e;
};

// googletest prints a failing row through this operator, which argument-dependent lookup finds in
// the namespace of the type. At the stream's default six digits, 0.99999999 appears as 1, so rows
// close to 1 are told apart by their index.
std::ostream& operator<<(std::ostream& os, const Prozentfall& f)
{
    return os << f.x;
}

// The decimal separator comes first, then the thousands separator.
constexpr Trenner komma{',', '.'};
constexpr Trenner punkt{'.', ','};

class Prozentpaare : public ::testing::TestWithParam<Prozentfall> {};

TEST_P(Prozentpaare, WahrscheinlichkeitUndIrrtumMitBeidenTrennern)
{
    const Prozentfall& f = GetParam();
    Prozentpuffer a{};
    Prozentpuffer b{};
    const std::string p = ausgabestring(f.x, komma);
    EXPECT_EQ(p, f.p);
    // The complement is formed from the finished text, not from x: 0.125 shows as 13 and therefore
    // gives 87, although 100 - 12.5 would be 87.5.
    EXPECT_EQ(irrtumsstring(p, komma), f.e);
    // One call yields both texts and must agree with the two separate steps above.
    const auto beide = prozenttexte(f.x, komma, a, b);
    EXPECT_EQ(beide.wahrscheinlichkeit, f.p);
    EXPECT_EQ(beide.irrtum, f.e);

    const std::string mitpunktp = ausgabestring(f.x, punkt);
    EXPECT_EQ(mitpunktp, mitpunkt(f.p));
    EXPECT_EQ(irrtumsstring(mitpunktp, punkt), mitpunkt(f.e));
    const auto mitpunkten = prozenttexte(f.x, punkt, a, b);
    EXPECT_EQ(mitpunkten.wahrscheinlichkeit, mitpunkt(f.p));
    EXPECT_EQ(mitpunkten.irrtum, mitpunkt(f.e));
}

// The digits shown grow with the leading nines of x. 0.625 has none and gets two digits, 63;
// 0.9375 has one and gets three, 93,8; 0.9995 has three and gets five, of which the final zero is
// dropped, leaving 99,95.
INSTANTIATE_TEST_SUITE_P(Tabelle, Prozentpaare, ::testing::Values(
    Prozentfall{0.5, "  50 %", "  50 %"},
    Prozentfall{0.123456, "  12 %", "  88 %"},
    Prozentfall{0.05, "    5 %", "  95 %"},
    Prozentfall{0.95, "  95 %", "    5 %"},
    Prozentfall{0.9995, "  99,95 %", "    0,05 %"},  // complement 0.0004999999999999716 rounds to 0,05
    Prozentfall{0.99999999, "  99,999999 %", "    1E-6 %"},
    Prozentfall{0.99999999999994, "  99,99999999999 %", "    1E-11 %"},
    Prozentfall{0.99999999998994982, "  99,999999999 %", "    1E-9 %"},  // 13 digits: 99,99999999899
    Prozentfall{0.99999999999999, "100 %", "    0 %"},  // eleven nines round up to 100
    Prozentfall{0.9999999999999999, "100 %", "    0 %"},  // rounds to 1 at 14 digits
    Prozentfall{1.0000000000000075, "100 %", "    0 %"},
    Prozentfall{1.0, "100 %", "    0 %"},
    Prozentfall{0.00001, "    0,001 %", "  99,999 %"},
    Prozentfall{0.0000003, "    0,00003 %", "  99,99997 %"},
    Prozentfall{0.00000005, "    5E-6 %", "  99,999995 %"},
    Prozentfall{0.0000000000001, "    1E-11 %", "  99,99999999999 %"},
    Prozentfall{0.000000000000001, "    0 %", "100 %"},  // below half of 1e-11 %
    Prozentfall{5e-14, "    0 %", "100 %"},  // x * 1e13 is exactly 0.5: the half goes to the even 0
    Prozentfall{2.5e-13, "    2E-11 %", "  99,99999999998 %"},  // 2.5 goes to the even 2
    Prozentfall{0.0, "    0 %", "100 %"},
    Prozentfall{-0.0, "    0 %", "100 %"},
    Prozentfall{0.125, "  13 %", "  87 %"},  // 12.5 exactly: the tie goes up
    Prozentfall{0.625, "  63 %", "  37 %"},  // just below 62.5 rounds up as well
    Prozentfall{0.0625, "    6,3 %", "  93,7 %"},
    Prozentfall{0.9375, "  93,8 %", "    6,2 %"}));

struct Zaehlfall {
    std::int32_t k1, k2;
    const char* p;
    const char* e;
};

std::ostream& operator<<(std::ostream& os, const Zaehlfall& f)
{
    return os << f.k1 << ", " << f.k2;
}

class VonZaehlwertenZuTexten : public ::testing::TestWithParam<Zaehlfall> {};

TEST_P(VonZaehlwertenZuTexten, TexteAusDerSumme)
{
    const Zaehlfall& f = GetParam();
    Rechenzustand z;
    z.k1 = f.k1;
    z.k2 = f.k2;
    // Runs without a hook and leaves the probability in z.summe.
    rechnen(z, nullptr);
    const std::string p = ausgabestring(z.summe, komma);
    EXPECT_EQ(p, f.p);
    EXPECT_EQ(irrtumsstring(p, komma), f.e);
}

// The rows with k1 = 0 fit 1 - 2^-(k2+1): k2 = 2 gives 0.875, shown as 88, and k2 = 10 gives
// 0.99951171875, shown as 99,951.
INSTANTIATE_TEST_SUITE_P(Tabelle, VonZaehlwertenZuTexten, ::testing::Values(
    Zaehlfall{0, 0, "  50 %", "  50 %"},
    Zaehlfall{0, 1, "  75 %", "  25 %"},
    Zaehlfall{2, 0, "  13 %", "  87 %"},
    Zaehlfall{0, 2, "  88 %", "  12 %"},
    Zaehlfall{1, 3, "  81 %", "  19 %"},
    Zaehlfall{0, 10, "  99,951 %", "    0,049 %"},
    Zaehlfall{0, 20, "  99,999952 %", "    0,000048 %"},
    Zaehlfall{0, 30, "  99,999999953 %", "    4,7E-8 %"},
    Zaehlfall{0, 40, "  99,99999999995 %", "    5E-11 %"},
    Zaehlfall{100, 0, "    0 %", "100 %"},
    Zaehlfall{0, 2000, "100 %", "    0 %"}),
    [](const auto& info) {
        // Test names must be unique and may not contain a minus sign, so each pair can stand only
        // once in the table and counts must not be negative.
        return "k1_" + std::to_string(info.param.k1) + "_k2_" + std::to_string(info.param.k2);
    });

class Sonderfaelle : public ::testing::Test {};

// French, Swedish, Russian locales group digits with a (no-break) blank.
TEST_F(Sonderfaelle, BlankAlsTausenderLiestDieAusrichtungNichtAlsTrenner)
{
    constexpr Trenner t{',', ' '};
    // The four values cover each width of the padding: two blanks before 50 and 99,95, none before
    // 100, four before 0.
    EXPECT_EQ(irrtumsstring(ausgabestring(0.5, t), t), "  50 %");
    EXPECT_EQ(irrtumsstring(ausgabestring(0.9995, t), t), "    0,05 %");
    EXPECT_EQ(irrtumsstring(ausgabestring(1.0, t), t), "    0 %");
    EXPECT_EQ(irrtumsstring(ausgabestring(0.0, t), t), "100 %");
}

TEST_F(Sonderfaelle, NaNIstEinRechenfehler)
{
    try {
        // NaN makes every ordered comparison false, so range checks such as x >= 1 do not catch
        // it.
        ausgabestring(std::numeric_limits<double>::quiet_NaN(), punkt);
        FAIL() << "no error for NaN";
    } catch (const Rechenfehler& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    Prozentpuffer a{};
    Prozentpuffer b{};
    EXPECT_THROW(prozenttexte(std::numeric_limits<double>::quiet_NaN(), punkt, a, b), Rechenfehler);
}

TEST_F(Sonderfaelle, IrrtumOhneZahlMeldetDenFehlerVonZahlenwert)
{
    try {
        // With komma the point is the thousands separator, so 99.95 is refused as a number. The
        // message quotes it without the leading blanks and the percent sign.
        irrtumsstring("  99.95 %", komma);
        FAIL() << "no error";
    } catch (const Umwandlungsfehler& e) {
        EXPECT_STREQ(e.what(), "\"99.95\" is an invalid float");
    }
}

}  // namespace
}  // namespace plenvokat
