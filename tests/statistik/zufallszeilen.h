// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Random pairs for comparing the probability's builds with the slow exact reference, natively
// and as WebAssembly: counts of every magnitude up to 10^5; times from 1e-300 to 1e300,
// equal, a little apart, up to 10^15 apart, or set so that the mode lies at the first count,
// where the rule picks the tail by a near tie.
#pragma once

#include "statistik.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace referenz {

inline std::vector<plenvokat::statistik::Messung> zufallszeilen(std::size_t anzahl)
{
    using plenvokat::statistik::Messung;
    std::mt19937_64 zufall(31);
    std::uniform_int_distribution<int> stelle(0, 5);
    std::uniform_int_distribution<int> art(0, 4);
    std::uniform_real_distribution<double> gleichverteilt(0.0, 1.0);
    const auto zaehlwert = [&] {
        std::int32_t oben = 1;
        for (int s = stelle(zufall); s > 0; --s) {
            oben *= 10;
        }
        return std::uniform_int_distribution<std::int32_t>(0, oben)(zufall);
    };
    const auto zehnhoch = [&](double von, double bis) { return std::pow(10.0, von + (bis - von) * gleichverteilt(zufall)); };
    std::vector<Messung> zeilen(anzahl);
    for (Messung& m : zeilen) {
        m.k1 = zaehlwert();
        m.k2 = zaehlwert();
        m.t1 = zehnhoch(-300, 300);
        switch (art(zufall)) {
        case 0:
            m.t2 = m.t1;
            break;
        case 1:
            m.t2 = m.t1 * (1.0 + 0.1 * (gleichverteilt(zufall) - 0.5));
            break;
        case 2:
            m.t2 = m.t1 * zehnhoch(-15, 15);
            break;
        case 3:
            m.t2 = m.t1 * (static_cast<double>(m.k2) + 1.0) / (static_cast<double>(m.k1) + 1.0);
            break;
        default:
            m.t2 = m.t1 * (static_cast<double>(m.k2) + 1.0) / (static_cast<double>(m.k1) + 1.0)
                   * (1.0 + 1e-3 * (gleichverteilt(zufall) - 0.5));
            break;
        }
    }
    return zeilen;
}

// The longest sums, at 10^7 counts, near the mean and far beyond it; results in the
// subnormals and below them; the zero counts and invalid pairs (NaN).
inline std::vector<plenvokat::statistik::Messung> grenzzeilen()
{
    using plenvokat::statistik::Messung;
    constexpr std::int32_t zehnhoch7 = 10000000;
    std::vector<Messung> zeilen;
    for (const std::int32_t d : {0, 1, 2, 3, 1000, 3162, 10000, 31623, 100000, 1000000}) {
        for (const std::int32_t e : {-1, 0, 1}) {
            zeilen.push_back({zehnhoch7 + e, zehnhoch7 + d, 1.0, 1.0});
            zeilen.push_back({zehnhoch7 + d, zehnhoch7 + e, 1.0, 1.0});
            zeilen.push_back({zehnhoch7 - d + e, zehnhoch7, 1.3, 1.3013});
        }
    }
    zeilen.push_back({std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max() - 5000, 1.0, 1.0});
    for (std::int32_t k = 1030; k <= 1110; k += 4) {
        zeilen.push_back({0, k, 1.0, 1.0});
        zeilen.push_back({k, 2, 1.0, 1.0});
        zeilen.push_back({1, k, 1.0, 1.0});
    }
    zeilen.push_back({0, 0, 1.0, 1.0});
    zeilen.push_back({0, 0, 1e-300, 1e300});
    zeilen.push_back({5, 7, 1e300, 1e-300});
    zeilen.push_back({-1, 3, 1.0, 1.0});
    zeilen.push_back({3, 3, 0.0, 1.0});
    zeilen.push_back({3, 3, 1.0, std::numeric_limits<double>::infinity()});
    return zeilen;
}

}  // namespace referenz
