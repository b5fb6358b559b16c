// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The series of many independent rows at once, side by side in SIMD lanes: for every
// pair the summe and n that rechnen(z) gives, bit for bit (docs/stapel.md).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace plenvokat {

struct Zaehlpaar {
    std::int32_t k1 = 0;
    std::int32_t k2 = 0;
};

struct Reihenergebnis {
    double summe = 0.0;
    std::int32_t n = 0;  // the final index; vorzeitig(n) as after rechnen
};

// Computes ergebnisse[i] from paare[i] for every i; both spans have the same size
// (with a shorter one, only as many rows as it holds).
// No threads, no allocation, no hook: a block of a table's rows on one thread.
void stapelrechnen(std::span<const Zaehlpaar> paare, std::span<Reihenergebnis> ergebnisse);

// The instruction sets stapelrechnen is built for that this processor runs, each as
// Highway's target bit, within the restriction of stapelzielsetzen, and one row at a
// time with rechnen ("einzeln"); for tests and benchmarks.
std::vector<std::int64_t> stapelziele();

// Restricts stapelrechnen to one of stapelziele(), or with 0 lets it choose the best
// again. Not for use while another thread computes.
void stapelzielsetzen(std::int64_t ziel);

// The name of the instruction set stapelrechnen uses now, for example "AVX2".
std::string_view stapelzielname();

}  // namespace plenvokat
