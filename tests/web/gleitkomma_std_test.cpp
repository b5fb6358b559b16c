// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The number-text adapter against libstdc++'s std::to_chars and std::from_chars, which
// the texts were first written by: natively only, as emscripten's libc++ has neither.

#include "gleitkomma.h"
#include "gleitkomma_faelle.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr long zufallsrunden = 50000;  // three doubles each: 150,000 random ones

std::string kurz(double v)
{
    // kurzschreiben() is given no end pointer, so the array must have kurzplatz characters. The
    // returned end bounds the string; no terminator is relied on.
    std::array<char, plenvokat::kurzplatz> text{};
    return {text.data(), plenvokat::kurzschreiben(v, text.data())};
}

std::string kurzstd(double v)
{
    // The longest shortest text of a double has 24 characters, such as -2.2250738585072014e-308,
    // so the error code can be left out.
    std::array<char, 64> text{};
    return {text.data(), std::to_chars(text.data(), text.data() + text.size(), v).ptr};
}

std::string wissenschaftlich(double v, int stellen)
{
    // Enough for the longest request here: sign, digit, point, 780 decimals and an exponent like
    // e-308 make 788 characters.
    std::array<char, 800> text{};
    char* ende = plenvokat::wissenschaftlichschreiben(v, stellen, text.data(), text.data() + text.size());
    return ende == nullptr ? "(too long)" : std::string(text.data(), ende);
}

std::string wissenschaftlichstd(double v, int stellen)
{
    std::array<char, 800> text{};
    return {text.data(), std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific,
                                       stellen).ptr};
}

// What was read, how far, and the error, for both ways, as one comparable line.
std::string gelesen(std::string_view t, bool mitstd)
{
    // std::from_chars leaves the value alone on an error, so the -1.0 shows up in the line and the
    // adapter must leave it alone too.
    double wert = -1.0;
    const auto [ende, fehler] = mitstd ? std::from_chars(t.data(), t.data() + t.size(), wert)
                                       : plenvokat::gleitkommalesen(t.data(), t.data() + t.size(), wert);
    // Comparing bits tells -0.0 from 0.0 and lets equal NaNs match, which == on doubles would not.
    return std::to_string(static_cast<int>(fehler)) + " " + std::to_string(ende - t.data()) + " " +
           std::to_string(std::bit_cast<std::uint64_t>(wert));
}

TEST(Gleitkomma, SchreibtUndLiestWieLibstdcxx)
{
    long faelle = 0;
    int abweichungen = 0;
    auto melden = [&abweichungen](const std::string& was, const std::string& ist, const std::string& soll) {
        // Only the first ten are printed, but counting goes on: 25 differences give ten messages
        // and a final count of 25.
        if (++abweichungen <= 10) {
            ADD_FAILURE() << was << ": adapter \"" << ist << "\", libstdc++ \"" << soll << "\"";
        }
    };
    gleitkommafaelle::doubles(zufallsrunden, [&](double v) {
        ++faelle;
        const std::string text = kurz(v);
        const std::string soll = kurzstd(v);
        if (text != soll) {
            melden("shortest text of " + soll, text, soll);
        }
        // Infinities and NaNs are compared by their shortest text only; the return ends this
        // value, not the whole run.
        if (!std::isfinite(v)) {
            return;
        }
        // Reads libstdc++'s text, not the adapter's, so a writing error cannot distort the reading
        // check.
        const std::string ruecklesen = gelesen(soll, false);
        if (ruecklesen != gelesen(soll, true)) {
            melden("reading " + soll, ruecklesen, gelesen(soll, true));
        }
        // 16 decimals are 17 significant digits, enough to identify every double; 0.1 becomes
        // 1.0000000000000001e-01, a longer text than the shortest.
        const std::string siebzehn = wissenschaftlichstd(v, 16);
        if (gelesen(siebzehn, false) != gelesen(siebzehn, true)) {
            melden("reading " + siebzehn, gelesen(siebzehn, false), gelesen(siebzehn, true));
        }
        for (const int stellen : {0, 1, 16}) {
            if (wissenschaftlich(v, stellen) != wissenschaftlichstd(v, stellen)) {
                melden(std::to_string(stellen) + " digits of " + soll, wissenschaftlich(v, stellen),
                       wissenschaftlichstd(v, stellen));
            }
        }
        // Random doubles come in threes and 16 is no multiple of 3, so the sample takes in all
        // three kinds. 780 decimals go past the last nonzero digit of any double.
        if (faelle % 16 == 0) {
            for (const int stellen : {40, 400, 780}) {
                if (wissenschaftlich(v, stellen) != wissenschaftlichstd(v, stellen)) {
                    melden(std::to_string(stellen) + " digits of " + soll, wissenschaftlich(v, stellen),
                           wissenschaftlichstd(v, stellen));
                }
            }
        }
    });
    // Guards against a loop that hardly ran: 28 fixed values, 2,098 powers of two and 150,000
    // random ones make 152,126.
    EXPECT_GE(faelle, 150000);
    for (const std::string_view t : gleitkommafaelle::texte) {
        EXPECT_EQ(gelesen(t, false), gelesen(t, true)) << "reading \"" << t << "\" (error, length, bits)";
    }
    EXPECT_EQ(abweichungen, 0);
}

TEST(Gleitkomma, ZuKnapperPlatz)
{
    std::array<char, 8> text{};
    // The text needs 12 characters and 8 are given, so nullptr must come back; the next line shows
    // that the same call succeeds with room.
    EXPECT_EQ(plenvokat::wissenschaftlichschreiben(0.1, 6, text.data(), text.data() + text.size()), nullptr);
    EXPECT_EQ(wissenschaftlich(0.1, 6), "1.000000e-01");
}

}  // namespace
