// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zahlentext takes its digits by integer arithmetic where it can. Compared here with
// its rules done as written (gegenprobe.h): the whole decimal expansion (up to 767
// digits), rounded to 17 digits, then to the digits asked for, for every count of
// digits and many values of every kind, ties and near-ties included.
#include "bits.h"
#include "gegenprobe.h"
#include "gleitkomma.h"
#include "zahlentext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace plenvokat {
namespace {

class Ziffernvergleich : public ::testing::Test {
protected:
    // Every count of digits from 1 to 16 (16 counts as 15).
    static void vergleichen(double v, Trenner trenner = {})
    {
        if (v == 0.0) {
            EXPECT_EQ(zahlentext(v, 5, trenner), "0");
            return;
        }
        const gegenprobe::Entwicklung z = gegenprobe::siebzehnstellen(v);
        for (int p = 1; p <= 16; ++p) {
            const std::string erwartet = gegenprobe::vergleichstext(z, p, trenner.dezimal);
            const std::string text = zahlentext(v, p, trenner);
            if (text != erwartet) {
                ADD_FAILURE() << "value " << bitsvon(v) << " (" << z.ziffern << "e"
                              << z.exponent << "), " << p << " digits: " << text << ", expected " << erwartet;
                return;
            }
        }
    }
};

TEST_F(Ziffernvergleich, ZufaelligeBitmusterAllerGroessen)
{
    std::mt19937_64 zufall(1);
    for (int i = 0; i < 8000; ++i) {
        const auto v = ausbits(zufall() & 0x7FFF'FFFF'FFFF'FFFFULL);
        if (std::isfinite(v)) {
            vergleichen(v);
        }
    }
}

// The exact expansion's longest and shortest ends: subnormals, the extremes, and odd
// mantissas at every binary exponent, whose expansions are as long as they get.
TEST_F(Ziffernvergleich, AusentwicklungAnDenRaendern)
{
    for (const double v : {5e-324, 1.5e-323, 2.225073858507201e-308, 2.2250738585072014e-308,
                           1.7976931348623157e308, 1e-300, 1e300}) {
        vergleichen(v);
    }
    for (int e = -1074; e <= 971; e += 7) {
        vergleichen(std::ldexp(9007199254740991.0, e));
        vergleichen(std::ldexp(1.0, e));
    }
}

// Where the fast way works, and just beyond: from 1e-18 to 1e18.
TEST_F(Ziffernvergleich, ZufaelligeWerteImSchnellenBereich)
{
    std::mt19937_64 zufall(2);
    std::uniform_real_distribution<double> exponent(-18.0, 18.0);
    std::uniform_real_distribution<double> anteil(0.0, 1.0);
    constexpr Trenner komma{',', '.'};
    for (int i = 0; i < 12000; ++i) {
        vergleichen(std::pow(10.0, exponent(zufall)), komma);
        vergleichen(anteil(zufall), komma);
        vergleichen(100.0 * anteil(zufall), komma);
    }
}

// Decimal numbers of few digits and their neighbours: ties at every position, and
// the values one unit of the 17th digit below a tie that the rounding rule singles out.
TEST_F(Ziffernvergleich, DezimaleNachbarn)
{
    std::mt19937_64 zufall(3);
    std::uniform_int_distribution<std::int64_t> mantisse(1, 99'999'999);
    std::uniform_int_distribution<int> stellen(-25, 20);
    for (int i = 0; i < 4000; ++i) {
        const std::string text = std::to_string(mantisse(zufall)) + "5e" + std::to_string(stellen(zufall));
        double v = 0.0;
        gleitkommalesen(text.data(), text.data() + text.size(), v);
        double unten = v;
        double oben = v;
        for (int k = 0; k < 3; ++k) {
            vergleichen(unten);
            vergleichen(oben);
            unten = std::nextafter(unten, 0.0);
            oben = std::nextafter(oben, std::numeric_limits<double>::infinity());
        }
    }
}

TEST_F(Ziffernvergleich, BesondereWerte)
{
    std::vector<double> werte{0.5, 0.25, 0.125, 0.0625, 0.9375, 0.75, 1.0, 2.0, 10.0, 100.0, 12.5, 62.5,
                              62.49999999999999, 99.99999999999999, 0.9999999999999999, 0.99999999999994,
                              0.99999999999999, 1e-11, 1e-13, 1e-15, 1e-16, 1e-17, 9.999999999999999e15,
                              1e16, 1e17, 1e22, 1e23, 123456789012345678.0, 0.1, 0.2, 0.3, 1.0 / 3.0,
                              0.0004999999999999716, 0.000000009999999974752426, 4999999999.999716,
                              99999.99974752426, 0.049999999999999996, 0.8949432373046876,
                              0.9999999999999997, 3.944304526105059e-31, 1.0000000000014049,
                              0.500000000000702, 5.530763756141525e-22, 4.666318092516103e-302,
                              std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon()};
    for (std::uint64_t k = 1; k <= 1'000'000; k *= 7) {
        werte.push_back(static_cast<double>(k) * 1e-11);  // the rounded percentages of ausgabestring
    }
    for (int e = -20; e <= 20; ++e) {
        const double zehn = std::pow(10.0, e);
        werte.push_back(zehn);
        werte.push_back(std::nextafter(zehn, 0.0));
        werte.push_back(std::nextafter(zehn, 1e300));
    }
    for (const double v : werte) {
        vergleichen(v);
    }
}

}  // namespace
}  // namespace plenvokat
