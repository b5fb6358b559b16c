// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes std::to_chars and std::from_chars results for doubles the command line meets
// and for random bit patterns, one line each. Built natively (libstdc++) and with
// emscripten (web/libcxx_ersatz.h), both outputs must be the same.
//   ersatz_vergleich [COUNT]

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {

std::uint64_t zustand = 0x9E3779B97F4A7C15ULL;

std::uint64_t zufall()  // xorshift64*, the same sequence everywhere
{
    zustand ^= zustand >> 12;
    zustand ^= zustand << 25;
    zustand ^= zustand >> 27;
    return zustand * 0x2545F4914F6CDD1DULL;
}

void schreiben(double v)
{
    std::array<char, 64> text{};
    const auto [ende, fehler] = std::to_chars(text.data(), text.data() + text.size(), v);
    std::printf("%.*s\n", static_cast<int>(ende - text.data()), text.data());
    if (fehler != std::errc()) {
        std::printf("error %d\n", static_cast<int>(fehler));
    }
}

// The text read, the error by name (errno values differ between C libraries), how
// much was read, and the value as its shortest text.
void lesen(const char* t)
{
    double wert = -1.0;
    const auto [ende, fehler] = std::from_chars(t, t + std::strlen(t), wert);
    const char* art = fehler == std::errc() ? "ok"
                      : fehler == std::errc::invalid_argument ? "invalid"
                      : fehler == std::errc::result_out_of_range ? "range" : "other";
    std::printf("'%s' %s %d ", t, art, static_cast<int>(ende - t));
    schreiben(wert);
}

}  // namespace

int main(int argc, char** argv)
{
    const long anzahl = argc > 1 ? std::atol(argv[1]) : 50000;
    for (const double v : {0.0, -0.0, 1.0, 0.5, 0.1, 100.0, 1e21, 1e22, 123456789012345680.0, 0.0001, 0.00012,
                           1e-7, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.9972992136727042,
                           0.9995117187500001, 4.3e-19, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        schreiben(v);
    }
    for (int e = -1074; e <= 1023; ++e) {
        schreiben(std::ldexp(1.0, e));  // beside a power of two the texts are the hardest
    }
    for (long i = 0; i < anzahl; ++i) {
        std::uint64_t bits = zufall();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        schreiben(v);
        schreiben(static_cast<double>(bits >> 11) / 9007199254740992.0);  // a probability
        schreiben(static_cast<double>(bits % 100000) / 1000.0);           // a measurement time
    }
    for (const char* t : {"1e-400", "4e-320", "1e400", "0x10", "-0x10", " 5", "+5", "-5", "inf", "-infinity", "nan",
                          "1.", ".5", ".", "-", "", "1e", "1e+5", "1E5", "-0", "0.000e-999", "00012.50",
                          "2.2250738585072011e-308", "1e-320", "0.1e-323", "123abc", "9007199254740993",
                          "1.7976931348623158e308", "1.7976931348623159e308"}) {
        lesen(t);
    }
    return 0;
}
