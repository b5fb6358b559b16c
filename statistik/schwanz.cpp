// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The probability and its complement (schwanzkern.h) with Dekker's products, as the web page
// computes them, and the choice at run time of the build with fused multiply-adds.

#include "schwanzarten.h"
#include "schwanzkern.h"
#include "statistik.h"

namespace plenvokat::statistik {

namespace schwanzarten {

Wahrscheinlichkeiten ohnefma(const Messung& m) { return rechnen(m); }

bool fma_vorhanden()
{
#ifdef PLENVOKAT_SCHWANZ_FMA
    static const bool vorhanden = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx");
    return vorhanden;
#else
    return false;
#endif
}

#ifndef PLENVOKAT_SCHWANZ_FMA
Wahrscheinlichkeiten mitfma(const Messung& m) { return rechnen(m); }
#endif

}  // namespace schwanzarten

Wahrscheinlichkeiten wahrscheinlichkeiten(const Messung& m)
{
    return schwanzarten::fma_vorhanden() ? schwanzarten::mitfma(m) : rechnen(m);
}

}  // namespace plenvokat::statistik
