// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The exact power: given n = K1 + K2 ~ Poisson(mu1 + mu2), K2 is Binomial(n, pi) with
// pi = mu2 / (mu1 + mu2), and each rule recognises exactly the pairs with K2 >= c_n, a
// threshold that never falls as n grows and rises by at most 1. So the power is
// sum over n of Poisson(n) P(Binomial(n, pi) >= c_n), and one walk along n finds every
// c_n and every tail by recurrences, anchored to the exact tails every 1024 steps.

#include "planung.h"

#include "politik.h"
#include "statistik.h"
#include "suche.h"

#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plenvokat::statistik {

namespace {

namespace bm = boost::math;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double hoechstzaehlung = 1e8;
constexpr double hoechstzeit = 1e9;
// Poisson terms below 1e-17 of the mode's are left out: less than 1e-14 of the mass.
constexpr double randgewicht = 1e-17;
constexpr int anker_alle = 1024;
constexpr double winzig = 1e-280;

bool anteil(double p) { return p > 0.0 && p < 1.0; }

// T = P(X >= j) and f = P(X = j) for X ~ Binomial(m, p), p = b / (a + b), moved one
// step in m or j by the recurrences
//   T(m, j + 1) = T - f,                 f(m, j + 1) = f (m - j) / (j + 1) p / q
//   T(m + 1, j) = T + f j q / (m - j + 1), f(m + 1, j) = f (m + 1) / (m + 1 - j) q.
class Binomialschritt {
public:
    Binomialschritt(double a, double b) : a_(a), b_(b), p_(b / (a + b)), q_(a / (a + b)) {}

    void setzen(std::int64_t m, std::int64_t j)
    {
        m_ = m;
        j_ = j;
        genau();
    }
    void hoch_m()
    {
        if (frisch()) {
            schwanz_ += punkt_ * static_cast<double>(j_) * q_ / static_cast<double>(m_ - j_ + 1);
            punkt_ *= static_cast<double>(m_ + 1) / static_cast<double>(m_ + 1 - j_) * q_;
            ++m_;
            ++seit_;
        } else {
            ++m_;
            genau();
        }
    }
    void hoch_j()
    {
        if (frisch()) {
            schwanz_ -= punkt_;
            punkt_ *= static_cast<double>(m_ - j_) / static_cast<double>(j_ + 1) * (p_ / q_);
            ++j_;
            ++seit_;
        } else {
            ++j_;
            genau();
        }
    }
    // The values at the present step from the closed forms: Boost's incomplete beta in
    // double, which leaves the walk an error of a few 1e-16; with bitgenau the tail in
    // double-double arithmetic, for a rule's verdict near its level.
    void genau(bool bitgenau = false)
    {
        seit_ = 0;
        if (j_ > m_) {
            schwanz_ = 0.0;
            punkt_ = 0.0;
        } else if (q_ == 0.0 || p_ == 0.0) {
            schwanz_ = (q_ == 0.0 ? j_ <= m_ : j_ <= 0) ? 1.0 : 0.0;
            punkt_ = (q_ == 0.0 ? j_ == m_ : j_ == 0) ? 1.0 : 0.0;
        } else {
            const auto n = static_cast<double>(m_);
            const auto k = static_cast<double>(j_);
            punkt_ = p_ <= q_ ? bm::ibeta_derivative(k + 1.0, n - k + 1.0, p_, Politik()) / (n + 1.0)
                              : bm::ibeta_derivative(n - k + 1.0, k + 1.0, q_, Politik()) / (n + 1.0);
            if (j_ <= 0) {
                schwanz_ = 1.0;
            } else if (bitgenau) {
                // P(X >= j) = 1 - P at (m - j, j - 1), which is computed as its own tail.
                schwanz_ = irrtum(Messung{static_cast<std::int32_t>(m_ - j_), static_cast<std::int32_t>(j_ - 1), a_, b_});
            } else {
                // P(X >= j) = I_p(j, m - j + 1), by the smaller of p and q.
                schwanz_ = p_ <= q_ ? bm::ibeta(k, n - k + 1.0, p_, Politik()) : bm::ibetac(n - k + 1.0, k, q_, Politik());
            }
        }
    }
    double schwanz() const { return schwanz_; }
    double punkt() const { return punkt_; }

private:
    // The recurrences hold while j <= m and f is a normal number; f below 1e-280 leaves T
    // at 0 or 1 to that, and is looked at again every 16 steps.
    bool frisch() const
    {
        if (j_ > m_ || q_ == 0.0 || p_ == 0.0) {
            return false;
        }
        return punkt_ > winzig ? seit_ < anker_alle : seit_ % 16 != 15;
    }

    double a_, b_, p_, q_;
    std::int64_t m_ = 0;
    std::int64_t j_ = 0;
    double schwanz_ = 1.0;
    double punkt_ = 0.0;
    int seit_ = 0;
};

// The rule's error measure for the pair (n - k, k), from a walker at the rule's step:
// the probability's complement P(Binomial(n + 1, y) >= k + 1), or the test's p-value
// P(Binomial(n, y) >= k), or its mid-p.
struct Regelschritt {
    Regel regel = Regel::wahrscheinlichkeit;
    double alpha = 0.05;
    Binomialschritt b;

    void setzen(std::int64_t n, std::int64_t k)
    {
        if (regel == Regel::wahrscheinlichkeit) {
            b.setzen(n + 1, k + 1);
        } else {
            b.setzen(n, k);
        }
    }
    double wert() const { return regel == Regel::mitte ? b.schwanz() - b.punkt() / 2.0 : b.schwanz(); }
    bool verwirft()
    {
        const double w = wert();
        if (std::fabs(w - alpha) < 1e-11) {
            b.genau(true);
            return wert() < alpha;
        }
        return w < alpha;
    }
};


bool endlich_positiv(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

double erkennungswahrscheinlichkeit(Regel regel, double alpha, double t1, double t2, double mu1, double mu2)
{
    const double mu = mu1 + mu2;
    if (!anteil(alpha) || !endlich_positiv(t1) || !endlich_positiv(t2) || !(mu1 >= 0.0) || !(mu2 >= 0.0)
        || !(mu <= hoechstzaehlung)) {
        return nan;
    }
    Regelschritt r{regel, alpha, Binomialschritt(t1, t2)};
    if (mu == 0.0) {
        r.setzen(0, 0);
        return r.verwirft() ? 1.0 : 0.0;
    }
    // The Poisson terms relative to the mode's, down to randgewicht on both sides.
    const auto modus = static_cast<std::int64_t>(std::floor(mu));
    std::int64_t unten = modus;
    double gewicht = 1.0;
    while (unten > 0 && gewicht >= randgewicht) {
        gewicht *= static_cast<double>(unten) / mu;
        --unten;
    }
    std::int64_t oben = modus;
    for (double g = 1.0; g >= randgewicht; ++oben) {
        g *= mu / static_cast<double>(oben + 1);
    }
    // The normal approximation's threshold as the first guess.
    const double y = t2 / (t1 + t2);
    const double mitte = static_cast<double>(unten) * y;
    const auto schaetzung = static_cast<std::int64_t>(
        std::ceil(mitte - normalquantil(alpha) * std::sqrt(mitte * (1.0 - y))));
    std::int64_t k = suche::kleinstes_bei(0, unten, schaetzung, [&](std::int64_t i) {
        r.setzen(unten, i);
        return r.verwirft();
    });
    r.setzen(unten, k);
    Binomialschritt s(mu1, mu2);
    s.setzen(unten, k);
    double summe = 0.0;
    double gesamt = 0.0;
    for (std::int64_t n = unten;; ++n) {
        summe += gewicht * s.schwanz();
        gesamt += gewicht;
        if (n == oben) {
            break;
        }
        gewicht *= mu / static_cast<double>(n + 1);
        r.b.hoch_m();
        s.hoch_m();
        while (k <= n + 1 && !r.verwirft()) {
            r.b.hoch_j();
            s.hoch_j();
            ++k;
        }
    }
    return std::clamp(summe / gesamt, 0.0, 1.0);
}

double macht(Regel regel, double alpha, double t1, double t2, double r1, double r2)
{
    return erkennungswahrscheinlichkeit(regel, alpha, t1, t2, r1 * t1, r2 * t2);
}

double aufrunden3(double x)
{
    if (!endlich_positiv(x)) {
        return x;
    }
    const int e = static_cast<int>(std::floor(std::log10(x))) - 2;
    const double stelle = std::pow(10.0, std::abs(e));
    const double m = e >= 0 ? x / stelle : x * stelle;
    // A time found to 1e-9 is not rounded up for its last bits.
    const double oben = std::ceil(m * (1.0 - 1e-10));
    return e >= 0 ? oben * stelle : oben / stelle;
}

namespace {

// Whether a counting time meets the plan: the power, and with beides the false alarms.
class Suche {
public:
    Suche(double r1, double r2, const Planvorgaben& v, bool beides) : r1_(r1), r2_(r2), v_(v), beides_(beides) {}

    double zeit1(double t) const { return v_.zeit1 > 0.0 ? v_.zeit1 : t; }
    double macht_bei(double t) const { return macht(v_.regel, v_.alpha, zeit1(t), t, r1_, r2_); }
    double fehlalarm_bei(double t) const { return macht(v_.regel, v_.alpha, zeit1(t), t, r1_, r1_); }
    bool zu_lang(double t) const { return t > hoechstzeit || r1_ * zeit1(t) + r2_ * t > hoechstzaehlung; }

    bool gut(double t) const
    {
        return macht_bei(t) >= v_.macht && (!beides_ || fehlalarm_bei(t) <= v_.alpha);
    }

    // An upper bound of the last time in [a, b] that fails, to 1e-7 relative, or -1.
    double letzte(double a, double b) const { return v_.zeit1 > 0.0 ? letzte_fest(a, b) : letzte_gitter(a, b); }

private:
    // With t1 fixed the rule's set of recognised pairs only shrinks as t2 grows, and for
    // a fixed set the power grows with t2: on [a, b] the power is at least that of b's
    // set at a's expected counts, the false-alarm probability at most a's set at b's.
    bool ueberall_gut(double a, double b) const
    {
        const double t1 = v_.zeit1;
        if (erkennungswahrscheinlichkeit(v_.regel, v_.alpha, t1, b, r1_ * t1, r2_ * a) < v_.macht) {
            return false;
        }
        return !beides_ || erkennungswahrscheinlichkeit(v_.regel, v_.alpha, t1, a, r1_ * t1, r1_ * b) <= v_.alpha;
    }
    double letzte_fest(double a, double b) const
    {
        if (ueberall_gut(a, b)) {
            return -1.0;
        }
        if (b - a <= genauigkeit * b) {
            return b;
        }
        const double mitte = (a + b) / 2.0;
        const double r = letzte_fest(mitte, b);
        return r >= 0.0 ? r : letzte_fest(a, mitte);
    }
    // Where both times grow, the set of pairs stays and the power is smooth: a grid of
    // 1 % steps down from b, and bisection where it first fails.
    double letzte_gitter(double a, double b) const
    {
        if (!gut(b)) {
            return b;
        }
        double t = b;
        while (t > a) {
            const double tiefer = std::max(a, t / 1.01);
            if (!gut(tiefer)) {
                double schlecht = tiefer;
                while (t - schlecht > genauigkeit * t) {
                    const double mitte = (schlecht + t) / 2.0;
                    (gut(mitte) ? t : schlecht) = mitte;
                }
                return t;
            }
            t = tiefer;
        }
        return -1.0;
    }

    static constexpr double genauigkeit = 1e-7;
    double r1_, r2_;
    Planvorgaben v_;
    bool beides_;
};

// The smallest time from which on s holds, checked up to twice it; -1 if it needs more
// than the bounds allow or more than hoechstens.
double suchen(const Suche& s, double anfang, double hoechstens)
{
    double t = anfang;
    while (!s.gut(t)) {
        t *= 2.0;
        if (s.zu_lang(t) || t > hoechstens) {
            return -1.0;
        }
    }
    while (true) {
        const double letzte = s.letzte(t, 2.0 * t);
        if (letzte < 0.0) {
            break;
        }
        t = letzte * (1.0 + 1e-7);
        if (s.zu_lang(2.0 * t) || t > hoechstens) {
            return -1.0;
        }
    }
    for (int halbierung = 0; halbierung < 60; ++halbierung) {
        const double letzte = s.letzte(t / 2.0, t);
        if (letzte >= 0.0) {
            return letzte;
        }
        t /= 2.0;
    }
    return t;
}

// The power as t2 -> infinity with t1 fixed: lambda2 / t2 is then known to be r2, and
// each rule recognises a background count k1 exactly when, for K ~ Poisson(r2 t1),
// P(K <= k1) < alpha (the probability, whose complement is Q(k1 + 1, r2 t1), and the
// exact test) or P(K < k1) + P(K = k1) / 2 < alpha (the mid-p).
double grenzmacht(Regel regel, double alpha, double t1, double r1, double r2)
{
    const double mu = r2 * t1;
    const auto erkannt = [&](std::int64_t k1) {
        const double a = static_cast<double>(k1) + 1.0;
        const double bis = bm::gamma_q(a, mu, Politik());
        return (regel == Regel::mitte ? bis - bm::gamma_p_derivative(a, mu, Politik()) / 2.0 : bis) < alpha;
    };
    // The recognised counts are 0 ... k - 1.
    const std::int64_t k = suche::kleinstes(0, static_cast<std::int64_t>(10.0 * mu + 100.0),
                                            [&](std::int64_t k1) { return !erkannt(k1); });
    return k == 0 ? 0.0 : bm::gamma_q(static_cast<double>(k), r1 * t1, Politik());
}

}  // namespace

Plan planen(double r1, double r2, const Planvorgaben& v)
{
    Plan p{Planstand::ungueltig, nan, nan, nan, nan, nan};
    if (!endlich_positiv(r1) || !endlich_positiv(r2) || !(r2 > r1) || !anteil(v.alpha) || !anteil(v.macht)
        || !std::isfinite(v.zeit1) || v.zeit1 < 0.0) {
        return p;
    }
    // Start from the normal approximation for equal times.
    const double za = -normalquantil(v.alpha);
    const double zb = -normalquantil(1.0 - v.macht);
    const double wurzel = za * std::sqrt(r1 + r2) + zb * std::sqrt(r1 + r2);
    const double anfang = std::max(1e-6, wurzel * wurzel / ((r2 - r1) * (r2 - r1)) / 4.0);
    if (v.zeit1 > 0.0) {
        const double grenze = grenzmacht(v.regel, v.alpha, v.zeit1, r1, r2);
        if (grenze < v.macht) {
            p.stand = Planstand::unerreichbar;
            p.zeit1 = v.zeit1;
            p.macht = grenze;
            return p;
        }
    }
    const Suche suche(r1, r2, v, false);
    const double t = suchen(suche, anfang, hoechstzeit);
    if (t < 0.0) {
        p.stand = Planstand::zu_lang;
        return p;
    }
    p.stand = Planstand::gefunden;
    p.zeit2 = aufrunden3(t);
    p.zeit1 = suche.zeit1(p.zeit2);
    p.macht = suche.macht_bei(p.zeit2);
    p.fehlalarm = suche.fehlalarm_bei(p.zeit2);
    if (p.fehlalarm > v.alpha) {
        const Suche beides(r1, r2, v, true);
        const double tb = suchen(beides, p.zeit2, 1000.0 * p.zeit2);
        p.zeit_beides = tb < 0.0 ? nan : aufrunden3(tb);
    }
    return p;
}

double zeit_fuer_richtwert(double r1, double richtwert, const Nachweisvorgaben& v, double zeit1)
{
    if (!endlich_positiv(r1) || !endlich_positiv(richtwert) || !gueltig(v) || !std::isfinite(zeit1) || zeit1 < 0.0) {
        return nan;
    }
    const auto grenze = [&](double t) { return nachweisgrenze(r1, zeit1 > 0.0 ? zeit1 : t, t, v); };
    double unten = 1e-9;
    double oben = hoechstzeit;
    const double fern = grenze(oben);
    if (!(fern <= richtwert)) {
        return nan;
    }
    if (grenze(unten) <= richtwert) {
        return aufrunden3(unten);
    }
    // The detection limit falls as the time grows: bisection on log t.
    while (oben / unten > 1.0 + 1e-12) {
        const double mitte = std::sqrt(unten * oben);
        (grenze(mitte) <= richtwert ? oben : unten) = mitte;
    }
    return aufrunden3(oben);
}

}  // namespace plenvokat::statistik
