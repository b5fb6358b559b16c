#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Builds of the page side by side in one run, each against the native program in
turn: (10^7, 10^7) in the page's worker against plenvokat_nativlauf, and a table of
10^5 rows on one worker against plenvokat-rechnen --tabelle -j 1; and each build's size.
Each page runs in a headless chromium of its own, loaded once; every round times
the native program and each page in turn, so that the machine's load falls on all alike.

    bench/web_vergleich.py OLD/seite build-web/seite [--runden 7]
"""

import argparse
import gzip
import json
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import web_bench
from web_bench import browser, warten

WURZEL = Path(__file__).resolve().parents[1]


def groesse(ordner):
    dateien = [p for p in Path(ordner).rglob('*') if p.is_file()]
    return (sum(p.stat().st_size for p in dateien) / 1000,
            sum(len(gzip.compress(p.read_bytes(), 9)) for p in dateien) / 1000)


def main():
    teile = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    teile.add_argument('seiten', nargs='+', help='folders of built pages (build-web/seite)')
    teile.add_argument('--nativ', default=str(WURZEL / 'build' / 'bench' / 'plenvokat_nativlauf'))
    teile.add_argument('--rechner', default=str(WURZEL / 'build' / 'rechner' / 'plenvokat-rechnen'))
    teile.add_argument('--runden', type=int, default=7)
    teile.add_argument('--zeilen', type=int, default=100_000)
    o = teile.parse_args()

    for ordner in o.seiten:
        roh, gepackt = groesse(ordner)
        print(f'{ordner}: {roh:.1f} kB, gzip -9 {gepackt:.1f} kB')

    eingabe = web_bench.tabelle(o.zeilen).encode()
    ablage = tempfile.TemporaryDirectory()
    datei = Path(ablage.name) / 'tabelle.csv'
    datei.write_bytes(eingabe)
    server, seiten = [], []
    try:
        for ordner in o.seiten:
            server.append(browser.Server(ordner))
            seiten.append(browser.Browser())
            seiten[-1].treiber.get(server[-1].adresse)
            warten(lambda: seiten[-1].treiber.execute_script('return document.activeElement.id') == 'Editk1',
                   'the page')
        nativ, tabelle = [], []
        werk = [[] for _ in seiten]
        zeilen = [[] for _ in seiten]
        for _ in range(o.runden):
            nativ.append(float(subprocess.run([o.nativ, '10000000', '10000000', '3'], check=True,
                                              capture_output=True, text=True).stdout.split()[0]))
            for i, s in enumerate(seiten):
                werk[i].append(web_bench.langlauf(s.treiber)[0])
            anfang = time.monotonic()
            subprocess.run([o.rechner, '--tabelle', '-j', '1'], input=eingabe, check=True, stdout=subprocess.DEVNULL)
            tabelle.append((time.monotonic() - anfang) * 1000)
            for i, s in enumerate(seiten):
                zeilen[i].append(web_bench.hochladen(s.treiber, datei, 1))
        print(f'(10^7, 10^7) native: {min(nativ):.1f} ms, runs {json.dumps([round(x, 1) for x in nativ])}')
        for ordner, w in zip(o.seiten, werk):
            print(f'  {ordner}: worker {min(w):.1f} ms, {min(w) / min(nativ):.3f} x native; '
                  f'runs {json.dumps([round(x, 1) for x in w])}')
        print(f'table of {o.zeilen} rows, plenvokat-rechnen --tabelle -j 1: {min(tabelle):.0f} ms, '
              f'runs {json.dumps([round(x) for x in tabelle])}')
        for ordner, z in zip(o.seiten, zeilen):
            print(f'  {ordner}: one worker {min(z):.0f} ms, {min(z) / min(tabelle):.3f} x one native thread; '
                  f'runs {json.dumps([round(x) for x in z])}')
    finally:
        for s in seiten:
            s.beenden()
        for s in server:
            s.beenden()
    return 0


if __name__ == '__main__':
    sys.exit(main())
