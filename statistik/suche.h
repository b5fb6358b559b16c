// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Searches over whole numbers shared by the detection limits and the planning.
#pragma once

#include <algorithm>
#include <cstdint>

namespace plenvokat::statistik::suche {

// The smallest k in [lo, hi] for which the monotone wahr(k) (false, then true) holds,
// hi + 1 if none: galloping from lo, then bisection.
template <class Praedikat>
std::int64_t kleinstes(std::int64_t lo, std::int64_t hi, const Praedikat& wahr)
{
    std::int64_t schritt = 1;
    std::int64_t oben = lo;
    while (!wahr(oben)) {
        if (oben >= hi) {
            return hi + 1;
        }
        lo = oben + 1;
        oben = std::min(hi, oben + schritt);
        schritt *= 2;
    }
    while (lo < oben) {
        const std::int64_t mitte = lo + (oben - lo) / 2;
        if (wahr(mitte)) {
            oben = mitte;
        } else {
            lo = mitte + 1;
        }
    }
    return oben;
}

// The same, galloping both ways from a guess, so that a good guess costs a few calls.
template <class Praedikat>
std::int64_t kleinstes_bei(std::int64_t lo, std::int64_t hi, std::int64_t schaetzung, const Praedikat& wahr)
{
    schaetzung = std::clamp(schaetzung, lo, hi);
    if (!wahr(schaetzung)) {
        return kleinstes(schaetzung + 1, hi, wahr);
    }
    // wahr(oben) holds; look below it for the first place where it does not.
    std::int64_t oben = schaetzung;
    for (std::int64_t schritt = 1; oben > lo; schritt *= 2) {
        const std::int64_t unten = std::max(lo, oben - schritt);
        if (!wahr(unten)) {
            return kleinstes(unten + 1, oben, wahr);
        }
        oben = unten;
    }
    return oben;
}

}  // namespace plenvokat::statistik::suche
