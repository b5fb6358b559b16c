// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The probability and its complement in double-double arithmetic, included by schwanz.cpp
// and, built for processors with a fused multiply-add, by schwanz_fma.cpp: each gets its own
// copy in an unnamed namespace, with doppelt.h's product of its kind. For whole a = k1 + 1
// and b = k2 + 1, I_x(a, b) = P(Binomial(n, x) >= a) with n = a + b - 1: a sum of binomial
// terms, summed from the end nearer the mode.
#pragma once

#include "doppelt.h"
#include "statistik.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

namespace plenvokat::statistik {

namespace {

using doppelt::Doppelt;
using doppelt::Gross;

constexpr Doppelt eins{1.0, 0.0};
constexpr Doppelt halblog2pi{0x1.d67f1c864beb5p-1, -0x1.65b5a1b7ff5dfp-55};  // log(2 pi) / 2

// Stirling's series (m + 1/2) log m - m + log(2 pi) / 2 + sum B_2k / (2k (2k - 1) m^(2k - 1));
// from m = 25 on, its 14th term is below 1e-33.
constexpr std::size_t stirlingzahl = 14;
constexpr std::array<std::pair<double, double>, stirlingzahl> bernoulli{{{1, 12},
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
constexpr auto stirlingglieder = [] {
    std::array<Doppelt, stirlingzahl> g{};
    for (std::size_t i = 0; i < stirlingzahl; ++i) {
        g[i] = Doppelt{bernoulli[i].first, 0.0} / bernoulli[i].second;
    }
    return g;
}();

// log(m!) for whole m >= 25 by Stirling's series, in steps as doppelt::Logarithmus: the
// series' own chain beside the logarithm's.
class Stirling {
public:
    // The first term left out is below 1e-34: with 5 terms from m = 1000 on, with 8 from 100.
    explicit Stirling(double m)
        : m_(m), log_({m, 0.0}), anzahl_(m >= 1000.0 ? 5 : m >= 100.0 ? 8 : static_cast<int>(stirlingzahl))
    {
    }

    void weiter()
    {
        if (schritt_ < doppelt::Logarithmus::schritte) {
            log_.weiter();
        }
        if (schritt_ == 0) {
            u_ = eins / m_;
            w_ = u_ * u_;
            s_ = stirlingglieder[static_cast<std::size_t>(anzahl_ - 1)];
        } else if (schritt_ < anzahl_) {
            s_ = s_ * w_ + stirlingglieder[static_cast<std::size_t>(anzahl_ - 1 - schritt_)];
        }
        ++schritt_;
    }

    Doppelt wert()
    {
        while (schritt_ < std::max(doppelt::Logarithmus::schritte, anzahl_)) {
            weiter();
        }
        return log_.wert() * (m_ + 0.5) - Doppelt{m_, 0.0} + halblog2pi + s_ * u_;
    }

private:
    double m_;
    doppelt::Logarithmus log_;
    int anzahl_;
    int schritt_ = 0;
    Doppelt u_{}, w_{}, s_{};
};

// log(m!) for whole m >= 0.
Doppelt logfakultaet_gerechnet(double m)
{
    constexpr double stirling_ab = 25.0;
    if (m < stirling_ab) {
        Doppelt f = eins;  // 24! < 2^80, so the product is exact
        for (int i = 2; i <= static_cast<int>(m); ++i) {
            f = f * static_cast<double>(i);
        }
        return doppelt::log(f);
    }
    return Stirling(m).wert();
}

// The same values for m < 4096 from a table, filled a block at a time when first needed:
// counts up to about 2000 then cost no log at all.
constexpr std::size_t tafelblock = 256;
constexpr std::size_t tafelbloecke = 16;

struct Tafel {
    std::array<std::atomic<bool>, tafelbloecke> fertig{};
    std::mutex fuellen;
    std::array<Doppelt, tafelblock * tafelbloecke> werte{};
};

Tafel& tafel()
{
    static Tafel t;
    return t;
}

Doppelt logfakultaet(double m)
{
    if (m >= static_cast<double>(tafelblock * tafelbloecke)) {
        return logfakultaet_gerechnet(m);
    }
    Tafel& t = tafel();
    const auto i = static_cast<std::size_t>(m);
    const std::size_t block = i / tafelblock;
    if (!t.fertig[block].load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> sperre(t.fuellen);
        if (!t.fertig[block].load(std::memory_order_relaxed)) {
            for (std::size_t k = block * tafelblock; k < (block + 1) * tafelblock; ++k) {
                t.werte[k] = logfakultaet_gerechnet(static_cast<double>(k));
            }
            t.fertig[block].store(true, std::memory_order_release);
        }
    }
    return t.werte[i];
}

// log(m!) from the table, or by Stirling's series in steps.
class Logfakultaet {
public:
    explicit Logfakultaet(double m) : gerechnet_(m >= static_cast<double>(tafelblock * tafelbloecke)), stirling_(m)
    {
        if (!gerechnet_) {
            wert_ = logfakultaet(m);
        }
    }

    void weiter()
    {
        if (gerechnet_) {
            stirling_.weiter();
        }
    }

    Doppelt wert() { return gerechnet_ ? stirling_.wert() : wert_; }

private:
    bool gerechnet_;
    Stirling stirling_;
    Doppelt wert_{};
};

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
    const int e = doppelt::exponent(gross);
    // Scaled to below 1 first: the split in the division needs |v| < 2^996.
    const Doppelt q = Doppelt{doppelt::mal2hoch(klein, -e), 0.0} / doppelt::mal2hoch(gross, -e);
    const Doppelt nenner = eins + q;
    const Doppelt g = eins / nenner;
    const Doppelt k = q / nenner;
    return erste ? Anteile{g, k} : Anteile{k, g};
}

// rho (n - i) / (i + 1) for i, i + 1, i + 2, i + 3: in each lane the operations of
// Doppelt * double and Doppelt / double with Dekker's product, which is exact here as the
// fused one (in the lanes of a vector the compiler may not fuse: -ffp-contract=off).
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
// Without AVX such vectors pass between functions otherwise than with it; these functions
// are this file's own and inlined, so no call crosses that boundary.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

struct Vierer {
    Lanes hi;
    Lanes lo;
};

inline Vierer summe4(Lanes a, Lanes b)
{
    const Lanes s = a + b;
    const Lanes bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline Vierer schnellsumme4(Lanes a, Lanes b)
{
    const Lanes s = a + b;
    return {s, b - (s - a)};
}

inline Vierer teilen4(Lanes a)
{
    const Lanes t = 134217729.0 * a;
    const Lanes hi = t - (t - a);
    return {hi, a - hi};
}

inline Vierer produkt4(Lanes a, Lanes b)
{
    const Lanes p = a * b;
    const Vierer x = teilen4(a);
    const Vierer y = teilen4(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline Vierer verhaeltnisse(Doppelt rho, double n, double i)
{
    const Lanes k = Lanes{0.0, 1.0, 2.0, 3.0} + i;
    const Lanes faktor = n - k;
    const Lanes nenner = k + 1.0;
    // rho * (n - k)
    const Vierer p = produkt4(Lanes{} + rho.hi, faktor);
    const Vierer z = schnellsumme4(p.hi, p.lo + rho.lo * faktor);
    // / (k + 1)
    const Lanes q1 = z.hi / nenner;
    const Vierer pq = produkt4(q1, nenner);
    const Vierer d = summe4(z.hi, -pq.hi);
    const Lanes q2 = (d.hi + ((d.lo - pq.lo) + z.lo)) / nenner;
    return schnellsumme4(q1, q2);
}
#pragma GCC diagnostic pop

// summe + glied for 0 < glied.hi < 1 <= summe.hi: the error of the high parts' sum by
// Dekker's fast two-sum, as exact as Knuth's but three additions shorter on the chain.
inline Doppelt dazu(Doppelt summe, Doppelt glied)
{
    Doppelt s = doppelt::schnellsumme(summe.hi, glied.hi);
    const Doppelt t = doppelt::summe(summe.lo, glied.lo);
    s = doppelt::schnellsumme(s.hi, s.lo + t.hi);
    return doppelt::schnellsumme(s.hi, s.lo + t.lo);
}

// P(Binomial(n, p) >= c) for whole 1 <= c <= n, q = 1 - p, where the terms fall from the
// first on: C(n, c) p^c q^(n - c) times 1 + r_c + r_c r_(c+1) + ...,
// r_j = (n - j) p / ((j + 1) q).
Gross schwanz(double n, double c, Doppelt p, Doppelt q)
{
    // Step 1: the first term, by its logarithm; its exponent is kept apart from it. The
    // sums below are latency-bound chains: the logarithms of p and q take their steps
    // beside the first sum's, the exponential beside the second's.
    Logfakultaet lfn(n);
    Logfakultaet lfc(c);
    Logfakultaet lfnc(n - c);
    doppelt::Logarithmus logp(p);
    doppelt::Logarithmus logq(q);
    int logschritte = 0;
    // p's and q's logarithms first, then those of the factorials that are not in the table.
    const auto nebenbei = [&] {
        if (logschritte < doppelt::Logarithmus::schritte) {
            logp.weiter();
            logq.weiter();
        } else {
            lfn.weiter();
            lfc.weiter();
            lfnc.weiter();
        }
        ++logschritte;
    };
    const int nebenschritte = 2 * doppelt::Logarithmus::schritte;
    // Step 2: the terms over the first. Each ratio r_j is computed apart from the running
    // product, so that the processor overlaps it with the product's chain; the first ratio
    // is below 1, so neither the ratios nor the terms overflow.
    const Doppelt rho = p / q;
    Doppelt glied = eins;
    Doppelt summe = eins;
    const auto ende = static_cast<std::int64_t>(n);
    auto j = static_cast<std::int64_t>(c);
    // The ratios four at a time, in lanes (past the end too, unused there).
    bool fertig = false;
    while (j < ende && !fertig) {
        const Vierer r4 = verhaeltnisse(rho, n, static_cast<double>(j));
        for (int l = 0; l < 4 && j < ende; ++l) {
            glied = glied * Doppelt{r4.hi[l], r4.lo[l]};
            summe = dazu(summe, glied);
            ++j;
            if (glied.hi < summe.hi * 0x1p-22) {
                fertig = true;
                break;
            }
            if (logschritte < nebenschritte) {
                nebenbei();
            }
        }
    }
    while (logschritte < doppelt::Logarithmus::schritte) {
        nebenbei();
    }
    doppelt::Exponential erster(lfn.wert() - lfc.wert() - lfnc.wert() + logp.wert() * c + logq.wert() * (n - c));
    int expschritte = 0;
    // Step 3: below 2^-22 of the sum a term needs only a double's digits, down to 2^-72.
    double g = glied.hi;
    double rest = 0.0;
    const double r = rho.hi;
    const double schluss = summe.hi * 0x1p-72;
    for (; j < ende && g >= schluss; ++j) {
        const auto i = static_cast<double>(j);
        g = g * r * (n - i) / (i + 1.0);
        rest += g;
        if (expschritte < doppelt::Exponential::schritte) {
            erster.weiter();
            ++expschritte;
        }
    }
    for (; expschritte < doppelt::Exponential::schritte; ++expschritte) {
        erster.weiter();
    }
    summe = summe + Doppelt{rest, 0.0};
    // Step 4: the first term and the sum together.
    const Gross e = erster.wert();
    return {e.m * summe, e.e};
}

// Below 2^-1000 a tail is apart from the subnormals: 1 minus it is 1.
constexpr int normal_ab = -1000;

int exponent(const Gross& g)
{
    const int f = doppelt::exponent(g.m.hi);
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
        return doppelt::mal2hoch(g.m.hi, s);
    }
    return doppelt::mal2hoch(g.m.hi, s - normal_ab) * 0x1p-1000;
}

double gegenteil(const Gross& g)
{
    if (exponent(g) <= normal_ab) {
        return 1.0;
    }
    return (eins - doppelt::skalieren(g.m, static_cast<int>(g.e))).hi;
}

Wahrscheinlichkeiten rechnen(const Messung& m)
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

}  // namespace

}  // namespace plenvokat::statistik
