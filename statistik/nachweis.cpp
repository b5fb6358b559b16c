// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nachweis.h"

#include "planung.h"
#include "politik.h"
#include "suche.h"

#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plenvokat::statistik {

namespace {

namespace bm = boost::math;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double unendlich = std::numeric_limits<double>::infinity();
constexpr double wurzel2 = 1.41421356237309504880;
constexpr double wurzel2pi = 2.50662827463100050242;

bool anteil(double p) { return p > 0.0 && p < 1.0; }

// Phi(z) and 1 - Phi(z), each as its own tail.
double phi_unten(double z) { return bm::erfc(-z / wurzel2, Politik()) / 2.0; }

// phi(z) / Phi(z); below z = -37 both underflow, and the continued fraction of Mills'
// ratio R(x) = Phi(-x) / phi(x) = 1 / (x + 1 / (x + 2 / (x + ...))) takes over.
double millsverhaeltnis(double z)
{
    if (z > -37.0) {
        return std::exp(-z * z / 2.0) / wurzel2pi / phi_unten(z);
    }
    const double x = -z;
    double t = 0.0;
    for (int k = 60; k >= 1; --k) {
        t = k / (x + t);
    }
    return x + t;
}

// d >= 0 with 1 - Phi(x + d) = c (1 - Phi(x)), for x >= 37 and 0 < c < 1, where both
// tails underflow: Newton's method on log(1 - Phi), whose derivative is -1 / R. In d,
// so that x^2 / 2 does not cancel.
double schwanzabstand(double x, double c)
{
    const auto r = [](double s) { return 1.0 / millsverhaeltnis(-s); };
    const double rx = r(x);
    const double ziel = std::log(c);
    double d = 0.0;
    for (int i = 0; i < 100; ++i) {
        const double f = -d * (2.0 * x + d) / 2.0 + std::log(r(x + d) / rx) - ziel;
        const double neu = d + f * r(x + d);
        if (std::abs(neu - d) <= 1e-15 * neu) {
            return neu;
        }
        d = neu;
    }
    return d;
}

// The quantities common to both kinds of background.
struct Eingang {
    std::int32_t k2;
    double t2;
    double r0;            // background rate
    double varianz0;      // its variance, k1 / t1^2 (0 when known)
    double kehrwert_t1;   // 1 / t1 (0 when known)
};

double schwelle_u0(const Eingang& e, double w)
{
    return w * std::sqrt(e.r0 / e.t2 + e.r0 * e.kehrwert_t1);
}

// y# from (y# - y*)^2 = k_b^2 u~^2(y#), the larger root of A y^2 - B y + C = 0.
double grenze(double ystern, double u0, double w, double t2, double kb, double urel)
{
    const double a = 1.0 - kb * kb * urel * urel;
    if (!(a > 0.0)) {
        return nan;
    }
    const double b = 2.0 * ystern + kb * kb * w / t2;
    const double c = ystern * ystern - kb * kb * u0 * u0;
    if (c == 0.0) {
        return b / a;  // alpha = beta: the closed form
    }
    const double d = b * b - 4.0 * a * c;
    return d >= 0.0 ? (b + std::sqrt(d)) / (2.0 * a) : nan;
}

Kennwerte iso(const Eingang& e, const Nachweisvorgaben& v)
{
    const double w = v.kalibrierung;
    const double urel = v.kalibrierung_unsicherheit;
    const double ka = -normalquantil(v.alpha);
    const double kb = -normalquantil(v.beta);
    Kennwerte k{};
    const double brutto = static_cast<double>(e.k2) / e.t2;
    k.nettowert = w * (brutto - e.r0);
    const double y = k.nettowert;
    const double u = std::sqrt(w * w * (brutto / e.t2 + e.varianz0) + y * y * urel * urel);
    k.unsicherheit = u;
    const double u0 = schwelle_u0(e, w);
    k.erkennungsgrenze = ka * u0;
    k.nachweisgrenze = grenze(k.erkennungsgrenze, u0, w, e.t2, kb, urel);
    k.erkannt = y > k.erkennungsgrenze;
    if (!(u > 0.0)) {
        // No count at all and no uncertainty: the value is known, 0.
        k.schaetzwert = std::max(y, 0.0);
        k.schaetzwert_unsicherheit = 0.0;
        k.ueberdeckung_unten = k.schaetzwert;
        k.ueberdeckung_oben = k.schaetzwert;
        return k;
    }
    const double z = y / u;
    const double m = millsverhaeltnis(z);
    k.schaetzwert = u * (z + m);
    // u^2 - (y^ - y) y^ = u^2 (1 - m (z + m)), the variance of the normal cut at 0.
    k.schaetzwert_unsicherheit = u * std::sqrt(std::max(0.0, 1.0 - m * (z + m)));
    const double gamma = 1.0 - v.ueberdeckung;
    if (z <= -37.0) {
        // omega = Phi(z) underflows: the limits y + u s with 1 - Phi(s) = omega (1 - gamma / 2)
        // and omega gamma / 2, s = -z + d, measured from -z.
        k.ueberdeckung_unten = u * schwanzabstand(-z, 1.0 - gamma / 2.0);
        k.ueberdeckung_oben = u * schwanzabstand(-z, gamma / 2.0);
        return k;
    }
    const double omega = phi_unten(z);
    const double omega_gegen = phi_unten(-z);
    // p = omega (1 - gamma / 2), from its smaller side; q = 1 - omega gamma / 2.
    const double p = omega * (1.0 - gamma / 2.0);
    const double eins_minus_p = omega_gegen + omega * gamma / 2.0;
    const double kp = p <= 0.5 ? normalquantil(p) : -normalquantil(eins_minus_p);
    const double kq = -normalquantil(omega * gamma / 2.0);
    k.ueberdeckung_unten = y - kp * u;
    k.ueberdeckung_oben = y + kq * u;
    return k;
}

using suche::kleinstes;

// The smallest x >= 0 with the increasing f(x) >= ziel, from a guess: steps of growing
// size away from it until the target is bracketed, then bisection to 1e-10 relative.
// NaN if f stays below up to obergrenze.
template <class Funktion>
double kleinster_wert(double schaetzung, double obergrenze, double ziel, const Funktion& f)
{
    if (f(0.0) >= ziel) {
        return 0.0;
    }
    double unten = 0.0;
    double oben = schaetzung;
    double faktor = 1.25;
    if (f(oben) >= ziel) {
        for (int schritt = 0; schritt < 64; ++schritt, faktor *= faktor) {
            const double tiefer = oben / faktor;
            if (f(tiefer) < ziel) {
                unten = tiefer;
                break;
            }
            oben = tiefer;
        }
    } else {
        unten = oben;
        for (oben *= faktor; f(oben) < ziel; oben *= faktor) {
            unten = oben;
            faktor = std::min(faktor * faktor, 1e3);
            if (oben > obergrenze) {
                return nan;
            }
        }
    }
    while (oben - unten > 1e-10 * oben) {
        const double mitte = (unten + oben) / 2.0;
        (f(mitte) >= ziel ? oben : unten) = mitte;
    }
    return oben;
}

constexpr std::int64_t hoechstzahl = std::numeric_limits<std::int32_t>::max();

}  // namespace

double normalquantil(double p)
{
    if (!anteil(p)) {
        return nan;
    }
    return -wurzel2 * bm::erfc_inv(2.0 * p, Politik());
}

bool gueltig(const Nachweisvorgaben& v)
{
    return anteil(v.alpha) && anteil(v.beta) && anteil(v.ueberdeckung) && std::isfinite(v.kalibrierung)
           && v.kalibrierung > 0.0 && std::isfinite(v.kalibrierung_unsicherheit) && v.kalibrierung_unsicherheit >= 0.0;
}

bool gueltig(const Nullratenmessung& m)
{
    return m.k2 >= 0 && std::isfinite(m.t2) && m.t2 > 0.0 && std::isfinite(m.nullrate) && m.nullrate >= 0.0;
}

namespace {

// The limits are rates, of degree -1 in the times: computed with the times scaled by a
// power of two near the larger one and scaled back, the variances (k / t^2) neither
// overflow nor underflow for very short or long times, and the bits are the same
// wherever the unscaled form stays in range.
int zeitskala(double t1, double t2)
{
    int e = 0;
    static_cast<void>(std::frexp(std::max(t1, t2), &e));
    return e;
}

Kennwerte skaliert(Kennwerte k, int e)
{
    for (double* x : {&k.nettowert, &k.unsicherheit, &k.erkennungsgrenze, &k.nachweisgrenze, &k.schaetzwert,
                      &k.schaetzwert_unsicherheit, &k.ueberdeckung_unten, &k.ueberdeckung_oben}) {
        *x = std::ldexp(*x, e);
    }
    return k;
}

}  // namespace

Kennwerte kennwerte(const Messung& m, const Nachweisvorgaben& v)
{
    if (!gueltig(m) || !gueltig(v)) {
        return {nan, nan, nan, nan, nan, nan, nan, nan, false};
    }
    const double k1 = m.k1;
    const int e = zeitskala(m.t1, m.t2);
    const double t1 = std::ldexp(m.t1, -e);
    const double t2 = std::ldexp(m.t2, -e);
    return skaliert(iso({m.k2, t2, k1 / t1, k1 / (t1 * t1), 1.0 / t1}, v), -e);
}

Kennwerte kennwerte(const Nullratenmessung& m, const Nachweisvorgaben& v)
{
    if (!gueltig(m) || !gueltig(v)) {
        return {nan, nan, nan, nan, nan, nan, nan, nan, false};
    }
    return iso({m.k2, m.t2, m.nullrate, 0.0, 0.0}, v);
}

double nachweisgrenze(double r0, double t1, double t2, const Nachweisvorgaben& v)
{
    if (!gueltig(v) || !(r0 >= 0.0) || !std::isfinite(r0) || !(t1 > 0.0) || !(t2 > 0.0) || !std::isfinite(t2)) {
        return nan;
    }
    const int s = zeitskala(t1, t2);
    const double t1s = std::ldexp(t1, -s);
    const double t2s = std::ldexp(t2, -s);
    const Eingang e{0, t2s, std::ldexp(r0, s), 0.0, 1.0 / t1s};
    const double w = v.kalibrierung;
    const double u0 = schwelle_u0(e, w);
    return std::ldexp(
        grenze(-normalquantil(v.alpha) * u0, u0, w, t2s, -normalquantil(v.beta), v.kalibrierung_unsicherheit), -s);
}

Exaktegrenzen exaktegrenzen(const Messung& m, const Nachweisvorgaben& v)
{
    Exaktegrenzen g{-1, nan, -1, nan, nan};
    if (!gueltig(m) || !gueltig(v)) {
        return g;
    }
    const double w = v.kalibrierung;
    const double r0 = static_cast<double>(m.k1) / m.t1;
    const auto netto = [&](std::int64_t k2) { return w * (static_cast<double>(k2) / m.t2 - r0); };
    const auto messung = [&](std::int64_t k2) { return Messung{m.k1, static_cast<std::int32_t>(k2), m.t1, m.t2}; };
    // The ISO threshold as the first guess.
    Nachweisvorgaben zaehlung = v;
    zaehlung.kalibrierung = 1.0;
    zaehlung.kalibrierung_unsicherheit = 0.0;
    const double u0 = std::sqrt(r0 / m.t2 + r0 / m.t1);
    const auto schaetzung = static_cast<std::int64_t>(
        std::min(static_cast<double>(hoechstzahl), std::ceil(m.t2 * (r0 - normalquantil(v.alpha) * u0))));
    g.erkennungszahl = suche::kleinstes_bei(0, hoechstzahl, schaetzung,
                                            [&](std::int64_t k2) { return irrtum(messung(k2)) < v.alpha; });
    // P(X >= k2) for X ~ Binomial(k1 + k2, t2 / (t1 + t2)) is the complement of the
    // probability at (k1, k2 - 1) computed as its own tail; it needs at least k2*.
    g.testzahl = suche::kleinstes_bei(1, hoechstzahl, g.erkennungszahl,
                                      [&](std::int64_t k2) { return irrtum(messung(k2 - 1)) < v.alpha; });
    if (g.erkennungszahl <= hoechstzahl) {
        g.erkennungsgrenze = netto(g.erkennungszahl);
    }
    if (g.testzahl <= hoechstzahl) {
        g.testgrenze = netto(g.testzahl);
    }
    // The true background rate taken as the measured one.
    const double anfang = nachweisgrenze(r0, m.t1, m.t2, zaehlung);
    const double netzrate = kleinster_wert(anfang, 1e12 * anfang, 1.0 - v.beta, [&](double d) {
        return erkennungswahrscheinlichkeit(Regel::wahrscheinlichkeit, v.alpha, m.t1, m.t2, r0 * m.t1, (r0 + d) * m.t2);
    });
    g.nachweisgrenze = w * netzrate;
    return g;
}

Exaktegrenzen exaktegrenzen(const Nullratenmessung& m, const Nachweisvorgaben& v)
{
    Exaktegrenzen g{-1, nan, -1, nan, nan};
    if (!gueltig(m) || !gueltig(v)) {
        return g;
    }
    const double w = v.kalibrierung;
    const double mu0 = m.nullrate * m.t2;
    const auto netto = [&](std::int64_t k2) { return w * (static_cast<double>(k2) / m.t2 - m.nullrate); };
    // 1 - P = P(k2 + 1, R0 t2); the test's p-value P(K >= k2) = P(k2, R0 t2).
    g.erkennungszahl = kleinstes(0, hoechstzahl, [&](std::int64_t k2) {
        return bm::gamma_p(static_cast<double>(k2) + 1.0, mu0, Politik()) < v.alpha;
    });
    g.testzahl = kleinstes(1, hoechstzahl, [&](std::int64_t k2) {
        return mu0 == 0.0 || bm::gamma_p(static_cast<double>(k2), mu0, Politik()) < v.alpha;
    });
    if (g.erkennungszahl <= hoechstzahl) {
        g.erkennungsgrenze = netto(g.erkennungszahl);
        // P(K2 >= c) = P(c, mu) reaches 1 - beta at mu = P^-1(c, 1 - beta).
        const auto c = static_cast<double>(g.erkennungszahl);
        const double mu = c == 0.0 ? 0.0 : bm::gamma_p_inv(c, 1.0 - v.beta, Politik());
        g.nachweisgrenze = std::max(0.0, w * (mu / m.t2 - m.nullrate));
    }
    if (g.testzahl <= hoechstzahl) {
        g.testgrenze = netto(g.testzahl);
    }
    return g;
}

Nullratenauswertung auswerten(const Nullratenmessung& m, const Vorgaben& v)
{
    Nullratenauswertung a{nan, nan, nan, nan, nan, nan};
    if (!gueltig(m) || !gueltig(v)) {
        return a;
    }
    const double k = m.k2;
    const double mu = m.nullrate * m.t2;
    a.wahrscheinlichkeit = bm::gamma_q(k + 1.0, mu, Politik());
    a.irrtum = bm::gamma_p(k + 1.0, mu, Politik());
    // X ~ Poisson(mu): P(X >= k) = P(k, mu), P(X <= k) = Q(k + 1, mu).
    const auto ab = [&](double j) { return j <= 0.0 ? 1.0 : bm::gamma_p(j, mu, Politik()); };
    const auto bis = [&](double j) { return j < 0.0 ? 0.0 : bm::gamma_q(j + 1.0, mu, Politik()); };
    const auto punkt = [&](double j) { return j < 0.0 ? 0.0 : bm::gamma_p_derivative(j + 1.0, mu, Politik()); };
    const double d = mu == 0.0 ? (m.k2 == 0 ? 1.0 : 0.0) : punkt(k);
    const double aussen = 1.0 - v.konfidenz;
    const auto unten = [&](double a_) { return m.k2 == 0 ? 0.0 : bm::gamma_p_inv(k, a_, Politik()) / m.t2; };
    const auto oben = [&](double a_) { return bm::gamma_q_inv(k + 1.0, a_, Politik()) / m.t2; };
    switch (v.alternative) {
    case Alternative::groesser:
        a.p_exakt = ab(k);
        a.p_mitte = ab(k + 1.0) + d / 2.0;
        a.konfidenz_unten = unten(aussen);
        a.konfidenz_oben = unendlich;
        return a;
    case Alternative::kleiner:
        a.p_exakt = bis(k);
        a.p_mitte = bis(k - 1.0) + d / 2.0;
        a.konfidenz_unten = 0.0;
        a.konfidenz_oben = oben(aussen);
        return a;
    case Alternative::zweiseitig:
        break;
    }
    a.konfidenz_unten = unten(aussen / 2.0);
    a.konfidenz_oben = oben(aussen / 2.0);
    // R's rule: the tail at k and, beyond the mean, every outcome at most d (1 + 1e-7).
    const double schwelle = d * (1.0 + 1e-7);
    double p = 1.0;
    if (mu == 0.0) {
        p = m.k2 == 0 ? 1.0 : 0.0;
    } else if (k < mu) {
        // The first j >= mu with P(X = j) <= the threshold.
        const auto j = kleinstes(static_cast<std::int64_t>(std::ceil(mu)), std::numeric_limits<std::int64_t>::max() / 4,
                                 [&](std::int64_t i) { return punkt(static_cast<double>(i)) <= schwelle; });
        p = bis(k) + ab(static_cast<double>(j));
    } else if (k > mu) {
        // The outcomes 0 ... j - 1 below the mean with P(X = i) <= the threshold.
        const auto j = kleinstes(0, static_cast<std::int64_t>(std::floor(mu)),
                                 [&](std::int64_t i) { return punkt(static_cast<double>(i)) > schwelle; });
        p = bis(static_cast<double>(j) - 1.0) + ab(k);
    }
    a.p_exakt = std::min(1.0, p);
    a.p_mitte = a.p_exakt - d / 2.0;
    return a;
}

}  // namespace plenvokat::statistik
