// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a measurement report needs by DIN ISO 11929-1 (the elementary model with preset
// times): decision threshold, detection limit, best estimate and coverage interval; their
// exact Poisson counterparts; and a background rate known from long records in place of
// a background count. No I/O, no exceptions; docs/statistik.md.
#pragma once

#include "statistik.h"

#include <cstdint>

namespace plenvokat::statistik {

struct Nachweisvorgaben {
    double alpha = 0.05;         // probability of a false recognition
    double beta = 0.05;          // of missing a contribution at the detection limit
    double ueberdeckung = 0.95;  // 1 - gamma, the coverage interval's probability
    double kalibrierung = 1.0;   // w: the net rate times w is the reported quantity
    double kalibrierung_unsicherheit = 0.0;  // u_rel(w), relative
};

// A gross count k2 in t2 against a background rate known without uncertainty.
struct Nullratenmessung {
    std::int32_t k2 = 0;
    double t2 = 1.0;
    double nullrate = 1.0;  // R0, counts per time unit, >= 0
};

// Every quantity in the units of w times a rate. NaN where it does not exist.
struct Kennwerte {
    double nettowert;                 // y = w (k2 / t2 - k1 / t1)
    double unsicherheit;              // u(y)
    double erkennungsgrenze;          // y*
    double nachweisgrenze;            // y#; NaN when k_(1-beta) u_rel(w) >= 1
    double schaetzwert;               // best estimate, >= 0
    double schaetzwert_unsicherheit;  // u of the best estimate
    double ueberdeckung_unten;        // probabilistically symmetric coverage interval
    double ueberdeckung_oben;
    bool erkannt;                     // y > y*: a contribution of the sample is recognised
};

// The exact counterparts, for u_rel(w) = 0: the smallest gross count recognised by the
// rule "P(lambda2 / t2 > lambda1 / t1) > 1 - alpha" and by the exact one-sided test
// "p < alpha", each also as the net value it stands for, and the smallest true net value
// recognised by the first rule with probability at least 1 - beta, summed over both
// Poisson counts at the measured background rate.
struct Exaktegrenzen {
    std::int64_t erkennungszahl;  // k2*
    double erkennungsgrenze;      // w (k2* / t2 - k1 / t1)
    std::int64_t testzahl;        // the smallest k2 with p_exakt < alpha
    double testgrenze;
    double nachweisgrenze;  // NaN when the search ends without one
};

// The one-sample numbers against a known rate: P(lambda2 / t2 > R0) with a flat prior,
// and the exact test of R's poisson.test(k2, t2, r = R0) with its interval of the rate.
struct Nullratenauswertung {
    double wahrscheinlichkeit;  // Q(k2 + 1, R0 t2)
    double irrtum;              // P(k2 + 1, R0 t2)
    double p_exakt;
    double p_mitte;
    double konfidenz_unten;  // of lambda2 / t2
    double konfidenz_oben;   // +infinity when unbounded
};

// True for alpha, beta and the coverage strictly between 0 and 1, w finite and above 0,
// u_rel(w) finite and at least 0.
bool gueltig(const Nachweisvorgaben& v);
bool gueltig(const Nullratenmessung& m);

// The standard normal quantile Phi^-1(p), for 0 < p < 1.
double normalquantil(double p);

Kennwerte kennwerte(const Messung& m, const Nachweisvorgaben& v = {});
// With t1 -> infinity: the background's own uncertainty drops out.
Kennwerte kennwerte(const Nullratenmessung& m, const Nachweisvorgaben& v = {});

// Both ignore u_rel(w).
Exaktegrenzen exaktegrenzen(const Messung& m, const Nachweisvorgaben& v = {});
Exaktegrenzen exaktegrenzen(const Nullratenmessung& m, const Nachweisvorgaben& v = {});

// Vorgaben: konfidenz and alternative as for auswerten; the rate tested is R0 itself.
Nullratenauswertung auswerten(const Nullratenmessung& m, const Vorgaben& v = {});

// The ISO detection limit for a background rate r0 counted t1 (infinity: known) and a
// sample counted t2, before any measurement; NaN when none exists.
double nachweisgrenze(double r0, double t1, double t2, const Nachweisvorgaben& v = {});

}  // namespace plenvokat::statistik
