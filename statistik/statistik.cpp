// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "statistik.h"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace plenvokat::statistik {

namespace {

namespace bm = boost::math;
namespace pol = boost::math::policies;

// Errors give NaN or infinity instead of exceptions. Every call is in x87's long double
// where there is one, so that x = t1 / (t1 + t2) carries more digits than the double
// result needs: in a tail the result's relative error is its slope (about k) times x's
// (docs/statistik.md). Elsewhere long double is 128 bits in software, and on WebAssembly
// musl computes its exp and log only as exactly as double's: there Boost's double code
// is the exact one, and its long double code gives 0 for 4e-201.
#if LDBL_MANT_DIG == 64
using Lang = long double;
#else
using Lang = double;
#endif
using Politik = pol::policy<pol::promote_double<false>, pol::domain_error<pol::ignore_error>,
                            pol::pole_error<pol::ignore_error>, pol::overflow_error<pol::ignore_error>,
                            pol::evaluation_error<pol::ignore_error>, pol::rounding_error<pol::ignore_error>>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double unendlich = std::numeric_limits<double>::infinity();

// x = u / (u + v) and y = v / (u + v), each to a few units in long double's last place.
// Both are kept: the smaller is the one passed on, since 1 - x near 1 would keep few of
// y's digits.
struct Teilung {
    Lang x;
    Lang y;
};

// t1 against r * t2; scaled first, so that neither the product nor the sum overflows.
Teilung teilung(double t1, double t2, double r = 1.0)
{
    const Lang groesser = std::max(t1, t2);
    const Lang u = t1 / groesser;
    const Lang v = t2 / groesser * r;
    const Lang s = std::max(u, v);
    return {(u / s) / (u / s + v / s), (v / s) / (u / s + v / s)};
}

Lang ibeta(Lang a, Lang b, Lang x) { return bm::ibeta(a, b, x, Politik()); }
Lang ibetac(Lang a, Lang b, Lang x) { return bm::ibetac(a, b, x, Politik()); }

// For whole a and b < 40, I_x(a, b) = P(Binomial(a + b - 1, x) >= a) is a sum of b terms.
// Boost sums them too, but from pow(x, n) of an x that it takes as 1 - y: with x near 1
// and n = 10^5, the rounding of x costs n times its digits, 1e-15 in the result. Here
// the first term is exp(n log1p(-y)) from the y given. Returns a negative number when the
// sum does not apply.
constexpr Lang kurz_bis = 40;

Lang kurze_summe(Lang a, Lang b, Lang x, Lang y)
{
    if (b >= kurz_bis || x <= 0 || y <= 0) {
        return -1;
    }
    const Lang n = a + b - 1;
    const Lang erster = std::exp(n * (x > 0.5L ? std::log1p(-y) : std::log(x)));
    if (erster <= std::numeric_limits<Lang>::min()) {
        return -1;
    }
    // From j = n down to j = a: term(j - 1) = term(j) * j / (n - j + 1) * y / x
    Lang term = erster;
    Lang summe = erster;
    const auto schritte = static_cast<int>(b) - 1;
    for (int i = 0; i < schritte; ++i) {
        const Lang j = n - static_cast<Lang>(i);
        term *= (j * y) / ((n - j + 1) * x);
        summe += term;
    }
    return summe;
}

// I_x(a, b), or its complement: the short sum where it applies and is not the larger
// part of 1, else Boost by whichever of x and y is the smaller.
Lang unterhalb(Lang a, Lang b, const Teilung& t)
{
    if (const Lang s = kurze_summe(a, b, t.x, t.y); s >= 0) {
        return s;
    }
    if (const Lang s = kurze_summe(b, a, t.y, t.x); s >= 0 && s <= 0.5L) {
        return 1 - s;
    }
    return t.x <= t.y ? ibeta(a, b, t.x) : ibetac(b, a, t.y);
}

// 1 - I_x(a, b) = I_y(b, a)
Lang oberhalb(Lang a, Lang b, const Teilung& t) { return unterhalb(b, a, {t.y, t.x}); }

// X ~ Binomial(n, p) with p = t.y, q = t.x: X = k2 given k1 + k2 = n.
struct Binomial {
    std::int64_t n;
    Teilung t;

    // P(X >= k) = I_p(k, n - k + 1)
    Lang ab(std::int64_t k) const
    {
        if (k <= 0) {
            return 1;
        }
        if (k > n) {
            return 0;
        }
        return oberhalb(static_cast<Lang>(n - k + 1), static_cast<Lang>(k), t);
    }

    // P(X <= k) = I_q(n - k, k + 1)
    Lang bis(std::int64_t k) const
    {
        if (k < 0) {
            return 0;
        }
        if (k >= n) {
            return 1;
        }
        return unterhalb(static_cast<Lang>(n - k), static_cast<Lang>(k + 1), t);
    }

    // P(X = k) as the beta density, by the smaller of p and q.
    Lang dichte(std::int64_t k) const
    {
        const Lang a = static_cast<Lang>(n - k + 1);
        const Lang b = static_cast<Lang>(k + 1);
        const Lang d = t.x <= t.y ? bm::ibeta_derivative(a, b, t.x, Politik()) : bm::ibeta_derivative(b, a, t.y, Politik());
        return d / static_cast<Lang>(n + 1);
    }
};

// The first i in [lo, hi] where the monotone wahr(i) (false, then true) holds, hi + 1 if
// none. Gallops from the guess, so that a good guess costs a few evaluations.
template <class Praedikat>
std::int64_t erstes(std::int64_t lo, std::int64_t hi, std::int64_t schaetzung, const Praedikat& wahr)
{
    schaetzung = std::clamp(schaetzung, lo, hi);
    std::int64_t falsch_bis = lo - 1;  // wahr is false here (or it lies below lo)
    std::int64_t wahr_ab = hi + 1;     // and true here (or it lies above hi)
    if (wahr(schaetzung)) {
        wahr_ab = schaetzung;
        for (std::int64_t schritt = 1; wahr_ab - schritt >= lo; schritt *= 2) {
            if (!wahr(wahr_ab - schritt)) {
                falsch_bis = wahr_ab - schritt;
                break;
            }
            wahr_ab -= schritt;
        }
    } else {
        falsch_bis = schaetzung;
        for (std::int64_t schritt = 1; falsch_bis + schritt <= hi; schritt *= 2) {
            if (wahr(falsch_bis + schritt)) {
                wahr_ab = falsch_bis + schritt;
                break;
            }
            falsch_bis += schritt;
        }
    }
    while (wahr_ab - falsch_bis > 1) {
        const std::int64_t mitte = falsch_bis + (wahr_ab - falsch_bis) / 2;
        (wahr(mitte) ? wahr_ab : falsch_bis) = mitte;
    }
    return wahr_ab;
}

// R's two-sided rule: the tail at k and, beyond the mean, every outcome whose
// probability is at most P(X = k) * (1 + 1e-7). The probabilities fall monotonically
// away from the mean, so the far tail's boundary is searched for, from k's mirror image.
// Fills the far tail, and returns false when the result is 1 outright (k at the mean).
bool ferner_schwanz(const Binomial& x, std::int64_t k, Lang punkt, Lang& schwanz)
{
    const Lang m = static_cast<Lang>(x.n) * x.t.y;
    const Lang kk = static_cast<Lang>(k);
    if (kk == m) {
        return false;
    }
    const Lang schwelle = punkt * (1 + 1e-7L);
    const auto spiegel = static_cast<std::int64_t>(std::round(2 * m - kk));
    if (kk < m) {
        const std::int64_t j = erstes(static_cast<std::int64_t>(std::ceil(m)), x.n, spiegel,
                                      [&](std::int64_t i) { return x.dichte(i) <= schwelle; });
        schwanz = x.ab(j);
    } else {
        const std::int64_t j = erstes(0, static_cast<std::int64_t>(std::floor(m)), spiegel,
                                      [&](std::int64_t i) { return x.dichte(i) > schwelle; });
        schwanz = x.bis(j - 1);
    }
    return true;
}

struct Test {
    double exakt;
    double mitte;
};

Test test(const Messung& m, Alternative alternative, double r0)
{
    const Binomial x{static_cast<std::int64_t>(m.k1) + m.k2, teilung(m.t1, m.t2, r0)};
    const std::int64_t k = m.k2;
    const Lang halb = x.dichte(k) / 2;
    switch (alternative) {
    case Alternative::groesser:
        return {static_cast<double>(x.ab(k)), static_cast<double>(x.ab(k + 1) + halb)};
    case Alternative::kleiner:
        return {static_cast<double>(x.bis(k)), static_cast<double>(x.bis(k - 1) + halb)};
    case Alternative::zweiseitig:
        break;
    }
    Lang schwanz = 0;
    if (!ferner_schwanz(x, k, 2 * halb, schwanz)) {
        return {1.0, static_cast<double>(1 - halb)};
    }
    const Lang nah = static_cast<Lang>(k) < static_cast<Lang>(x.n) * x.t.y ? x.bis(k - 1) : x.ab(k + 1);
    // Capped at 1 as R does; the mid-p is then 1 minus half the point, as statsmodels has it.
    const Lang exakt = nah + 2 * halb + schwanz;
    if (exakt >= 1) {
        return {1.0, static_cast<double>(1 - halb)};
    }
    return {static_cast<double>(exakt), static_cast<double>(nah + halb + schwanz)};
}

// The ratio t1 * y / (t2 * x) of a beta quantile and its complement.
double verhaeltnis(double t1, double t2, Lang x, Lang y)
{
    return static_cast<double>((static_cast<Lang>(t1) * y) / (static_cast<Lang>(t2) * x));
}

// x with I_x(a, b) = p, or with 1 - I_x(a, b) = p when oben, and y = 1 - x: each tail
// inverted as given, so that a small p keeps its digits on either side. Boost's inverse in
// long double costs 5-13 us; its inverse in double takes 1 us, and one or two Newton steps
// in long double on the smaller of x and y make it as exact. Boost's long double inverse
// remains for the starts that are not good enough.
Teilung umkehren(Lang a, Lang b, Lang p, bool oben)
{
    double yd = 0;
    const double xd = oben ? bm::ibetac_inv(static_cast<double>(a), static_cast<double>(b), static_cast<double>(p), &yd, Politik())
                           : bm::ibeta_inv(static_cast<double>(a), static_cast<double>(b), static_cast<double>(p), &yd, Politik());
    // The larger one from the smaller, in long double: the tails take the two as exact
    // complements, and a double's rounding raised to the power n would cost n ulps.
    Teilung t = xd <= yd ? Teilung{xd, 1 - static_cast<Lang>(xd)} : Teilung{1 - static_cast<Lang>(yd), yd};
    if (std::min(xd, yd) > 1e-280) {
        for (int schritt = 0; schritt < 4; ++schritt) {
            const Lang f = (oben ? oberhalb(a, b, t) : unterhalb(a, b, t)) - p;
            const Lang g = t.x <= t.y ? bm::ibeta_derivative(a, b, t.x, Politik()) : bm::ibeta_derivative(b, a, t.y, Politik());
            const Lang dx = oben ? f / g : -f / g;
            if (t.x <= t.y) {
                t.x += dx;
                t.y = 1 - t.x;
            } else {
                t.y -= dx;
                t.x = 1 - t.y;
            }
            if (!(t.x > 0 && t.y > 0)) {
                break;
            }
            // Newton's error after a step of relative size s is about (a + b) s^2.
            const Lang s = std::fabs(dx) / std::min(t.x, t.y);
            if (s * s * (a + b) < 1e-20L) {
                return t;
            }
        }
    }
    Lang y = 0;
    const Lang x = oben ? bm::ibetac_inv(a, b, p, &y, Politik()) : bm::ibeta_inv(a, b, p, &y, Politik());
    return {x, y};
}

// The ratio r with P(rho <= r) = p, or with P(rho > r) = p when oben.
double posterior_quantil(const Messung& m, Lang p, bool oben)
{
    // P(rho <= r) = I_y(b, a) with y = r t2 / (t1 + r t2)
    const Teilung t = umkehren(static_cast<Lang>(m.k2) + 1, static_cast<Lang>(m.k1) + 1, p, oben);
    return verhaeltnis(m.t1, m.t2, t.y, t.x);
}

struct Grenzen {
    double unten;
    double oben;
};

// Clopper-Pearson for p = r t2 / (t1 + r t2), turned into the ratio r = (p / q) (t1 / t2).
Grenzen konfidenzintervall(const Messung& m, double konfidenz, Alternative alternative)
{
    const std::int64_t n = static_cast<std::int64_t>(m.k1) + m.k2;
    const std::int64_t k = m.k2;
    const auto unten = [&](Lang alpha) {
        if (k == 0) {
            return 0.0;
        }
        const Teilung t = umkehren(static_cast<Lang>(k), static_cast<Lang>(n - k + 1), alpha, false);
        return verhaeltnis(m.t1, m.t2, t.y, t.x);
    };
    const auto oben = [&](Lang alpha) {
        if (k == n) {
            return unendlich;
        }
        const Teilung t = umkehren(static_cast<Lang>(k + 1), static_cast<Lang>(n - k), alpha, true);
        return verhaeltnis(m.t1, m.t2, t.y, t.x);
    };
    const Lang aussen = 1 - static_cast<Lang>(konfidenz);
    switch (alternative) {
    case Alternative::groesser:
        return {unten(aussen), unendlich};
    case Alternative::kleiner:
        return {0.0, oben(aussen)};
    case Alternative::zweiseitig:
        break;
    }
    return {unten(aussen / 2), oben(aussen / 2)};
}

bool anteil(double p) { return p > 0.0 && p < 1.0; }

}  // namespace

double wahrscheinlichkeit(const Messung& m) { return wahrscheinlichkeiten(m).wahrscheinlichkeit; }

double irrtum(const Messung& m) { return wahrscheinlichkeiten(m).irrtum; }

double verteilung(const Messung& m, double r)
{
    if (!gueltig(m) || std::isnan(r)) {
        return nan;
    }
    if (r <= 0.0) {
        return 0.0;
    }
    if (std::isinf(r)) {
        return 1.0;
    }
    // P(rho > r) = I_x(k1 + 1, k2 + 1) with x = t1 / (t1 + r t2)
    return static_cast<double>(
        oberhalb(static_cast<Lang>(m.k1) + 1, static_cast<Lang>(m.k2) + 1, teilung(m.t1, m.t2, r)));
}

double quantil(const Messung& m, double q)
{
    if (!gueltig(m) || !anteil(q)) {
        return nan;
    }
    // 1 - q is exact for q >= 1/2.
    return q <= 0.5 ? posterior_quantil(m, q, false) : posterior_quantil(m, 1.0 - q, true);
}

bool gueltig(const Messung& m)
{
    return m.k1 >= 0 && m.k2 >= 0 && std::isfinite(m.t1) && std::isfinite(m.t2) && m.t1 > 0.0 && m.t2 > 0.0;
}

bool gueltig(const Vorgaben& v)
{
    return anteil(v.glaubwuerdigkeit) && anteil(v.konfidenz) && std::isfinite(v.verhaeltnis) && v.verhaeltnis > 0.0
           && (v.alternative == Alternative::groesser || v.alternative == Alternative::kleiner
               || v.alternative == Alternative::zweiseitig);
}

Auswertung auswerten(const Messung& m, const Vorgaben& v)
{
    Auswertung a{nan, nan, nan, nan, nan, nan, nan, nan, nan};
    if (!gueltig(m) || !gueltig(v)) {
        return a;
    }
    const Wahrscheinlichkeiten w = wahrscheinlichkeiten(m);
    a.wahrscheinlichkeit = w.wahrscheinlichkeit;
    a.irrtum = w.irrtum;
    if (v.intervall) {
        const Lang aussen = (1 - static_cast<Lang>(v.glaubwuerdigkeit)) / 2;
        a.verhaeltnis = posterior_quantil(m, 0.5L, false);
        a.verhaeltnis_unten = posterior_quantil(m, aussen, false);
        a.verhaeltnis_oben = posterior_quantil(m, aussen, true);
    }
    if (v.test) {
        const Test t = test(m, v.alternative, v.verhaeltnis);
        a.p_exakt = t.exakt;
        a.p_mitte = t.mitte;
        const Grenzen g = konfidenzintervall(m, v.konfidenz, v.alternative);
        a.konfidenz_unten = g.unten;
        a.konfidenz_oben = g.oben;
    }
    return a;
}

}  // namespace plenvokat::statistik
