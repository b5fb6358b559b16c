// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The posterior series: the probability that the second of two Poisson sources
// has the greater expected value, both expected values weighted flat.
#pragma once

#include <cstdint>

namespace plenvokat {

// The computation state of one run, zero at start. The window keeps one (ui/fensterzustand.h).
struct Rechenzustand {
    double glied = 0.0;      // running term; true value glied * 1e100^bereichsexponent
    double gliedwert = 0.0;  // the current term at its true magnitude
    double summe = 0.0;      // after a run: the probability
    std::int32_t k1 = 0;
    std::int32_t k2 = 0;
    std::int32_t i = 0;       // step of the k1 phase
    std::int32_t j = 0;       // step and divisor of the k2 phase
    std::int32_t zaehler = 0; // numerator of every factor
    std::int32_t nenner = 0;  // divisor of the k1 and the series phase
    std::int32_t n = 0;       // series index; after a run the final index
    std::int32_t bereichsexponent = 0;
    std::int32_t m = 0;       // scaling loop counter, holds nothing between steps
};

// Lets pending events be handled; called every thousandth step of each phase.
// It may run a complete nested rechnen on the same state, or end the process.
using Nachrichtenverarbeitung = void (*)();

inline constexpr std::int32_t hoechstanzahl = 10'000'000;     // largest count the window hands over
inline constexpr std::int32_t reihengrenze = 30'000'000;      // n above this: premature stop
inline constexpr std::int32_t schritteproaufruf = 1000;       // steps between two yields
inline constexpr double abbruchschwelle = 1e-18;              // a term below this may end the series
inline constexpr double bereichsoben = 1e100;                 // range of glied: [1e-100, 1e100]
inline constexpr double bereichsunten = 1e-100;

// One complete run on z from its k1 and k2, calling hook (unless null) every
// thousandth step of each phase. The hook may run a complete nested rechnen on the
// same z. Afterwards summe is the probability and n the final index;
// n > reihengrenze means the series stopped at its bound.
// Touches nothing but z and what the hook touches.
void rechnen(Rechenzustand& z, Nachrichtenverarbeitung hook);

// The run without yielding, for threads that each keep a state: bit for bit what
// rechnen(z, nullptr) gives.
void rechnen(Rechenzustand& z);

// One range-extension step on glied and bereichsexponent of z.
void bereichserweiterung(Rechenzustand& z);

// True when the final n of the last run marks a premature stop.
inline bool vorzeitig(std::int32_t n) { return n > reihengrenze; }

}  // namespace plenvokat
