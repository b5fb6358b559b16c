// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Before measuring: how often a rule recognises a stronger sample, summed exactly over
// both Poisson counts, and the counting time from which on it does so often enough.
// No I/O, no exceptions; docs/statistik.md.
#pragma once

#include "nachweis.h"

#include <cstdint>

namespace plenvokat::statistik {

// When a pair counts as recognised: P(lambda2 / t2 > lambda1 / t1) > 1 - alpha, or the
// exact one-sided conditional test's p-value, or its mid-p, below alpha.
enum class Regel : std::uint8_t { wahrscheinlichkeit, exakt, mitte };

// The probability that the rule, applied with the times t1 and t2, recognises a pair
// counted with K1 ~ Poisson(mu1) and K2 ~ Poisson(mu2). Left out: less than 1e-14 of the
// Poisson mass. NaN for invalid input or more than 10^8 expected counts.
double erkennungswahrscheinlichkeit(Regel regel, double alpha, double t1, double t2, double mu1, double mu2);

// The same with rates r1 and r2 and the counts expected in t1 and t2: the power, and
// with r2 = r1 the false-alarm probability.
double macht(Regel regel, double alpha, double t1, double t2, double r1, double r2);

struct Planvorgaben {
    Regel regel = Regel::wahrscheinlichkeit;
    double alpha = 0.05;
    double macht = 0.8;
    double zeit1 = 0.0;  // 0: equal times; else the background's fixed counting time
};

enum class Planstand : std::uint8_t {
    gefunden,
    zu_lang,   // more than 10^9 time units or 10^8 expected counts
    unerreichbar,  // with t1 fixed, not even t2 -> infinity gives the power (Plan::macht)
    ungueltig  // rates not finite and above 0, levels outside (0, 1), t1 below 0
};

struct Plan {
    Planstand stand;
    double zeit1;      // equal to zeit2 unless Planvorgaben::zeit1 was given
    double zeit2;      // to 3 significant digits, rounded up
    double macht;      // at the two times; unerreichbar: the most any t2 gives
    double fehlalarm;  // the rule's probability of recognising equal rates r1, there
    // Where fehlalarm > alpha: the time from which on both the power and
    // fehlalarm <= alpha hold, NaN if there is none within 1000 times zeit2.
    double zeit_beides;
};

// Rates r1 (background) and r2 (sample) expected, r2 > r1 for a power that grows.
// The time returned is the smallest from which on the power stays at or above the
// target: checked up to twice the time found, exactly where t1 is fixed (the power
// falls only where the rule's verdict on some pair changes), on a grid of 1 % steps
// and by bisection where both times grow. It can lie above the first time the power
// reaches the target: with t1 fixed the power saw-tooths.
Plan planen(double r1, double r2, const Planvorgaben& v = {});

// The counting time at which the ISO detection limit for background rate r1 falls to
// richtwert: both times equal, or t2 with t1 = zeit1 fixed (zeit1 > 0). NaN when no
// time up to 10^9 reaches it. To 3 significant digits, rounded up.
double zeit_fuer_richtwert(double r1, double richtwert, const Nachweisvorgaben& v = {}, double zeit1 = 0.0);

// x rounded up to 3 significant digits.
double aufrunden3(double x);

}  // namespace plenvokat::statistik
