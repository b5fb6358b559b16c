#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes zeitenreferenz.h: I_x(k1+1, k2+1) and 1 - I_x to 50 digits (mpmath), for
300 pairs with times. The times are 2^e and (2^j - 1) 2^e, so that x = T1/(T1+T2) is
a double exactly: what is measured is then the computation, not the rounding of x.
Run once: python3 zeitenreferenz.py > zeitenreferenz.h (needs python3-mpmath)."""
import random

import mpmath

mpmath.mp.dps = 60


def schwanz(a, b, x):
    """I_x(a, b) and 1 - I_x(a, b) for whole a, b: the binomial tails of n = a + b - 1
    trials, the smaller one summed from its end term on until the terms are gone."""
    n = a + b - 1
    y = 1 - x
    oben = a > n * x  # I_x is the upper tail, j >= a, and the smaller one
    j = a if oben else a - 1
    glied = mpmath.binomial(n, j) * x**j * y ** (n - j)
    summe = mpmath.mpf(0)
    while 0 <= j <= n and (glied > summe * mpmath.mpf("1e-70") or summe == 0):
        summe += glied
        if oben:
            glied *= mpmath.mpf(n - j) / (j + 1) * x / y
            j += 1
        else:
            glied *= mpmath.mpf(j) / (n - j + 1) * y / x
            j -= 1
    return (summe, 1 - summe) if oben else (1 - summe, summe)


zufall = random.Random(20261221)
zeilen = []
while len(zeilen) < 300:
    k1 = int(10 ** zufall.uniform(0, 5)) - 1
    k2 = int(10 ** zufall.uniform(0, 5)) - 1
    j = zufall.randint(1, 40)  # ratios up to 2^40, about 1.1e12
    e = zufall.randint(-990, 950)  # times from about 1e-298 to 1e298
    t1, t2 = mpmath.ldexp(1, e), mpmath.ldexp(2**j - 1, e)
    if zufall.random() < 0.5:
        t1, t2 = t2, t1
    x = t1 / (t1 + t2)
    a, b = k1 + 1, k2 + 1
    p, q = schwanz(a, b, x)
    if min(p, q) < mpmath.mpf("1e-300"):
        continue  # below the doubles' normal range: no relative error to speak of
    zeilen.append((k1, k2, t1, t2, p, q))

# REUSE-IgnoreStart
print("// SPDX-FileCopyrightText: 2026 Plenvokat developers")
print("// SPDX-License-Identifier: GPL-3.0-or-later")
# REUSE-IgnoreEnd
print()
print("// Written by zeitenreferenz.py (mpmath, 50 digits); do not edit.")
print("#pragma once")
print()
print("#include <array>")
print("#include <cstdint>")
print()
print("namespace plenvokat::pruefung {")
print()
print("struct Zeitenreferenz {")
print("    std::int32_t k1, k2;")
print("    double t1, t2;")
print("    double wahrscheinlichkeit, irrtum;")
print("};")
print()
print(f"inline constexpr std::array<Zeitenreferenz, {len(zeilen)}> zeitenreferenz{{{{")
for k1, k2, t1, t2, p, q in zeilen:
    f = lambda v: mpmath.nstr(v, 25, min_fixed=1, max_fixed=0)
    print(f"    {{{k1}, {k2}, {f(t1)}, {f(t2)}, {f(p)}, {f(q)}}},")
print("}};")
print()
print("}  // namespace plenvokat::pruefung")
