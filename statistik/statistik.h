// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The closed forms beside the series, by Boost.Math: the probability and its complement,
// each computed directly so that neither loses its digits in the tails.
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

// P(lambda2 / t2 > lambda1 / t1) with flat priors: I_x(k1 + 1, k2 + 1), x = t1 / (t1 + t2).
double wahrscheinlichkeit(const Messung& m);

// 1 - wahrscheinlichkeit(m), computed as its own tail: (0, 60) gives 4.3e-19, not 0.
double irrtum(const Messung& m);

}  // namespace plenvokat::statistik
