// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The double-double sum keeps hi its sum rounded to nearest: without the last
// renormalisation hi can be one ulp off, which no stored reference reaches.

#include "doppelt.h"

#include <gtest/gtest.h>

using plenvokat::statistik::doppelt::Doppelt;

namespace {

TEST(Doppelt, SummeRundetHiZumNaechsten)
{
    const Doppelt a{0x1.7e54ca6ae7ffep+0, 0x1.fffffffffffffp-54};
    const Doppelt b{-0x1.7f86157a93f9ap-1, 0x1p-54};
    const Doppelt s = a + b;
    // hi + lo exactly, by mpmath at 300 bits
    EXPECT_EQ(s.hi, 0x1.7d237f5b3c063p-1);
    EXPECT_EQ(s.lo, 0x1.ffffffffffffep-55);
    EXPECT_EQ((b + a).hi, s.hi);
    EXPECT_EQ(s.hi + s.lo, s.hi);
}

}  // namespace
