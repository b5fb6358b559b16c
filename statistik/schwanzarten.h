// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// wahrscheinlichkeiten's two builds, for the tests and the bench: the same bits, the one with
// Dekker's products, the other with fused multiply-adds where the processor has them.
#pragma once

#include "statistik.h"

namespace plenvokat::statistik::schwanzarten {

Wahrscheinlichkeiten ohnefma(const Messung& m);

// True where mitfma may be called: built for x86-64, and the processor has FMA and AVX.
bool fma_vorhanden();

// Only where fma_vorhanden().
Wahrscheinlichkeiten mitfma(const Messung& m);

}  // namespace plenvokat::statistik::schwanzarten
