#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the reference data of the reporting quantities, once; the tests only read it.

    nachweis.csv  200 cases of DIN ISO 11929-1 (elementary model, preset times), 40 of
                  them with a known background rate: every quantity by mpmath at 50 digits
    nullrate.csv  60 one-sample cases against a known rate: R's poisson.test(k2, t2, r = R0)
                  and P(lambda2 / t2 > R0) = Q(k2 + 1, R0 t2) by mpmath

Needs Debian's r-base-core and python3-mpmath. Run from anywhere:
    tests/statistik/nachweis_erzeugen.py
"""

import csv
import io
import os
import random
import subprocess
import tempfile

import mpmath as mp

HIER = os.path.dirname(os.path.abspath(__file__))
mp.mp.dps = 50


def zahl(x):
    if isinstance(x, float):
        return repr(x)
    if x == mp.inf:
        return "inf"
    return mp.nstr(x, 25, min_fixed=1, max_fixed=0)


def quantil(p):
    """Phi^-1(p) by root finding on mpmath's normal distribution function."""
    p = mp.mpf(p)
    return mp.findroot(lambda z: mp.ncdf(z) - p, mp.sqrt(2) * mp.erfinv(2 * p - 1))


def iso(k1, k2, t1, t2, r0, w, urel, alpha, beta, ueberdeckung):
    """Every quantity as the standard states it; t1 = None: the rate r0 is known."""
    k2, t2, w, urel = mp.mpf(k2), mp.mpf(t2), mp.mpf(w), mp.mpf(urel)
    if t1 is None:
        r0, var0, kehr = mp.mpf(r0), mp.mpf(0), mp.mpf(0)
    else:
        t1 = mp.mpf(t1)
        r0, var0, kehr = k1 / t1, k1 / t1**2, 1 / t1
    ka, kb = quantil(1 - mp.mpf(alpha)), quantil(1 - mp.mpf(beta))
    y = w * (k2 / t2 - r0)
    u = mp.sqrt(w**2 * (k2 / t2**2 + var0) + y**2 * urel**2)

    def utilde(yt):
        return mp.sqrt(w**2 * ((yt / w + r0) / t2 + r0 * kehr) + yt**2 * urel**2)

    ystern = ka * utilde(0)
    if kb * urel >= 1:
        yraute = None
    else:
        # The standard's iteration y# = y* + k_(1-beta) u~(y#), to 50 digits.
        yraute = 2 * ystern + mp.mpf(1e-30)
        for _ in range(10000):
            neu = ystern + kb * utilde(yraute)
            if abs(neu - yraute) < mp.mpf(10) ** -45 * neu:
                break
            yraute = neu
        yraute = neu
    omega = mp.ncdf(y / u)
    dach = y + u * mp.exp(-(y**2) / (2 * u**2)) / (omega * mp.sqrt(2 * mp.pi))
    udach = mp.sqrt(u**2 - (dach - y) * dach)
    gamma = 1 - mp.mpf(ueberdeckung)
    p = omega * (1 - gamma / 2)
    q = 1 - omega * gamma / 2
    unten = y - quantil(p) * u
    oben = y + quantil(q) * u
    return [y, u, ystern, yraute, dach, udach, unten, oben, 1 if y > ystern else 0]


def nachweis_csv(z):
    stufen = [0.05, 0.01, 0.001, 0.1, 0.0013498980316301, 0.2]
    zeilen = []
    for i in range(200):
        bekannt = i >= 160
        t2 = float(z.choice([1.0, 60.0, 360.0, 1000.0, round(z.uniform(0.1, 5000), 3)]))
        t1 = float(z.choice([t2, 10 * t2, round(z.uniform(0.5, 20), 2) * t2]))
        rate = 10 ** z.uniform(-2, 2)
        r0 = round(10 ** z.uniform(-2, 1.5), 4) if bekannt else None
        k1 = 0 if i % 37 == 5 else int(z.expovariate(1 / (rate * t1)))
        hintergrund = r0 if bekannt else k1 / t1
        # Gross counts around, below and above the background, none so far below that
        # y / u is under -8.
        faktor = z.choice([0.7, 1.0, 1.05, 1.2, 2.0, 5.0])
        k2 = 0 if i % 41 == 7 else max(0, int(hintergrund * t2 * faktor + z.gauss(0, 2)))
        if k2 == 0 and (k1 == 0 or bekannt):
            k2 = 3  # no count and a known background: no uncertainty at all
        w = float(z.choice([1.0, 1.0, 11.11111111111111, round(10 ** z.uniform(-3, 3), 6)]))
        urel = float(z.choice([0.0, 0.0, 0.05, 0.19909, round(z.uniform(0, 0.5), 4)]))
        alpha, beta = float(z.choice(stufen)), float(z.choice(stufen))
        ueberdeckung = float(z.choice([0.95, 0.9, 0.99, 0.6827]))
        werte = iso(k1, k2, None if bekannt else t1, t2, r0, w, urel, alpha, beta, ueberdeckung)
        if werte[1] > 0 and werte[0] / werte[1] < -8:
            k2 = int(hintergrund * t2)
            werte = iso(k1, k2, None if bekannt else t1, t2, r0, w, urel, alpha, beta, ueberdeckung)
        zeilen.append(
            [k1 if not bekannt else "", k2, repr(t1) if not bekannt else "", repr(t2), repr(r0) if bekannt else "",
             repr(w), repr(urel), repr(alpha), repr(beta), repr(ueberdeckung)]
            + [zahl(x) if x is not None else "" for x in werte[:-1]] + [werte[-1]])
    kopf = [
        "DIN ISO 11929-1:2019, elementary model with preset times, made by nachweis_erzeugen.py:",
        f"mpmath {mp.__version__} at 50 digits, written with 25. k_p = Phi^-1(p) by findroot on mp.ncdf;",
        "y# by the standard's fixed-point iteration y# = y* + k_(1-beta) u~(y#), empty when",
        "k_(1-beta) u_rel(w) >= 1. An empty k1 and t1: the background rate nullrate is known.",
    ]
    spalten = ["k1", "k2", "t1", "t2", "nullrate", "w", "urel", "alpha", "beta", "ueberdeckung", "nettowert",
               "unsicherheit", "erkennungsgrenze", "nachweisgrenze", "schaetzwert", "schaetzwert_unsicherheit",
               "ueberdeckung_unten", "ueberdeckung_oben", "erkannt"]
    return kopf, spalten, zeilen


def nullrate_csv(z):
    faelle = []
    for i in range(60):
        t2 = float(z.choice([1.0, 10.0, 0.5, round(z.uniform(0.1, 100), 3)]))
        r0 = float(round(10 ** z.uniform(-1, 2), 3))
        k2 = 0 if i % 23 == 3 else max(0, int(r0 * t2 * z.choice([0.5, 1.0, 1.3, 2.0]) + z.gauss(0, 3)))
        alternative = ("groesser", "kleiner", "zweiseitig")[i % 3]
        faelle.append((k2, t2, r0, alternative, float(z.choice([0.95, 0.9, 0.99]))))
    with tempfile.TemporaryDirectory() as ordner:
        ein, aus = os.path.join(ordner, "ein.csv"), os.path.join(ordner, "aus.csv")
        with open(ein, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["k2", "t2", "r0", "alternative", "konfidenz"])
            w.writerows([(k, repr(t), repr(r), a, repr(c)) for k, t, r, a, c in faelle])
        subprocess.run(["Rscript", os.path.join(HIER, "nullrate_test.R"), ein, aus], check=True)
        with open(aus) as f:
            r = list(csv.DictReader(f))
        version = subprocess.run(["Rscript", "-e", "cat(R.version.string)"], capture_output=True, text=True,
                                 check=True).stdout
    zeilen = []
    for (k2, t2, r0, alternative, konfidenz), antwort in zip(faelle, r):
        mu = mp.mpf(r0) * mp.mpf(t2)
        wahr = mp.gammainc(k2 + 1, mu, mp.inf, regularized=True)
        zeilen.append([k2, repr(t2), repr(r0), alternative, repr(konfidenz), antwort["r_p"], antwort["r_unten"],
                       antwort["r_oben"], zahl(wahr), zahl(1 - wahr if wahr < 0.5 else
                                                          mp.gammainc(k2 + 1, 0, mu, regularized=True))])
    kopf = [
        "The one-sample test against a known rate R0, made by nachweis_erzeugen.py.",
        f"Peer: {version}, poisson.test(k2, t2, r = R0, alternative, conf.level = konfidenz).",
        f"wahrscheinlichkeit = Q(k2 + 1, R0 t2), irrtum = P(k2 + 1, R0 t2): mpmath {mp.__version__} at 50 digits.",
    ]
    spalten = ["k2", "t2", "nullrate", "alternative", "konfidenz", "r_p", "r_unten", "r_oben", "wahrscheinlichkeit",
               "irrtum"]
    return kopf, spalten, zeilen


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
    schreiben("nachweis.csv", *nachweis_csv(random.Random(11929)))
    schreiben("nullrate.csv", *nullrate_csv(random.Random(11930)))
    print("nachweis.csv, nullrate.csv written")


if __name__ == "__main__":
    main()
