// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The probability and its complement as the library computed them before its fast path,
// kept unchanged as the slow exact reference: the library must give these bits for every
// input. Its own copy of the double-double arithmetic, so that no change there reaches it.

#include "schwanz_alt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace plenvokat::statistik::alt {

namespace doppelt {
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

// a * b exactly (Dekker's two-product): the four partial products are exact.
constexpr Doppelt produkt(double a, double b)
{
    const double p = a * b;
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

// v * 2^e; exact while no part leaves double's normal range.
inline Doppelt skalieren(Doppelt v, int e) { return {std::ldexp(v.hi, e), std::ldexp(v.lo, e)}; }

constexpr Doppelt ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// log(m) = 2 atanh(z) = 2 (z + z^3 / 3 + z^5 / 5 + ...), z = (m - c) / (m + c), plus log(c).
template <std::size_t glieder>
constexpr Doppelt atanhreihe(Doppelt m, Doppelt c)
{
    constexpr auto kehrwerte = [] {
        std::array<Doppelt, glieder> k{};
        for (std::size_t i = 0; i < glieder; ++i) {
            k[i] = Doppelt{1.0, 0.0} / static_cast<double>(2 * i + 1);
        }
        return k;
    }();
    const Doppelt z = (m - c) / (m + c);
    const Doppelt w = z * z;
    Doppelt s = kehrwerte[glieder - 1];
    for (std::size_t i = glieder - 1; i-- > 0;) {
        s = s * w + kehrwerte[i];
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

// log(v) for v > 0.
inline Doppelt log(Doppelt v)
{
    // Step 1: v = m * 2^e with m in [1, 2); frexp and ldexp are exact.
    int e = 0;
    static_cast<void>(std::frexp(v.hi, &e));
    --e;
    const Doppelt m = skalieren(v, -e);
    // Step 2: the nearest of the 64 points c, so that |z| < 1/257 and 8 terms leave < 2^-110.
    const auto i = std::min(static_cast<std::size_t>((m.hi - 1.0) * static_cast<double>(stuetzstellen)), stuetzstellen - 1);
    const double c = 1.0 + (static_cast<double>(i) + 0.5) / static_cast<double>(stuetzstellen);
    return ln2 * static_cast<double>(e) + stuetzlogarithmen[i] + atanhreihe<8>(m, {c, 0.0});
}

// exp(v) as m * 2^e, m in [1/2, 2]: the exponent apart, so that exp(-10^9) is no 0.
struct Gross {
    Doppelt m;
    std::int64_t e;
};

inline Gross exp(Doppelt v)
{
    // Step 1: v = k ln 2 + r with |r| <= ln 2 / 2 (a little more, from rounding).
    const double k = std::nearbyint(v.hi / ln2.hi);
    const Doppelt r = v - ln2 * k;
    // Step 2: expm1(r / 2^10) by Taylor; |r / 2^10| < 3.4e-4, so 9 terms leave < 2^-110.
    constexpr int halbierungen = 10;
    const Doppelt s = skalieren(r, -halbierungen);
    Doppelt t{1.0, 0.0};
    for (int i = 9; i >= 2; --i) {
        t = Doppelt{1.0, 0.0} + t * s / static_cast<double>(i);
    }
    t = t * s;
    // Step 3: expm1(2u) = expm1(u) (expm1(u) + 2), ten times.
    for (int i = 0; i < halbierungen; ++i) {
        t = t * (t + Doppelt{2.0, 0.0});
    }
    return {t + Doppelt{1.0, 0.0}, static_cast<std::int64_t>(k)};
}

}  // namespace doppelt


namespace {

using doppelt::Doppelt;
using doppelt::Gross;

constexpr Doppelt eins{1.0, 0.0};
constexpr Doppelt halblog2pi{0x1.d67f1c864beb5p-1, -0x1.65b5a1b7ff5dfp-55};  // log(2 pi) / 2

// log(m!) for whole m >= 0.
Doppelt logfakultaet(double m)
{
    constexpr double stirling_ab = 25.0;
    if (m < stirling_ab) {
        Doppelt f = eins;  // 24! < 2^80, so the product is exact
        for (int i = 2; i <= static_cast<int>(m); ++i) {
            f = f * static_cast<double>(i);
        }
        return doppelt::log(f);
    }
    // Stirling's series (m + 1/2) log m - m + log(2 pi) / 2 + sum B_2k / (2k (2k - 1) m^(2k - 1));
    // from m = 25 on, its 14th term is below 1e-33.
    constexpr std::array<std::pair<double, double>, 14> bernoulli{{{1, 12},
                                                                    {-1, 360},
                                                                    {1, 1260},
                                                                    {-1, 1680},
                                                                    {1, 1188},
                                                                    {-691, 360360},
                                                                    {1, 156},
                                                                    {-3617, 122400},
                                                                    {43867, 244188},
                                                                    {-174611, 125400},
                                                                    {77683, 5796},
                                                                    {-236364091, 1506960},
                                                                    {657931, 300},
                                                                    {-3392780147, 93960}}};
    constexpr auto glieder = [&] {
        std::array<Doppelt, bernoulli.size()> g{};
        for (std::size_t i = 0; i < g.size(); ++i) {
            g[i] = Doppelt{bernoulli[i].first, 0.0} / bernoulli[i].second;
        }
        return g;
    }();
    // The first term left out is below 1e-34: with 5 terms from m = 1000 on, with 8 from 100.
    const std::size_t anzahl = m >= 1000.0 ? 5 : m >= 100.0 ? 8 : glieder.size();
    const Doppelt u = eins / m;
    const Doppelt w = u * u;
    Doppelt s = glieder[anzahl - 1];
    for (std::size_t i = anzahl - 1; i-- > 0;) {
        s = s * w + glieder[i];
    }
    return doppelt::log({m, 0.0}) * (m + 0.5) - Doppelt{m, 0.0} + halblog2pi + s * u;
}

// x = t1 / (t1 + t2) and y = t2 / (t1 + t2), from the smaller time over the larger, so that
// swapping the sources swaps x and y bit for bit.
struct Anteile {
    Doppelt x;
    Doppelt y;
};

Anteile anteile(double t1, double t2)
{
    const bool erste = t1 >= t2;
    const double gross = erste ? t1 : t2;
    const double klein = erste ? t2 : t1;
    int e = 0;
    static_cast<void>(std::frexp(gross, &e));
    // Scaled to below 1 first: the split in the division needs |v| < 2^996.
    const Doppelt q = Doppelt{std::ldexp(klein, -e), 0.0} / std::ldexp(gross, -e);
    const Doppelt nenner = eins + q;
    const Doppelt g = eins / nenner;
    const Doppelt k = q / nenner;
    return erste ? Anteile{g, k} : Anteile{k, g};
}

// P(Binomial(n, p) >= c) for whole 1 <= c <= n, q = 1 - p, where the terms fall from the
// first on: C(n, c) p^c q^(n - c) times 1 + r_c + r_c r_(c+1) + ...,
// r_j = (n - j) p / ((j + 1) q).
Gross schwanz(double n, double c, Doppelt p, Doppelt q)
{
    // Step 1: the first term, by its logarithm; its exponent is kept apart from it.
    const Doppelt logerster = logfakultaet(n) - logfakultaet(c) - logfakultaet(n - c) + doppelt::log(p) * c
                              + doppelt::log(q) * (n - c);
    // Step 2: the terms over the first. Each ratio r_j is computed apart from the running
    // product, so that the processor overlaps it with the product's chain; the first ratio
    // is below 1, so neither the ratios nor the terms overflow.
    const Doppelt rho = p / q;
    Doppelt glied = eins;
    Doppelt summe = eins;
    const auto ende = static_cast<std::int64_t>(n);
    auto j = static_cast<std::int64_t>(c);
    while (j < ende) {
        const auto i = static_cast<double>(j);
        glied = glied * (rho * (n - i) / (i + 1.0));
        summe = summe + glied;
        ++j;
        if (glied.hi < summe.hi * 0x1p-22) {
            break;
        }
    }
    // Step 3: below 2^-22 of the sum a term needs only a double's digits, down to 2^-72.
    double g = glied.hi;
    double rest = 0.0;
    const double r = rho.hi;
    const double schluss = summe.hi * 0x1p-72;
    for (; j < ende && g >= schluss; ++j) {
        const auto i = static_cast<double>(j);
        g = g * r * (n - i) / (i + 1.0);
        rest += g;
    }
    summe = summe + Doppelt{rest, 0.0};
    // Step 4: the first term and the sum together.
    const Gross erster = doppelt::exp(logerster);
    return {erster.m * summe, erster.e};
}

// Below 2^-1000 a tail is apart from the subnormals: 1 minus it is 1.
constexpr int normal_ab = -1000;

int exponent(const Gross& g)
{
    int f = 0;
    static_cast<void>(std::frexp(g.m.hi, &f));
    return static_cast<int>(std::max<std::int64_t>(g.e + f, std::numeric_limits<int>::min() / 2));
}

// m * 2^e as a double; in the subnormals rounded once, by the last multiplication.
double alsdouble(const Gross& g)
{
    const int e = exponent(g);
    if (e < normal_ab - 80) {
        return 0.0;
    }
    const int s = static_cast<int>(g.e);
    if (e > normal_ab) {
        return std::ldexp(g.m.hi, s);
    }
    return std::ldexp(g.m.hi, s - normal_ab) * 0x1p-1000;
}

double gegenteil(const Gross& g)
{
    if (exponent(g) <= normal_ab) {
        return 1.0;
    }
    return (eins - doppelt::skalieren(g.m, static_cast<int>(g.e))).hi;
}

}  // namespace

Wahrscheinlichkeiten wahrscheinlichkeiten(const Messung& m)
{
    if (!gueltig(m)) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    const double a = static_cast<double>(m.k1) + 1.0;
    const double b = static_cast<double>(m.k2) + 1.0;
    const double n = a + b - 1.0;
    const Anteile t = anteile(m.t1, m.t2);
    if (t.y.hi == 0.0) {
        return {1.0, 0.0};
    }
    if (t.x.hi == 0.0) {
        return {0.0, 1.0};
    }
    // P(X >= a) is summed when a y > b x, the mode then lying below a; else
    // P(X <= a - 1) = P(Binomial(n, y) >= b). The rule, ties included, treats both sources
    // alike, so that swapping them swaps the two results exactly.
    const Doppelt ay = t.y * a;
    const Doppelt bx = t.x * b;
    const bool oben = bx < ay || (!(ay < bx) && a > b);
    const Gross s = oben ? schwanz(n, a, t.x, t.y) : schwanz(n, b, t.y, t.x);
    const double direkt = alsdouble(s);
    const double rest = gegenteil(s);
    return oben ? Wahrscheinlichkeiten{direkt, rest} : Wahrscheinlichkeiten{rest, direkt};
}

}  // namespace plenvokat::statistik::alt
