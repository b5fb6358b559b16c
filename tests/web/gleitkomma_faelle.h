// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The doubles and texts on which the number-text adapter is compared: with libstdc++
// natively, and with itself as WebAssembly.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace gleitkommafaelle {

// The doubles the command line meets, every power of two, and 3 * anzahl random ones:
// bit patterns, probabilities and measurement times. Each goes to schreiben once.
template <typename Schreiben>
void doubles(long anzahl, Schreiben schreiben)
{
    std::uint64_t zustand = 0x9E3779B97F4A7C15ULL;
    auto zufall = [&zustand] {  // xorshift64*, the same sequence everywhere
        zustand ^= zustand >> 12;
        zustand ^= zustand << 25;
        zustand ^= zustand >> 27;
        return zustand * 0x2545F4914F6CDD1DULL;
    };
    for (const double v : {0.0, -0.0, 1.0, 0.5, 0.1, 100.0, 1e21, 1e22, 123456789012345680.0, 0.0001, 0.00012,
                           1e-7, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.9972992136727042,
                           0.9995117187500001, 4.3e-19, 9007199254740993.0, 18446744073709551616.0, 1e23,
                           9.999999999999999e22, 0.3, 2.0 / 3.0, HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")}) {
        schreiben(v);
    }
    for (int e = -1074; e <= 1023; ++e) {
        schreiben(std::ldexp(1.0, e));  // beside a power of two the texts are the hardest
    }
    for (long i = 0; i < anzahl; ++i) {
        const std::uint64_t bits = zufall();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        schreiben(v);
        schreiben(static_cast<double>(bits >> 11) / 9007199254740992.0);  // a probability
        schreiben(static_cast<double>(bits % 100000) / 1000.0);           // a measurement time
    }
}

// Texts that from_chars reads in part, refuses or takes out of range.
inline constexpr std::initializer_list<const char*> texte = {
    "1e-400", "4e-320", "1e400", "-1e400", "0x10", "-0x10", " 5", "+5", "-5", "inf", "-infinity", "INF", "infinit",
    "nan", "-nan", "nan(123)", "nan(", "NaN(x_1)", "1.", ".5", ".", "-", "", "1e", "1e+", "1e+5", "1E5", "1e5x", "-0",
    "-.0e9", "0.000e-999", "0e999999999999", "00012.50", "2.2250738585072011e-308", "1e-320", "0.1e-323",
    "2.4703282292062327e-324", "2.4703282292062328e-324", "123abc", "9007199254740993",
    "9007199254740993000000000000000000000000000001e-40", "1.7976931348623158e308", "1.7976931348623159e308",
    "0.00000000000000000000000000000000000000000000000000000000000000000000000000001"};

}  // namespace gleitkommafaelle
