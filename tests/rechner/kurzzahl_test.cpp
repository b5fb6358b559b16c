// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurzzahl against std::to_chars, which it must match character for character.
// PLENVOKAT_VERGLEICHE sets how many doubles are drawn (10^6 by default).
#include "kurzzahl.h"
#include "../vergleichsanzahl.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace plenvokat::rechner {
namespace {

std::string geschrieben(double v)
{
    std::array<char, kurzzahlplatz> puffer{};
    return {puffer.data(), kurzzahl(puffer.data(), v)};
}

std::string erwartet(double v)
{
    std::array<char, 64> puffer{};
    return {puffer.data(), std::to_chars(puffer.data(), puffer.data() + puffer.size(), v).ptr};
}

TEST(Kurzzahl, BekannteWerte)
{
    EXPECT_EQ(geschrieben(0.1), "0.1");
    EXPECT_EQ(geschrieben(1e-05), "1e-05");
    EXPECT_EQ(geschrieben(0.001), "0.001");  // fixed and scientific equally long: fixed
    EXPECT_EQ(geschrieben(0.0001), "1e-04");
    EXPECT_EQ(geschrieben(60.0), "60");
    EXPECT_EQ(geschrieben(3e5), "3e+05");
    EXPECT_EQ(geschrieben(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(geschrieben(1.0000000000000075), "1.0000000000000075");
    EXPECT_EQ(geschrieben(-2.220446049250313e-16), "-2.220446049250313e-16");
    EXPECT_EQ(geschrieben(0.9374999999999998), "0.9374999999999998");
    EXPECT_EQ(geschrieben(123456789012345.0), "123456789012345");
    // outside the fast range, from std::to_chars
    EXPECT_EQ(geschrieben(0.0), "0");
    EXPECT_EQ(geschrieben(-0.0), "-0");
    EXPECT_EQ(geschrieben(3.944304526105059e-31), "3.944304526105059e-31");
    EXPECT_EQ(geschrieben(std::numeric_limits<double>::infinity()), "inf");
}

// Probabilities, any bits, every size around the fast range, short decimals (whose
// shortest text is short), powers of two (whose lower neighbour is nearer) beside
// their neighbours, and whole numbers.
TEST(Kurzzahl, WieToChars)
{
    std::mt19937_64 zufall(20261221);
    auto zahl = [&zufall](int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); };
    const std::uint64_t anzahl = vergleichsanzahl();
    int abweichungen = 0;
    for (std::uint64_t i = 0; i < anzahl; ++i) {
        double v = 0.0;
        switch (i % 6) {
        case 0:
            v = std::uniform_real_distribution<double>(0.0, 1.0)(zufall);
            break;
        case 1:
            v = std::bit_cast<double>(zufall());
            break;
        case 2:
            v = std::pow(10.0, std::uniform_real_distribution<double>(-13.0, 16.0)(zufall));
            break;
        case 3: {
            const std::string text = std::to_string(zahl(0, 999'999)) + "e" + std::to_string(zahl(-18, 12));
            std::from_chars(text.data(), text.data() + text.size(), v);
            break;
        }
        case 4:
            v = std::ldexp(1.0, zahl(-45, 50));
            v = zahl(0, 2) == 0 ? v : std::nextafter(v, zahl(0, 1) == 0 ? 0.0 : 1e300);
            break;
        default:
            v = static_cast<double>(zufall() >> zahl(11, 63));
            break;
        }
        if (zahl(0, 3) == 0) {
            v = -v;
        }
        const std::string soll = erwartet(v);
        const std::string ist = geschrieben(v);
        if (ist != soll && ++abweichungen <= 10) {
            ADD_FAILURE() << std::hexfloat << v << ": expected \"" << soll << "\", got \"" << ist << "\"";
        }
    }
    EXPECT_EQ(abweichungen, 0) << "of " << anzahl;
}

}  // namespace
}  // namespace plenvokat::rechner
