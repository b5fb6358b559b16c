// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The slow exact reference of wahrscheinlichkeiten (schwanz_alt.cpp), for the tests and
// the bench; built with -ffp-contract=off, as the library.
#pragma once

#include "statistik.h"

namespace plenvokat::statistik::alt {

Wahrscheinlichkeiten wahrscheinlichkeiten(const Messung& m);

}  // namespace plenvokat::statistik::alt
