// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Double-double numbers: hi + lo with |lo| <= ulp(hi) / 2, about 32 digits, from IEEE
// double additions, multiplications and divisions alone. They never call the C library's
// exp or log, so every platform computes the same bits; the statistics target is built
// with -ffp-contract=off, since a fused multiply-add would round differently.
//
// Where the processor has one, a file may define PLENVOKAT_DOPPELT_FMA before including
// this: the exact product's error term then comes from one fused multiply-add, the same
// bits as Dekker's four products. The functions then live in an inline namespace of their
// own, so that no copy built for that processor is linked in place of the plain one.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace plenvokat::statistik::doppelt {
#ifdef PLENVOKAT_DOPPELT_FMA
inline namespace mitfma {
#else
inline namespace ohnefma {
#endif

struct Doppelt {
    double hi = 0.0;
    double lo = 0.0;
};

// a + b exactly (Knuth's two-sum).
constexpr Doppelt summe(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b| (Dekker's fast two-sum).
constexpr Doppelt schnellsumme(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with 26 significant bits each (Veltkamp's split); |a| < 2^996.
constexpr Doppelt teilen(double a)
{
    constexpr double spalter = 134217729.0;  // 2^27 + 1
    const double t = spalter * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly (Dekker's two-product): the four partial products are exact while
// |a b| >= 2^-960 (their lowest bits, at 2^-104 of it, stay above 2^-1074) and |a| and
// |b| < 2^996 (the split); this file's callers never come near the upper limit. In that
// range the fused a b - p is the same exact number.
constexpr Doppelt produkt(double a, double b)
{
    const double p = a * b;
#ifdef PLENVOKAT_DOPPELT_FMA
    if (!std::is_constant_evaluated() && std::fabs(p) >= 0x1p-960) {
        return {p, std::fma(a, b, -p)};
    }
#endif
    const Doppelt x = teilen(a);
    const Doppelt y = teilen(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr Doppelt operator-(Doppelt a) { return {-a.hi, -a.lo}; }

constexpr Doppelt operator+(Doppelt a, Doppelt b)
{
    Doppelt s = summe(a.hi, b.hi);
    const Doppelt t = summe(a.lo, b.lo);
    s = schnellsumme(s.hi, s.lo + t.hi);
    return schnellsumme(s.hi, s.lo + t.lo);
}

constexpr Doppelt operator-(Doppelt a, Doppelt b) { return a + -b; }

constexpr Doppelt operator*(Doppelt a, Doppelt b)
{
    const Doppelt p = produkt(a.hi, b.hi);
    return schnellsumme(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr Doppelt operator*(Doppelt a, double b)
{
    const Doppelt p = produkt(a.hi, b);
    return schnellsumme(p.hi, p.lo + a.lo * b);
}

constexpr Doppelt operator/(Doppelt a, double b)
{
    const double q1 = a.hi / b;
    const Doppelt p = produkt(q1, b);
    const Doppelt s = summe(a.hi, -p.hi);
    const double q2 = (s.hi + ((s.lo - p.lo) + a.lo)) / b;
    return schnellsumme(q1, q2);
}

// Three quotient digits, each from the remainder the previous one left.
constexpr Doppelt operator/(Doppelt a, Doppelt b)
{
    const double q1 = a.hi / b.hi;
    Doppelt r = a - b * q1;
    const double q2 = r.hi / b.hi;
    r = r - b * q2;
    const double q3 = r.hi / b.hi;
    return schnellsumme(q1, q2) + Doppelt{q3, 0.0};
}

constexpr bool operator<(Doppelt a, Doppelt b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// ldexp(x, e) without the call: where 2^e is a normal double, the one multiplication by it
// rounds as ldexp does (not at all, unless the result is subnormal).
inline double mal2hoch(double x, int e)
{
    if (e < -1022 || e > 1023) {
        return std::ldexp(x, e);
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double zweihoch = 0.0;
    std::memcpy(&zweihoch, &bits, sizeof zweihoch);  // emscripten's library has no bit_cast
    return x * zweihoch;
}

// frexp's exponent, read off the bits of a normal x.
inline int exponent(double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto feld = static_cast<int>((bits >> 52) & 0x7ff);
    if (feld == 0 || feld == 0x7ff) {
        int e = 0;
        static_cast<void>(std::frexp(x, &e));
        return e;
    }
    return feld - 1022;
}

// v * 2^e; exact while no part leaves double's normal range.
inline Doppelt skalieren(Doppelt v, int e) { return {mal2hoch(v.hi, e), mal2hoch(v.lo, e)}; }

constexpr Doppelt ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// 1 / (2 i + 1) for the terms of the atanh series.
template <std::size_t glieder>
inline constexpr auto kehrwerte = [] {
    std::array<Doppelt, glieder> k{};
    for (std::size_t i = 0; i < glieder; ++i) {
        k[i] = Doppelt{1.0, 0.0} / static_cast<double>(2 * i + 1);
    }
    return k;
}();

// log(m) = 2 atanh(z) = 2 (z + z^3 / 3 + z^5 / 5 + ...), z = (m - c) / (m + c), plus log(c).
template <std::size_t glieder>
constexpr Doppelt atanhreihe(Doppelt m, Doppelt c)
{
    const Doppelt z = (m - c) / (m + c);
    const Doppelt w = z * z;
    Doppelt s = kehrwerte<glieder>[glieder - 1];
    for (std::size_t i = glieder - 1; i-- > 0;) {
        s = s * w + kehrwerte<glieder>[i];
    }
    return z * s * 2.0;
}

// log(1 + (i + 1/2) / 64) for i < 64; with c = 1, |z| < 1/3 and 34 terms leave < 2^-110.
inline constexpr std::size_t stuetzstellen = 64;
inline constexpr auto stuetzlogarithmen = [] {
    std::array<Doppelt, stuetzstellen> l{};
    for (std::size_t i = 0; i < stuetzstellen; ++i) {
        const double c = 1.0 + (static_cast<double>(i) + 0.5) / static_cast<double>(stuetzstellen);
        l[i] = atanhreihe<34>({c, 0.0}, {1.0, 0.0});
    }
    return l;
}();

// log(v) for v > 0 in steps, for a caller with a latency-bound chain of its own to put
// them beside; log(v) below takes the same steps in one go.
class Logarithmus {
public:
    static constexpr int schritte = 9;

    explicit Logarithmus(Doppelt v) : v_(v) {}

    void weiter()
    {
        if (schritt_ == 0) {
            anfang();
        } else if (schritt_ < 8) {
            horner(schritt_);
        } else {
            schluss();
        }
        ++schritt_;
    }

    // The same steps by name: anfang, horner(1) ... horner(7), schluss.
    void anfang()
    {
        // v = m * 2^e with m in [1, 2); frexp and ldexp are exact. The nearest of the 64
        // points c, so that |z| < 1/257 and 8 terms leave < 2^-110.
        e_ = exponent(v_.hi) - 1;
        const Doppelt m = skalieren(v_, -e_);
        i_ = std::min(static_cast<std::size_t>((m.hi - 1.0) * static_cast<double>(stuetzstellen)), stuetzstellen - 1);
        const Doppelt c{1.0 + (static_cast<double>(i_) + 0.5) / static_cast<double>(stuetzstellen), 0.0};
        z_ = (m - c) / (m + c);
        w_ = z_ * z_;
        s_ = kehrwerte<8>[7];
    }

    void horner(int k) { s_ = s_ * w_ + kehrwerte<8>[static_cast<std::size_t>(7 - k)]; }

    void schluss() { wert_ = ln2 * static_cast<double>(e_) + stuetzlogarithmen[i_] + z_ * s_ * 2.0; }

    Doppelt wert() const { return wert_; }

private:
    Doppelt v_;
    int schritt_ = 0;
    int e_ = 0;
    std::size_t i_ = 0;
    Doppelt z_{}, w_{}, s_{}, wert_{};
};

inline Doppelt log(Doppelt v)
{
    Logarithmus l(v);
    l.anfang();
    for (int k = 1; k < 8; ++k) {
        l.horner(k);
    }
    l.schluss();
    return l.wert();
}

// exp(v) as m * 2^e, m in [1/2, 2]: the exponent apart, so that exp(-10^9) is no 0.
struct Gross {
    Doppelt m;
    std::int64_t e;
};

// exp(v) in steps, as Logarithmus; exp(v) below takes them in one go.
class Exponential {
public:
    static constexpr int schritte = 20;

    explicit Exponential(Doppelt v) : v_(v) {}

    void weiter()
    {
        if (schritt_ == 0) {
            anfang();
        } else if (schritt_ <= 8) {
            taylor(10 - schritt_);
        } else if (schritt_ == 9) {
            mal_s();
        } else {
            verdoppeln();
        }
        ++schritt_;
    }

    // The same steps by name: anfang, taylor(9) ... taylor(2), mal_s, verdoppeln ten times.
    void anfang()
    {
        // v = k ln 2 + r with |r| <= ln 2 / 2 (a little more, from rounding).
        k_ = std::nearbyint(v_.hi / ln2.hi);
        const Doppelt r = v_ - ln2 * k_;
        // expm1(r / 2^10) by Taylor; |r / 2^10| < 3.4e-4, so 9 terms leave < 2^-110.
        constexpr int halbierungen = 10;
        s_ = skalieren(r, -halbierungen);
        t_ = Doppelt{1.0, 0.0};
    }

    void taylor(int i) { t_ = Doppelt{1.0, 0.0} + t_ * s_ / static_cast<double>(i); }

    void mal_s() { t_ = t_ * s_; }

    // expm1(2u) = expm1(u) (expm1(u) + 2)
    void verdoppeln() { t_ = t_ * (t_ + Doppelt{2.0, 0.0}); }

    Gross wert() const { return {t_ + Doppelt{1.0, 0.0}, static_cast<std::int64_t>(k_)}; }

private:
    Doppelt v_;
    int schritt_ = 0;
    double k_ = 0.0;
    Doppelt s_{}, t_{};
};

inline Gross exp(Doppelt v)
{
    Exponential x(v);
    x.anfang();
    for (int i = 9; i >= 2; --i) {
        x.taylor(i);
    }
    x.mal_s();
    for (int i = 0; i < 10; ++i) {
        x.verdoppeln();
    }
    return x.wert();
}

}  // inline namespace
}  // namespace plenvokat::statistik::doppelt
