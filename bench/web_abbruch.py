#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The CPU the page still takes after "Abbrechen": a table of long rows running on
--werke workers, and (10^7, 10^7), each cancelled a while after its start; then the CPU
time of chromium's renderer processes (the page and its workers) over the next 3 s, from
/proc, beside the same page at rest.

    bench/web_abbruch.py [--werke 8] [--runden 3]
"""

import argparse
import sys
import tempfile
import time
from pathlib import Path

WURZEL = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(WURZEL / 'tests' / 'web'))
import browser  # noqa: E402

NACH = 3.0  # s watched after the cancel


def beobachten(b):
    """The renderers' CPU in s over NACH s from now, and within its first 0.5 s."""
    anfang = b.rechenzeit()
    time.sleep(0.5)
    halb = b.rechenzeit()
    time.sleep(NACH - 0.5)
    return b.rechenzeit() - anfang, halb - anfang


def main():
    argumente = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    argumente.add_argument('--werke', type=int, default=8)
    argumente.add_argument('--runden', type=int, default=3)
    a = argumente.parse_args()
    server = browser.Server()
    b = browser.Browser()
    ergebnisse = {'at rest': [], f'a table on {a.werke} workers, cancelled after 1 s': [],
                  '(10^7, 10^7), cancelled after 0.1 s': []}
    arten = list(ergebnisse)
    try:
        d = b.treiber
        d.get(server.adresse)
        browser.warten(lambda: d.execute_script('return document.activeElement.id') == 'Editk1', 'the page')
        d.execute_cdp_cmd('Emulation.setHardwareConcurrencyOverride', {'hardwareConcurrency': a.werke})
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'lang.csv'
            datei.write_bytes(b'k1,k2\n' + b'1000000,1000000\n' * 20000)  # minutes of work
            time.sleep(2)
            for _ in range(a.runden):
                ergebnisse[arten[0]].append(beobachten(b))

                d.find_element('id', 'Tabellendatei').send_keys(str(datei))
                browser.warten(lambda: d.execute_script(
                    'return document.getElementById("Tabellenstand").textContent') == 'lang.csv: wird gerechnet …',
                    'the table running')
                time.sleep(1.0)
                d.execute_script('document.getElementById("Buttonabbrechen").click()')
                ergebnisse[arten[1]].append(beobachten(b))

                d.execute_script('document.getElementById("Editk1").value = "10000000";'
                                 'document.getElementById("Editk2").value = "10000000";'
                                 'document.getElementById("Buttonrechnen").click();')
                time.sleep(0.1)
                d.execute_script('document.getElementById("Buttonabbrechen").click()')
                ergebnisse[arten[2]].append(beobachten(b))
                time.sleep(1)
    finally:
        b.beenden()
        server.beenden()
    for art, werte in ergebnisse.items():
        print(f'{art}: CPU of the renderers over {NACH:.0f} s after it '
              f'{", ".join(f"{g:.2f}" for g, _ in werte)} s; in the first 0.5 s {", ".join(f"{h:.2f}" for _, h in werte)} s')


if __name__ == '__main__':
    main()
