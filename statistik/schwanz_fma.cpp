// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// schwanzkern.h built with -mfma (x86-64 only): the exact products by fused multiply-adds,
// the same bits as Dekker's. Called only where the processor has them (schwanz.cpp).

#define PLENVOKAT_DOPPELT_FMA 1

#include "schwanzarten.h"
#include "schwanzkern.h"

namespace plenvokat::statistik::schwanzarten {

Wahrscheinlichkeiten mitfma(const Messung& m) { return rechnen(m); }

}  // namespace plenvokat::statistik::schwanzarten
