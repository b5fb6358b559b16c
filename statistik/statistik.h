// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The closed forms beside the series: the probability and its complement (a double-double
// sum, schwanz.cpp), the rate ratio's posterior and the exact conditional test (Boost.Math),
// each tail computed as its own tail so that none loses its digits. No allocation, no
// exceptions; docs/statistik.md.
#pragma once

#include <cstdint>

namespace plenvokat::statistik {

// Two counts and their measurement times (finite, above 0).
struct Messung {
    std::int32_t k1 = 0;
    std::int32_t k2 = 0;
    double t1 = 1.0;
    double t2 = 1.0;
};

// The direction of the test: the second rate over the first, against r0.
enum class Alternative : std::uint8_t { groesser, kleiner, zweiseitig };

struct Vorgaben {
    double glaubwuerdigkeit = 0.95;  // share of the posterior inside the credible interval
    double konfidenz = 0.95;         // confidence level of the conditional interval
    Alternative alternative = Alternative::groesser;
    double verhaeltnis = 1.0;  // r0, the ratio under the null hypothesis
    bool intervall = true;     // compute the posterior median and credible interval
    bool test = true;          // compute the p-values and the confidence interval
};

// All numbers for one pair. Those not asked for in Vorgaben are NaN; an unbounded
// confidence limit is +infinity.
struct Auswertung {
    double wahrscheinlichkeit;  // P(lambda2 / t2 > lambda1 / t1)
    double irrtum;              // 1 - wahrscheinlichkeit
    double verhaeltnis;         // posterior median of rho = (lambda2 / t2) / (lambda1 / t1)
    double verhaeltnis_unten;   // equal-tailed credible interval of rho (Vorgaben::intervall)
    double verhaeltnis_oben;
    double p_exakt;          // exact conditional p-value (Vorgaben::test)
    double p_mitte;          // its mid-p
    double konfidenz_unten;  // conditional (Clopper-Pearson) confidence interval of rho
    double konfidenz_oben;   // +infinity when unbounded
};

struct Wahrscheinlichkeiten {
    double wahrscheinlichkeit;
    double irrtum;
};

// wahrscheinlichkeit(m) and irrtum(m) at the cost of one: the tail on the far side of the mode
// is summed, and 1 minus it keeps every digit of the other. The same bits on every platform, the web
// page's WebAssembly included; NaN for a pair that is not valid.
Wahrscheinlichkeiten wahrscheinlichkeiten(const Messung& m);

// P(lambda2 / t2 > lambda1 / t1) with flat priors: I_x(k1 + 1, k2 + 1), x = t1 / (t1 + t2).
// It is how sure one may be, after these counts, that the second source is the stronger.
double wahrscheinlichkeit(const Messung& m);

// 1 - wahrscheinlichkeit(m), computed as its own tail: (0, 60) gives 4.3e-19, not 0.
// It is the probability that the first source is at least as strong.
double irrtum(const Messung& m);

// P(rho <= r) for the rate ratio rho = (lambda2 / t2) / (lambda1 / t1), with flat priors.
// It says how probable it is that the second rate is at most r times the first.
double verteilung(const Messung& m, double r);

// The ratio r with P(rho <= r) = q, for 0 < q < 1; always finite, also for zero counts.
// q = 0.5 gives the posterior median: the ratio as likely to be exceeded as not.
double quantil(const Messung& m, double q);

// True for counts of at least 0 and finite times above 0.
// auswerten gives NaN for every number of a pair that is not valid.
bool gueltig(const Messung& m);

// True for levels strictly between 0 and 1 and a finite null ratio above 0.
// auswerten gives NaN for every number when the options are not valid.
bool gueltig(const Vorgaben& v);

// Every number for one pair: the probability, the ratio's median and equal-tailed credible
// interval, and the exact conditional test as R's poisson.test(c(k2, k1), c(t2, t1), r0).
// The p-value is the probability, if the true ratio were r0, of counts at least as far
// from it; it is not the probability that there is no difference.
Auswertung auswerten(const Messung& m, const Vorgaben& v = {});

}  // namespace plenvokat::statistik
