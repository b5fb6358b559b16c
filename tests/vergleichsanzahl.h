// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How many values a comparison against a slow exact way draws: PLENVOKAT_VERGLEICHE,
// 10^6 when it is not set.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace plenvokat {

inline std::uint64_t vergleichsanzahl()
{
    const char* wert = std::getenv("PLENVOKAT_VERGLEICHE");
    std::uint64_t anzahl = 1'000'000;
    if (wert != nullptr) {
        std::from_chars(wert, wert + std::string_view(wert).size(), anzahl);
    }
    return anzahl;
}

}  // namespace plenvokat
