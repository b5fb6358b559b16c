// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's low-level digit arithmetic, for its own .cpp files (and their tests):
// powers of ten, digit pairs, the layout of a double, and the multiplications that
// stand in for logarithms and divisions, each checked at compile time over the range
// it serves.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace plenvokat {

__extension__ using ganz128 = unsigned __int128;

// basis^0 to basis^(anzahl - 1).
template <typename Zahl, std::size_t anzahl>
constexpr std::array<Zahl, anzahl> potenzen(Zahl basis)
{
    std::array<Zahl, anzahl> p{};
    p[0] = 1;
    for (std::size_t k = 1; k != anzahl; ++k) {
        p[k] = p[k - 1] * basis;
    }
    return p;
}

// 10^0 to 10^19: every power of ten a 64-bit integer holds.
inline constexpr auto zehnerpotenzen = potenzen<std::uint64_t, 20>(10);
static_assert(zehnerpotenzen[19] / 10 == zehnerpotenzen[18], "10^19 fits in 64 bits");
static_assert(zehnerpotenzen[19] > std::numeric_limits<std::uint64_t>::max() / 10, "10^20 does not");

// 10^0 to 10^-13 as doubles. 10^k is exact for k <= 22, so each quotient is the double
// nearest 10^-k, as the literal would be.
inline constexpr std::array<double, 14> zehnteile = [] {
    std::array<double, 14> t{};
    for (std::size_t k = 0; k != t.size(); ++k) {
        t[k] = 1.0 / static_cast<double>(zehnerpotenzen[k]);
    }
    return t;
}();
static_assert(zehnteile[1] == 1e-1 && zehnteile[7] == 1e-7 && zehnteile[13] == 1e-13);

// 5^0 to 5^32: the largest power whose product with a 53-bit mantissa fits in 128 bits.
inline constexpr int hoechsterfuenferexponent = 32;
inline constexpr auto fuenferpotenzen = potenzen<ganz128, hoechsterfuenferexponent + 1>(5);

// The digits 00 to 99, two characters each.
inline constexpr std::string_view ziffernpaare =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
static_assert(ziffernpaare.size() == 200);

constexpr bool istziffer(char c)
{
    return c >= '0' && c <= '9';
}

// --- The layout of an IEEE-754 double -----------------------------------------

inline constexpr int mantissenbits = 52;  // stored; a normal value has one more in front
inline constexpr int exponentenbits = 11;
inline constexpr std::uint64_t exponentenfeldvoll = (std::uint64_t{1} << exponentenbits) - 1;  // inf, NaN
inline constexpr int exponentenversatz = 1023;
inline constexpr std::uint64_t mantissenmaske = (std::uint64_t{1} << mantissenbits) - 1;
inline constexpr std::uint64_t fuehrendesbit = std::uint64_t{1} << mantissenbits;
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == mantissenbits + 1);
static_assert(std::numeric_limits<double>::max_exponent == exponentenversatz + 1);

static_assert(fuenferpotenzen[hoechsterfuenferexponent] < ganz128{1} << (128 - mantissenbits - 1),
              "5^32 times a mantissa below 2^53 fits in 128 bits");
static_assert(fuenferpotenzen[hoechsterfuenferexponent] / 5 == fuenferpotenzen[hoechsterfuenferexponent - 1]);

// A normal double v = mantisse * 2^exponent with 2^52 <= mantisse < 2^53.
struct Zerlegung {
    std::uint64_t mantisse = 0;
    int exponent = 0;
    bool normal = false;  // false for zero, subnormals, infinities and NaN
};

constexpr Zerlegung zerlege(double v)
{
    // The builtin behind std::bit_cast, which emscripten's libc++ lacks.
    const auto bits = __builtin_bit_cast(std::uint64_t, v);
    const std::uint64_t feld = (bits >> mantissenbits) & exponentenfeldvoll;
    Zerlegung z;
    z.normal = feld != 0 && feld != exponentenfeldvoll;
    z.mantisse = (bits & mantissenmaske) | fuehrendesbit;
    z.exponent = static_cast<int>(feld) - exponentenversatz - mantissenbits;
    return z;
}
static_assert(zerlege(1.0).mantisse == fuehrendesbit && zerlege(1.0).exponent == -mantissenbits);
static_assert(zerlege(0.75).mantisse == 3 * (fuehrendesbit >> 1) && zerlege(0.75).exponent == -mantissenbits - 1);

// 2^x for a normal double: x from 1 - 1023 to 2046 - 1023.
inline constexpr int kleinsterzweierexponent = 1 - exponentenversatz;
inline constexpr int groessterzweierexponent = static_cast<int>(exponentenfeldvoll) - 1 - exponentenversatz;

// --- floor(log10(2^x)) ------------------------------------------------------------

// 78913 / 2^18 is log10 2 to within 3e-7, close enough while |x| stays small.
constexpr int zehnerlog2(int x)
{
    return (x * 78913) >> 18;  // arithmetic shift: the floor for negative x too
}

namespace pruefung {

// log10 2 to 21 digits. Each x log10 2 checked lies more than 1e-9 from an integer,
// far beyond the error of the literal and of the product (below 1e-12).
constexpr double log10zwei = 0.301029995663981195214;

constexpr bool zehnerlog2stimmt(int von, int bis)
{
    for (int x = von; x <= bis; ++x) {
        const double genau = x * log10zwei;
        auto ganz = static_cast<int>(genau);  // toward zero
        if (static_cast<double>(ganz) > genau) {
            --ganz;
        }
        if (x != 0 && (genau - ganz < 1e-9 || ganz + 1 - genau < 1e-9)) {
            return false;  // too near an integer to decide: not the case here
        }
        if (zehnerlog2(x) != ganz) {
            return false;
        }
    }
    return true;
}

}  // namespace pruefung

static_assert(pruefung::zehnerlog2stimmt(kleinsterzweierexponent, groessterzweierexponent),
              "zehnerlog2 is exact for every binary exponent of a normal double");
static_assert(groessterzweierexponent >= 64, "and for every bit count of a 64-bit integer");

// --- Digits ------------------------------------------------------------------------

// The number of decimal digits of n > 0, without a loop; inline, as fast ways count
// digits for every number they write.
//   ziffernzahl(7) == 1, ziffernzahl(10) == 2, ziffernzahl(18446744073709551615) == 20
constexpr int ziffernzahl(std::uint64_t n)
{
    const int bits = 64 - std::countl_zero(n);
    const int ungefaehr = zehnerlog2(bits);  // n >= 2^(bits-1): at most one too small
    return ungefaehr + (n >= zehnerpotenzen[static_cast<std::size_t>(ungefaehr)] ? 1 : 0);
}

}  // namespace plenvokat
