// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "statistik.h"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>

namespace plenvokat::statistik {

namespace {

// x = t1 / (t1 + t2) and y = 1 - x, each rounded once. The smaller of the two is the
// one passed on: 1 - x near 1 would keep few of y's digits.
struct Teilung {
    double x;
    double y;
};

Teilung teilung(double t1, double t2)
{
    // Scaled first, so that the sum cannot overflow.
    const double groesser = std::max(t1, t2);
    const double a = t1 / groesser;
    const double b = t2 / groesser;
    return {a / (a + b), b / (a + b)};
}

}  // namespace

double wahrscheinlichkeit(const Messung& m)
{
    const double a = static_cast<double>(m.k1) + 1.0;
    const double b = static_cast<double>(m.k2) + 1.0;
    const Teilung t = teilung(m.t1, m.t2);
    // I_x(a, b) = 1 - I_y(b, a)
    return t.x <= t.y ? boost::math::ibeta(a, b, t.x) : boost::math::ibetac(b, a, t.y);
}

double irrtum(const Messung& m)
{
    const double a = static_cast<double>(m.k1) + 1.0;
    const double b = static_cast<double>(m.k2) + 1.0;
    const Teilung t = teilung(m.t1, m.t2);
    return t.x <= t.y ? boost::math::ibetac(a, b, t.x) : boost::math::ibeta(b, a, t.y);
}

}  // namespace plenvokat::statistik
