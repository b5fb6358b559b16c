#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Python package against plenvokat-rechnen --tabelle on the same pairs and the same
cores, side by side in each round: 10^6 pairs of counts up to 1000 (a fixed seed), the
command line reading them from a CSV file and writing to /dev/null, the package from
arrays in memory into a DataFrame or arrays. Each figure with the share of CPU time
the host took meanwhile (steal, /proc/stat), and the ratio to the command line's run
of the same kind in the same round.

    bench/python_bench.py [--rechnen build/rechner/plenvokat-rechnen] [--runden 3] [-j N]

The package is imported from build/python unless PYTHONPATH finds another.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

WURZEL = Path(__file__).resolve().parents[1]
sys.path.append(str(WURZEL / "build" / "python"))

import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

import plenvokat  # noqa: E402


def prozessorzeiten():
    """All CPU time of the machine and the share stolen by its host, in ticks."""
    with open("/proc/stat", encoding="ascii") as f:
        werte = [int(x) for x in f.readline().split()[1:9]]
    return sum(werte), werte[7]


def gemessen(aufgabe):
    """Seconds of aufgabe() and the steal share meanwhile."""
    gesamt, gestohlen = prozessorzeiten()
    anfang = time.perf_counter()
    aufgabe()
    sekunden = time.perf_counter() - anfang
    gesamt2, gestohlen2 = prozessorzeiten()
    return sekunden, (gestohlen2 - gestohlen) / max(1, gesamt2 - gesamt)


def main():
    teil = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    teil.add_argument("--rechnen", default=str(WURZEL / "build" / "rechner" / "plenvokat-rechnen"))
    teil.add_argument("--runden", type=int, default=3)
    teil.add_argument("--zeilen", type=int, default=1_000_000)
    teil.add_argument("-j", "--jobs", type=int, default=len(os.sched_getaffinity(0)))
    a = teil.parse_args()

    rng = np.random.default_rng(42)
    k1 = rng.integers(0, 1001, a.zeilen)
    k2 = rng.integers(0, 1001, a.zeilen)
    df = pd.DataFrame({"k1": k1, "k2": k2})
    with tempfile.TemporaryDirectory() as ordner:
        datei = Path(ordner) / "paare.csv"
        df.to_csv(datei, index=False)

        def befehlszeile(*optionen):
            def lauf():
                with open(os.devnull, "wb") as nichts:
                    subprocess.run([a.rechnen, "--tabelle", str(datei), "-j", str(a.jobs), *optionen],
                                   stdout=nichts, check=True)
            return lauf

        j = a.jobs
        laeufe = [
            ("plenvokat-rechnen --tabelle", None, befehlszeile()),
            ("tabelle(df)", 0, lambda: plenvokat.tabelle(df, kerne=j)),
            ("texte(k1, k2)", 0, lambda: plenvokat.texte(k1, k2, kerne=j)),
            ("wahrscheinlichkeit(k1, k2)", 0, lambda: plenvokat.wahrscheinlichkeit(k1, k2, kerne=j)),
            ("reihe(k1, k2)", 0, lambda: plenvokat.reihe(k1, k2, kerne=j)),
            ("plenvokat-rechnen --tabelle --intervall --test", None, befehlszeile("--intervall", "--test")),
            ("tabelle(df, intervall=True, test=True)", 5,
             lambda: plenvokat.tabelle(df, intervall=True, test=True, kerne=j)),
            ("auswerten(k1, k2)", 5, lambda: plenvokat.auswerten(k1, k2, kerne=j)),
        ]
        print(f"{a.zeilen} pairs, counts 0 to 1000, {j} threads, {len(os.sched_getaffinity(0))} cores; "
              f"load average {os.getloadavg()[0]:.1f} before")
        ergebnisse = {name: [] for name, _, _ in laeufe}
        for runde in range(1, a.runden + 1):
            sekunden = []
            for name, bezug, aufgabe in laeufe:
                s, gestohlen = gemessen(aufgabe)
                sekunden.append(s)
                verhaeltnis = "" if bezug is None else f"{s / sekunden[bezug]:6.2f} x"
                ergebnisse[name].append(s / sekunden[bezug] if bezug is not None else None)
                print(f"round {runde}  {name:48} {s:7.3f} s  {a.zeilen / s:10,.0f} rows/s  {verhaeltnis:9}"
                      f"  steal {100 * gestohlen:4.1f} %")
        print(f"load average {os.getloadavg()[0]:.1f} after")
        print("ratios to the command line's run of the same kind in the same round: lowest-highest, median")
        for name, werte in ergebnisse.items():
            if werte[0] is not None:
                print(f"  {name:48} {min(werte):.2f}-{max(werte):.2f} x, {statistics.median(werte):.2f} x")


if __name__ == "__main__":
    main()
