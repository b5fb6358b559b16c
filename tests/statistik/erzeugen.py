#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the reference data beside it, once; the tests only read it.

    test.csv               300 cases of the conditional test: R's poisson.test,
                           statsmodels' cond-midp, and the true values by mpmath
    posterior.csv          50 pairs: posterior quantiles of the rate ratio by numerical
                           integration of the two gamma posteriors
    wahrscheinlichkeit.csv 300 pairs with times: P and 1 - P by mpmath

Needs Debian's r-base-core, python3-statsmodels and python3-mpmath. Run from anywhere:
    tests/statistik/erzeugen.py
"""

import csv
import io
import math
import multiprocessing
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

import mpmath as mp
import numpy
import scipy
import scipy.stats
import statsmodels
from statsmodels.stats.rates import test_poisson_2indep

HIER = os.path.dirname(os.path.abspath(__file__))
mp.mp.dps = 60
RELERR = 1 + 1e-7  # R's and scipy's fuzz, as the double they use


def zahl(x, stellen=25):
    """A value for the CSV: exact doubles as Python writes them, mpf with `stellen` digits."""
    if isinstance(x, float):
        return repr(x) if math.isfinite(x) else ("inf" if x > 0 else "nan")
    if x == mp.inf:
        return "inf"
    return mp.nstr(x, stellen, min_fixed=1, max_fixed=0)


class Binomial:
    """X ~ Binomial(n, p), each tail summed from its own end at 60 digits."""

    def __init__(self, n, p, q):
        self.n, self.p, self.q = n, mp.mpf(p), mp.mpf(q)
        self.lgn = mp.loggamma(n + 1)

    def dichte(self, k):
        if k < 0 or k > self.n:
            return mp.mpf(0)
        n, p, q = self.n, self.p, self.q
        return mp.exp(self.lgn - mp.loggamma(k + 1) - mp.loggamma(n - k + 1) + k * mp.log(p) + (n - k) * mp.log(q))

    def _summe(self, k, schritt):
        term = self.dichte(k)
        s, i = term, k
        while 0 <= i + schritt <= self.n:
            if schritt > 0:
                term *= mp.mpf(self.n - i) / (i + 1) * self.p / self.q
            else:
                term *= mp.mpf(i) / (self.n - i + 1) * self.q / self.p
            i += schritt
            s += term
            if term < s * mp.mpf(10) ** -66:
                break
        return s

    def ab(self, k):  # P(X >= k)
        if k <= 0:
            return mp.mpf(1)
        if k > self.n:
            return mp.mpf(0)
        if k > self.n * self.p:
            return self._summe(k, 1)
        return 1 - self.bis(k - 1)

    def bis(self, k):  # P(X <= k)
        if k < 0:
            return mp.mpf(0)
        if k >= self.n:
            return mp.mpf(1)
        if k < self.n * self.p:
            return self._summe(k, -1)
        return 1 - self.ab(k + 1)


def bruch(f):
    return mp.mpf(f.numerator) / f.denominator


def bedingt(k1, k2, t1, t2, r0):
    """X = k2 given n = k1 + k2, p = r0 t2 / (t1 + r0 t2), with p and q exact."""
    pf = Fraction(r0) * Fraction(t2) / (Fraction(t1) + Fraction(r0) * Fraction(t2))
    return Binomial(k1 + k2, bruch(pf), bruch(1 - pf)), pf


def zweiseitig(x, k, pf):
    """R's two-sided rule on the exact probabilities: (p-value, tails without the point)."""
    m = x.n * pf
    if x.n == 0 or k == m:
        return mp.mpf(1), None
    grenze = x.dichte(k) * mp.mpf(RELERR)
    if k < m:
        lo, hi = math.ceil(m), x.n + 1  # first i >= ceil(m) with P(X = i) <= grenze
        while lo < hi:
            mitte = (lo + hi) // 2
            if x.dichte(mitte) <= grenze:
                hi = mitte
            else:
                lo = mitte + 1
        ohne = x.bis(k - 1) + x.ab(lo)
    else:
        lo, hi = -1, math.floor(m)  # last i <= floor(m) with P(X = i) <= grenze
        while lo < hi:
            mitte = hi - (hi - lo) // 2
            if x.dichte(mitte) <= grenze:
                lo = mitte
            else:
                hi = mitte - 1
        ohne = x.bis(lo) + x.ab(k + 1)
    return min(mp.mpf(1), ohne + x.dichte(k)), ohne


def test_wahr(k1, k2, t1, t2, r0, alternative):
    """The exact p-value and the mid-p, at 60 digits."""
    x, pf = bedingt(k1, k2, t1, t2, r0)
    return test_bei(x, pf, k2, alternative)


def test_bei(x, pf, k2, alternative):
    halb = x.dichte(k2) / 2
    if alternative == "groesser":
        return x.ab(k2), x.ab(k2 + 1) + halb
    if alternative == "kleiner":
        return x.bis(k2), x.bis(k2 - 1) + halb
    p, ohne = zweiseitig(x, k2, pf)
    # statsmodels 0.13: min(1, two-sided p) - P(X = k) / 2
    return p, (1 - halb if p >= 1 else ohne + halb)


def newton(g, theta, name):
    """Newton on theta = log(p / q); g gives (value, derivative)."""
    for _ in range(60):
        w, a = g(theta)
        schritt = w / a
        theta -= schritt
        if abs(schritt) < mp.mpf(10) ** -45 * max(1, abs(theta)):
            return theta
    sys.exit(f"no convergence: {name}")


def grenzen_wahr(k1, k2, t1, t2, alternative, konfidenz, r_unten, r_oben):
    """Clopper-Pearson limits of the ratio at 60 digits, started from R's."""
    n, k = k1 + k2, k2
    aussen = 1 - mp.mpf(konfidenz)
    alpha = aussen / 2 if alternative == "zweiseitig" else aussen
    faktor = mp.mpf(t1) / mp.mpf(t2)

    def bei(theta):
        p = 1 / (1 + mp.exp(-theta))
        return Binomial(n, p, 1 - p if p < 0.5 else 1 / (1 + mp.exp(theta))), p

    def g_unten(theta):  # log P(X >= k) - log alpha
        x, p = bei(theta)
        f = x.ab(k)
        return mp.log(f) - mp.log(alpha), k * x.dichte(k) * x.q / f

    def g_oben(theta):  # log P(X <= k) - log alpha
        x, p = bei(theta)
        f = x.bis(k)
        return mp.log(f) - mp.log(alpha), -(n - k) * x.dichte(k) * p / f

    unten, oben = mp.mpf(0), mp.inf
    if alternative != "kleiner" and k > 0:
        start = mp.log(mp.mpf(r_unten) / faktor) if 0 < r_unten < math.inf else mp.mpf(0)
        unten = mp.exp(newton(g_unten, start, "lower limit")) * faktor
    if alternative != "groesser" and k < n:
        start = mp.log(mp.mpf(r_oben) / faktor) if 0 < r_oben < math.inf else mp.mpf(0)
        oben = mp.exp(newton(g_oben, start, "upper limit")) * faktor
    return unten, oben


def abweichung(peer, wahr):
    """Relative deviation, 0 when both are below 1e-300 or equal."""
    if peer == "" or peer is None:
        return None
    peer = float(peer)
    if wahr == mp.inf or peer == math.inf:
        return 0.0 if peer == math.inf and wahr == mp.inf else math.inf
    if abs(mp.mpf(peer) - wahr) <= mp.mpf(10) ** -300:
        return 0.0
    return float(abs(mp.mpf(peer) - wahr) / abs(wahr))


ZEITEN = [(1.0, 1.0), (1.0, 1.0), (60.0, 10.0), (10.0, 60.0), (1.0, 1000.0), (1000.0, 1.0), (3.0, 7.0),
          (0.25, 2.0), (1.0, 0.5), (37.0, 1.0), (1.0, 512.0), (999.0, 1.0)]
ALTERNATIVEN = ["groesser", "kleiner", "zweiseitig"]


def testfaelle(zufall):
    """300 cases: counts 0 ... 10^5, times equal and unequal, r0 in {0.5, 1, 2}, all three
    alternatives; the second count near, below or far from what r0 expects."""
    faelle = []
    feste = [(0, 0), (0, 5), (5, 0), (0, 100000), (100000, 0), (100000, 100000), (1, 100000), (100000, 1),
             (12, 30), (30, 12), (1, 1), (0, 1), (1, 0), (50000, 100000), (99999, 100000)]
    for i in range(300):
        alternative = ALTERNATIVEN[i % 3]
        r0 = [0.5, 1.0, 2.0][(i // 3) % 3]
        if i < 3 * len(feste):
            k1, k2 = feste[i // 3]
            t1, t2 = ZEITEN[(i // 3) % len(ZEITEN)] if i % 2 else (1.0, 1.0)
        else:
            t1, t2 = zufall.choice(ZEITEN) if zufall.random() < 0.8 else (
                float(zufall.randint(1, 1000)), float(zufall.randint(1, 1000)))
            k1 = 0 if zufall.random() < 0.05 else int(10 ** zufall.uniform(0, 5))
            erwartet = k1 * r0 * t2 / t1
            faktor = math.exp(zufall.gauss(0, [0.05, 0.3, 1.5][zufall.randint(0, 2)]))
            k2 = min(100000, max(0, round(erwartet * faktor + zufall.gauss(0, 1))))
            if zufall.random() < 0.5:
                k1, k2, t1, t2 = k2, k1, t2, t1
        konfidenz = 0.99 if i % 10 == 7 else 0.9 if i % 15 == 4 else 0.999999 if i % 50 == 11 else 0.95
        faelle.append((k1, k2, t1, t2, r0, alternative, konfidenz))
    return faelle


def bei_eigener_rundung(name, k1, k2, t1, t2, r0, alternative, wahr):
    """The true formula evaluated with the peer's own roundings: p and q = 1 - p as the doubles
    the peer computes them, or, for R's limits, p / (1 - p) of the true p rounded to a double."""
    n = k1 + k2
    if name in ("R unten", "R oben"):
        p = float(wahr * mp.mpf(t2) / mp.mpf(t1) / (1 + wahr * mp.mpf(t2) / mp.mpf(t1)))
        return mp.mpf(p / (1 - p) * t1 / t2)
    if name == "R p":
        p = r0 * t2 / (r0 * t2 + t1)
        q = 0.5 - p + 0.5
        nummer = 0
    else:
        r_d = r0 / (t1 / t2)
        p = r_d / (1 + r_d)
        q = 1 - p
        nummer = 1
    werte = test_bei(Binomial(n, mp.mpf(p), mp.mpf(q)), Fraction(p), k2, alternative)
    return werte[nummer]


def r_version():
    return subprocess.run(["Rscript", "-e", "cat(R.version.string)"], check=True, capture_output=True,
                          text=True).stdout.strip()


def test_csv(zufall):
    faelle = testfaelle(zufall)
    with tempfile.TemporaryDirectory() as ordner:
        ein, aus = os.path.join(ordner, "faelle.csv"), os.path.join(ordner, "r.csv")
        with open(ein, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["k1", "k2", "t1", "t2", "r0", "alternative", "konfidenz"])
            w.writerows([(k1, k2, repr(t1), repr(t2), repr(r0), a, repr(c)) for k1, k2, t1, t2, r0, a, c in faelle])
        subprocess.run(["Rscript", os.path.join(HIER, "poisson_test.R"), ein, aus], check=True)
        with open(aus) as f:
            r_werte = list(csv.DictReader(f))
    sm_namen = {"groesser": "larger", "kleiner": "smaller", "zweiseitig": "two-sided"}
    zeilen, hinweise = [], {}
    for (k1, k2, t1, t2, r0, alternative, konfidenz), r in zip(faelle, r_werte):
        try:
            sm = float(test_poisson_2indep(k2, numpy.float64(t2), k1, numpy.float64(t1), ratio_null=r0, method="cond-midp",
                                           alternative=sm_namen[alternative]).pvalue)
        except ValueError:  # scipy's binomtest wants n >= 1
            sm = ""
        p, mitte = test_wahr(k1, k2, t1, t2, r0, alternative)
        unten, oben = grenzen_wahr(k1, k2, t1, t2, alternative, konfidenz, float(r["r_unten"]), float(r["r_oben"]))
        hinweis = []
        for name, peer, wahr in (("R p", r["r_p"], p), ("R unten", r["r_unten"], unten),
                                 ("R oben", r["r_oben"], oben), ("statsmodels", sm, mitte)):
            a = abweichung(peer, wahr)
            if a is not None and a > 5e-13:
                eigen = abweichung(peer, bei_eigener_rundung(name, k1, k2, t1, t2, r0, alternative, wahr))
                hinweis.append(f"{name} {a:.1e} (at its own rounding {eigen:.1e})")
                hinweise[name] = hinweise.get(name, 0) + 1
        zeilen.append([k1, k2, repr(t1), repr(t2), repr(r0), alternative, repr(konfidenz), r["r_p"], r["r_unten"],
                       r["r_oben"], "" if sm == "" else repr(sm), zahl(p), zahl(mitte), zahl(unten), zahl(oben),
                       " ".join(hinweis)])
    kopf = [
        "The conditional test of the second rate over the first against r0, made by erzeugen.py.",
        f"Peers: {r_version()}, poisson.test(c(k2, k1), c(t2, t1), r = r0, alternative, conf.level = konfidenz);",
        f"statsmodels {statsmodels.__version__} (scipy {scipy.__version__}) test_poisson_2indep(k2, t2, k1, t1, "
        "ratio_null = r0, method = 'cond-midp').",
        f"True values: mpmath {mp.__version__} at 60 digits, written with 25: p and q = 1 - p exact from the",
        "doubles t1, t2, r0; each binomial tail summed from its own end; R's two-sided rule on those",
        "probabilities; the limits by Newton's method on log(p / q), started from R's.",
        "hinweis: a peer that is more than 5e-13 (relative) from the true value, and by how much.",
        f"Rows with a hinweis: {hinweise or 'none'}.",
        "Why: both peers round p = r0 t2 / (t1 + r0 t2) to a double and take q = 1 - p from it; a tail's",
        "relative error is then about |k - n p| times p's. R's limits p / (1 - p) lose digits when p is near 1.",
        "The number in brackets is the peer's distance from the true formulas evaluated with those roundings.",
        "Where that stays above 1e-13 for statsmodels, scipy's binomial tails are the cause (Boost in double",
        "precision): at statsmodels' own p, binom.cdf(58826, 68729, p) is 1.8e-12 from mpmath's value.",
        "Below the doubles' range R writes 9.9e-324 where the true p-value is 5e-47708; both are within 1e-300.",
        "statsmodels gives no two-sided answer for k1 = k2 = 0 (scipy wants n >= 1), and it is called with",
        "numpy floats: with Python floats it raises ZeroDivisionError for k1 = 0 (its ratio estimate).",
    ]
    return kopf, ["k1", "k2", "t1", "t2", "r0", "alternative", "konfidenz", "r_p", "r_unten", "r_oben", "sm_mitte",
                  "p_exakt", "p_mitte", "unten", "oben", "hinweis"], zeilen


def gamma_schwanz(b, z, oben):
    """The regularized upper or lower incomplete gamma function. mpmath's series for one tail
    may not converge near z = b; there the other tail is far from 0, so 1 minus it keeps the digits."""
    try:
        return mp.gammainc(b, z, mp.inf, regularized=True) if oben else mp.gammainc(b, 0, z, regularized=True)
    except mp.libmp.libhyper.NoConvergence:
        return 1 - (mp.gammainc(b, 0, z, regularized=True) if oben else mp.gammainc(b, z, mp.inf, regularized=True))


def posterior_wahr(k1, k2, t1, t2, q):
    """r with P(rho <= r) = q, rho = (lambda2 / t2) / (lambda1 / t1), lambda_i ~ Gamma(k_i + 1, 1):
    P(rho <= r) = integral of Gamma(a) density(u) * P(lambda2 <= c u), c = r t2 / t1, by mp.quad.
    Newton's step uses the ratio's density; the root is where the integral equals q."""
    a, b = k1 + 1, k2 + 1
    mp.mp.dps = 40

    def integral(r):
        c = r * mp.mpf(t2) / mp.mpf(t1)
        oben = q > 0.5  # integrate the smaller tail

        def f(u):
            if u == 0:
                return mp.mpf(0)
            z = c * u
            return mp.exp((a - 1) * mp.log(u) - u - mp.loggamma(a)) * gamma_schwanz(b, z, oben)

        # Breaks where lambda1's density peaks and where lambda2's distribution function steps.
        stufen = (-30, -10, -4, -1, 0, 1, 4, 10, 30, 60)
        punkte = sorted({mp.mpf(0)} | {max(mp.mpf(0), a - 1 + s * mp.sqrt(a)) for s in stufen}
                        | {max(mp.mpf(0), (b - 1 + s * mp.sqrt(b)) / c) for s in stufen})
        return mp.quad(f, punkte + [mp.inf]), oben

    def dichte(r):  # d/dr I_y(b, a), y = r t2 / (t1 + r t2)
        s = mp.mpf(t1) + r * mp.mpf(t2)
        y = r * mp.mpf(t2) / s
        return y ** (b - 1) * (1 - y) ** (a - 1) / mp.beta(b, a) * mp.mpf(t1) * mp.mpf(t2) / s ** 2

    ziel = mp.mpf(1) - mp.mpf(q) if q > 0.5 else mp.mpf(q)
    r = mp.mpf(t1) / mp.mpf(t2) * scipy.stats.beta.ppf(q, b, a) / scipy.stats.beta.isf(q, a, b)  # start only
    for _ in range(30):
        wert, oben = integral(r)
        schritt = (wert - ziel) / dichte(r) * (-1 if oben else 1)
        r -= schritt
        if abs(schritt) < mp.mpf(10) ** -34 * r:
            wert, oben = integral(r)
            if abs(wert - ziel) > mp.mpf(10) ** -30 * ziel:
                sys.exit(f"posterior: integral off at {k1} {k2} {t1} {t2} {q}")
            mp.mp.dps = 60
            return r
    sys.exit(f"posterior: no convergence at {k1} {k2} {t1} {t2} {q}")


def posterior_csv(zufall):
    paare = [(0, 0, 1.0, 1.0), (0, 0, 60.0, 10.0), (0, 1, 1.0, 1.0), (1, 0, 1.0, 1.0), (0, 10, 1.0, 1000.0),
             (10, 0, 1000.0, 1.0), (0, 3, 0.25, 2.0), (3, 0, 1.0, 1e-9), (0, 10000, 1.0, 1.0), (10000, 0, 1.0, 1.0),
             (0, 0, 1e-100, 1e100), (12, 30, 1.0, 1.0), (120, 35, 60.0, 10.0)]
    while len(paare) < 50:
        k1 = 0 if zufall.random() < 0.15 else int(10 ** zufall.uniform(0, 4))
        k2 = 0 if zufall.random() < 0.15 else int(10 ** zufall.uniform(0, 4))
        t1, t2 = zufall.choice(ZEITEN) if zufall.random() < 0.7 else (10 ** zufall.uniform(-5, 5), 10 ** zufall.uniform(-5, 5))
        paare.append((k1, k2, t1, t2))
    with multiprocessing.Pool(6) as pool:
        werte = pool.starmap(posterior_wahr, [(*paar, q) for paar in paare for q in (0.025, 0.5, 0.975)])
    zeilen = [[k1, k2, repr(t1), repr(t2)] + [zahl(r, 32) for r in werte[3 * i:3 * i + 3]]
              for i, (k1, k2, t1, t2) in enumerate(paare)]
    kopf = [
        "Posterior quantiles of rho = (lambda2 / t2) / (lambda1 / t1), flat priors, made by erzeugen.py:",
        f"mpmath {mp.__version__} at 40 digits, written with 32. P(rho <= r) as the integral over lambda1's",
        "gamma posterior of lambda2's gamma distribution function (mp.quad, mp.gammainc), each tail",
        "integrated as itself, broken where either function changes fast; r solved by Newton's method",
        "to 34 digits.",
    ]
    return kopf, ["k1", "k2", "t1", "t2", "q0025", "q05", "q0975"], zeilen


def wahrscheinlichkeit_csv(zufall):
    """P(lambda2 / t2 > lambda1 / t1) = I_x(k1 + 1, k2 + 1) = P(Binomial(k1 + k2 + 1, x) >= k1 + 1)."""
    zeilen, geprueft = [], 0
    while len(zeilen) < 300:
        t1 = 10 ** zufall.uniform(-300, 300)
        t2 = t1 * 10 ** zufall.uniform(-12, 12)
        if not 1e-300 <= t2 <= 1e300:
            continue
        k1 = 0 if zufall.random() < 0.05 else int(10 ** zufall.uniform(0, 5))
        erwartet = (k1 + 1) * t2 / t1
        k2 = 0 if zufall.random() < 0.05 else int(min(1e5, max(0, erwartet * math.exp(zufall.gauss(0, 0.3)))))
        xf = Fraction(t1) / (Fraction(t1) + Fraction(t2))
        x = Binomial(k1 + k2 + 1, bruch(xf), bruch(1 - xf))
        p, komplement = x.ab(k1 + 1), x.bis(k1)
        if min(p, komplement) < mp.mpf(10) ** -300:  # beyond doubles' normal range
            continue
        if k1 + k2 < 200 and geprueft < 40:  # the tail sums against mpmath's own betainc
            geprueft += 1
            b = mp.betainc(k1 + 1, k2 + 1, 0, bruch(xf), regularized=True)
            if abs(b - p) > mp.mpf(10) ** -45 * p:
                sys.exit(f"tail sum and betainc disagree at {k1} {k2} {t1} {t2}")
        zeilen.append([k1, k2, repr(t1), repr(t2), zahl(p), zahl(komplement)])
    # The hard ends, fixed: 10^7 counts near the mean and far beyond it, results in the
    # subnormals and below them.
    feste = [(10000000, 10000000, 1.0, 1.0), (10000000, 10003000, 1.0, 1.0), (9990000, 10000000, 1.0, 1.0),
             (7000000, 7010000, 1.3, 1.3013), (10000000, 9000000, 1.0, 1.0), (0, 1060, 1.0, 1.0),
             (2, 1040, 1.0, 1.0), (1, 1071, 1.0, 1.0), (0, 1100, 1.0, 1.0), (1040, 2, 1.0, 1.0)]
    for k1, k2, t1, t2 in feste:
        xf = Fraction(t1) / (Fraction(t1) + Fraction(t2))
        x = Binomial(k1 + k2 + 1, bruch(xf), bruch(1 - xf))
        zeilen.append([k1, k2, repr(t1), repr(t2), zahl(x.ab(k1 + 1)), zahl(x.bis(k1))])
    kopf = [
        "P(lambda2 / t2 > lambda1 / t1) with flat priors and its complement, made by erzeugen.py:",
        f"mpmath {mp.__version__} at 60 digits, written with 25. x = t1 / (t1 + t2) exact from the doubles;",
        "I_x(k1 + 1, k2 + 1) = P(Binomial(k1 + k2 + 1, x) >= k1 + 1), each tail summed from its own end;",
        f"{geprueft} rows with k1 + k2 < 200 checked against mp.betainc to 1e-45. Times 1e-300 ... 1e300,",
        "t2 / t1 within 1e-12 ... 1e12; rows whose P or 1 - P is below 1e-300 are not drawn. Then",
        f"{len(feste)} fixed rows: 10^7 counts, and results below 1e-300.",
    ]
    return kopf, ["k1", "k2", "t1", "t2", "wahrscheinlichkeit", "irrtum"], zeilen


def schreiben(name, kopf, spalten, zeilen):
    with open(os.path.join(HIER, name), "w", newline="") as f:
        f.write("# SPDX-FileCopyrightText: 2026 Plenvokat developers\n# SPDX-License-Identifier: GPL-3.0-or-later\n")
        f.writelines(f"# {z}\n" for z in kopf)
        text = io.StringIO()
        w = csv.writer(text, lineterminator="\n")
        w.writerow(spalten)
        w.writerows(zeilen)
        f.write(text.getvalue())


def main():
    teile = sys.argv[1:] or ["test", "posterior", "wahrscheinlichkeit"]
    for teil, machen in (("test", test_csv), ("posterior", posterior_csv), ("wahrscheinlichkeit", wahrscheinlichkeit_csv)):
        if teil in teile:
            schreiben(f"{teil}.csv", *machen(random.Random(19)))
            print(f"{teil}.csv written")


if __name__ == "__main__":
    main()
