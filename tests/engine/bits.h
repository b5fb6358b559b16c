// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A double's bits and back, for tests that compare or draw doubles bit for bit; also
// where the library lacks std::bit_cast (emscripten's libc++).
#pragma once

#include <cstdint>
#include <cstring>

namespace plenvokat {

inline std::uint64_t bitsvon(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline double ausbits(std::uint64_t bits)
{
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace plenvokat
