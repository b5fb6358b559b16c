// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zahlentext takes its digits by integer arithmetic where it can. Compared here with
// its rules done as written: the whole decimal expansion (up to 767 digits), rounded
// to 17 digits, then to the digits asked for, for every count of digits and many values
// of every kind, ties and near-ties included.
#include "zahlentext.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace plenvokat {
namespace {

struct Ziffern {
    std::string d;  // significant digits, as step 2 leaves them
    int e = 0;      // decimal exponent of the first one
};

// Step 2 of zahlentext, literally.
Ziffern schrittzwei(double v)
{
    std::array<char, 800> puffer{};
    const auto r = std::to_chars(puffer.data(), puffer.data() + puffer.size(), v, std::chars_format::scientific, 780);
    const std::string text(puffer.data(), r.ptr);
    const std::size_t e = text.find('e');
    std::string alle = text.substr(0, 1) + text.substr(2, e - 2);
    Ziffern z;
    z.e = std::stoi(text.substr(e + 1));
    while (alle.size() > 1 && alle.back() == '0') {
        alle.pop_back();
    }
    if (alle.size() <= 17) {
        z.d = alle;
        return z;
    }
    z.d = alle.substr(0, 17);
    const char naechste = alle[17];
    const bool rest = alle.find_first_not_of('0', 18) != std::string::npos;
    const bool ungerade = (z.d[16] - '0') % 2 == 1;
    if (naechste > '5' || (naechste == '5' && (rest || ungerade))) {
        while (!z.d.empty() && z.d.back() == '9') {
            z.d.pop_back();  // the carry passes: D ends at the digit that takes it
        }
        if (z.d.empty()) {
            z.d = "1";
            ++z.e;
        } else {
            ++z.d.back();
        }
    }
    return z;
}

// Steps 3 to 5.
std::string schrittedreibisfuenf(Ziffern z, int p, char dezimal)
{
    p = std::min(p, 15);
    const int n = static_cast<int>(z.d.size());
    if (n > p) {
        auto d = [&z](int i) { return z.d[static_cast<std::size_t>(i - 1)]; };
        bool auf = d(p + 1) >= '5';
        if (!auf && d(p + 1) == '4' && n >= p + 4) {
            bool neunen = true;
            for (int i = p + 2; i <= n - 2; ++i) {
                neunen = neunen && d(i) == '9';
            }
            auf = neunen && d(n - 1) >= '8';
        }
        z.d.resize(static_cast<std::size_t>(p));
        if (auf) {
            int i = p - 1;
            while (i >= 0 && z.d[static_cast<std::size_t>(i)] == '9') {
                z.d[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                z.d = "1" + std::string(static_cast<std::size_t>(p - 1), '0');
                ++z.e;
            } else {
                ++z.d[static_cast<std::size_t>(i)];
            }
        }
    }
    std::string m = z.d;
    m.resize(static_cast<std::size_t>(p), '0');
    std::string text;
    if (z.e >= -5 && z.e < p) {
        if (z.e >= 0) {
            text = m.substr(0, static_cast<std::size_t>(z.e) + 1) + dezimal + m.substr(static_cast<std::size_t>(z.e) + 1);
        } else {
            text = std::string("0") + dezimal + std::string(static_cast<std::size_t>(-z.e - 1), '0') + m;
        }
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == dezimal) {
            text.pop_back();
        }
        return text;
    }
    std::string rest = m.substr(1);
    while (!rest.empty() && rest.back() == '0') {
        rest.pop_back();
    }
    text = m.substr(0, 1);
    if (!rest.empty()) {
        text += dezimal + rest;
    }
    return text + "E" + (z.e < 0 ? "-" : "") + std::to_string(std::abs(z.e));
}

class Ziffernvergleich : public ::testing::Test {
protected:
    void TearDown() override { trennersetzen(dezimalvorgabe, tausendervorgabe); }

    // Every count of digits from 1 to 16 (16 counts as 15).
    static void vergleichen(double v)
    {
        if (v == 0.0) {
            EXPECT_EQ(zahlentext(v, 5), "0");
            return;
        }
        const Ziffern z = schrittzwei(v);
        for (int p = 1; p <= 16; ++p) {
            const std::string erwartet = schrittedreibisfuenf(z, p, dezimaltrenner());
            const std::string text = zahlentext(v, p);
            if (text != erwartet) {
                ADD_FAILURE() << "value " << std::bit_cast<std::uint64_t>(v) << " (" << z.d << "e" << z.e
                              << "), " << p << " digits: " << text << ", expected " << erwartet;
                return;
            }
        }
    }
};

TEST_F(Ziffernvergleich, ZufaelligeBitmusterAllerGroessen)
{
    std::mt19937_64 zufall(1);
    for (int i = 0; i < 8000; ++i) {
        const double v = std::bit_cast<double>(zufall() & 0x7FFF'FFFF'FFFF'FFFFULL);
        if (std::isfinite(v)) {
            vergleichen(v);
        }
    }
}

// Where the fast way works, and just beyond: from 1e-18 to 1e18.
TEST_F(Ziffernvergleich, ZufaelligeWerteImSchnellenBereich)
{
    std::mt19937_64 zufall(2);
    std::uniform_real_distribution<double> exponent(-18.0, 18.0);
    std::uniform_real_distribution<double> anteil(0.0, 1.0);
    trennersetzen(',', '.');
    for (int i = 0; i < 12000; ++i) {
        vergleichen(std::pow(10.0, exponent(zufall)));
        vergleichen(anteil(zufall));
        vergleichen(100.0 * anteil(zufall));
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
        std::from_chars(text.data(), text.data() + text.size(), v);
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
