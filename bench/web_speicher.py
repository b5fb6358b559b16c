#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The page's memory while it computes a large table: a generated table of about
300 MB uploaded into headless chromium, the private memory (USS) of its renderer (the page
and its workers) sampled every 50 ms until the download is there, and the largest sum
printed beside the table's size and time.

    bench/web_speicher.py [--mb 300] [--werke 4]
"""

import argparse
import sys
import tempfile
import threading
import time
from pathlib import Path

import psutil

WURZEL = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(WURZEL / 'tests' / 'web'))
sys.path.insert(0, str(WURZEL / 'bench'))
import browser  # noqa: E402
from web_bench import hochladen  # noqa: E402


def tabelle(datei, megabytes):
    zeile = 0
    with open(datei, 'w', encoding='ascii') as aus:
        aus.write('probe,k1,k2\n')
        while aus.tell() < megabytes << 20:
            aus.write(''.join(f'"Probe {zeile + i:09d} {"x" * 90}",{(zeile + i) % 50},{(zeile + i) % 70}\n'
                              for i in range(10000)))
            zeile += 10000
    return zeile


def renderer(treiber_pid):
    """The renderer processes below chromedriver: the page and its workers."""
    prozesse = []
    for p in psutil.Process(treiber_pid).children(recursive=True):
        try:
            if '--type=renderer' in p.cmdline():
                prozesse.append(p)
        except psutil.Error:
            pass
    return prozesse


def main():
    argumente = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    argumente.add_argument('--mb', type=int, default=300)
    argumente.add_argument('--werke', type=int, default=4)
    a = argumente.parse_args()
    with tempfile.TemporaryDirectory() as ordner:
        datei = Path(ordner) / 'gross.csv'
        zeilen = tabelle(datei, a.mb)
        server = browser.Server()
        b = browser.Browser()
        hoechst = {}  # each renderer's largest private memory
        fertig = threading.Event()

        def messen():
            while not fertig.is_set():
                for p in renderer(b.dienst.process.pid):
                    try:
                        hoechst[p.pid] = max(hoechst.get(p.pid, 0), p.memory_full_info().uss)
                    except psutil.Error:
                        pass
                time.sleep(0.05)

        try:
            b.treiber.get(server.adresse)
            browser.warten(lambda: b.treiber.execute_script(
                'return !document.getElementById("Tabelle").hidden'), 'the table section')
            ruhe = {p.pid: p.memory_full_info().uss for p in renderer(b.dienst.process.pid)}
            messer = threading.Thread(target=messen)
            messer.start()
            dauer = hochladen(b.treiber, datei, a.werke)
            fertig.set()
            messer.join()
            stand = b.treiber.execute_script('return document.getElementById("Tabellenstand").textContent')
            time.sleep(2)
            danach = {p.pid: p.memory_full_info().uss for p in renderer(b.dienst.process.pid)}
        finally:
            fertig.set()
            b.beenden()
            server.beenden()
    print(f'table: {datei.stat().st_size if datei.exists() else a.mb << 20} bytes, {zeilen} rows, {a.werke} workers, '
          f'{dauer / 1000:.1f} s: {stand}')
    # The page's renderer is the one that grows; the others are chromium's own.
    seite = max(hoechst, key=lambda pid: hoechst[pid] - ruhe.get(pid, 0))
    print(f'the page\'s renderer: {ruhe.get(seite, 0) / 2**20:.0f} MiB before the upload, at most '
          f'{hoechst[seite] / 2**20:.0f} MiB during it, {danach.get(seite, 0) / 2**20:.0f} MiB 2 s after it with its '
          f'workers kept for the next table (private: USS); chromium\'s other renderers at most '
          f'{sum(v for k, v in hoechst.items() if k != seite) / 2**20:.0f} MiB')


if __name__ == '__main__':
    main()
