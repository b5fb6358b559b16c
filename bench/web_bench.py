#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The web page's figures, measured side by side in one run in headless chromium:
(10^7, 10^7) in the page's worker against the native engine, a table of 10^5 rows
uploaded on one worker and on one worker a core, the first result for (12, 30) after the first load
from localhost, and the size of the page's files.

A table's workers wait a while for the next table, so the repeated uploads in one page
(the figures "on N workers") find them started; the first upload in a fresh page, with
the workers' start, is shown apart.

    bench/web_bench.py [--nativ build/bench/plenvokat_nativlauf] [--runden 5] [--werke 1,8,12,15]
"""

import argparse
import gzip
import json
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from selenium.webdriver.common.by import By

WURZEL = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(WURZEL / 'tests' / 'web'))
import browser  # noqa: E402
from browser import warten  # noqa: E402

# Waits in the page for the table's end: asking every few ms would itself take a core
# from the workers.
TABELLENENDE = """
const fertig = arguments[arguments.length - 1];
const wurzel = document.documentElement;
const beobachter = new MutationObserver(() => pruefen());
const pruefen = () => {
  if (wurzel.dataset.tabellendauer) {
    beobachter.disconnect();
    fertig(wurzel.dataset.tabellendauer);
  }
};
beobachter.observe(wurzel, {attributes: true, attributeFilter: ['data-tabellendauer']});
pruefen();
"""


def hochladen(seite, datei, werke):
    """The table uploaded into the page on so many workers: its time in ms, from the
    choice of the file until the download, the start of any workers not waiting yet
    included."""
    seite.execute_cdp_cmd('Emulation.setHardwareConcurrencyOverride', {'hardwareConcurrency': werke})
    seite.execute_script('delete document.documentElement.dataset.tabellendauer;')
    seite.set_script_timeout(300)
    seite.find_element(By.ID, 'Tabellendatei').send_keys(str(datei))
    return float(seite.execute_async_script(TABELLENENDE))


ERSTES = """
document.addEventListener('DOMContentLoaded', () => {
  const p = document.getElementById('Labelp');
  new MutationObserver(() => { if (p.textContent && !window.plenvokaterstes) {
    window.plenvokaterstes = [performance.now(), p.textContent]; } })
    .observe(p, {childList: true, subtree: true, characterData: true});
  document.getElementById('Editk1').value = '12';
  document.getElementById('Editk2').value = '30';
  document.getElementById('Buttonrechnen').click();
});
"""


def tabelle(zeilen):
    """A fixed table: counts up to 1000 from a fixed seed, as in the command line's benchmark."""
    x = 12345
    text = ['k1,k2']
    for _ in range(zeilen):
        paar = []
        for _ in range(2):
            x = (x * 1103515245 + 12345) & 0xFFFFFFFF
            paar.append(str((x >> 8) % 1001))
        text.append(','.join(paar))
    return '\n'.join(text) + '\n'


class Zaehler(browser.dienen.Bearbeiter):
    """The page's server, counting the bytes of the files it sends."""

    gesendet = 0

    def copyfile(self, quelle, ziel):
        anfang = quelle.tell()
        super().copyfile(quelle, ziel)
        Zaehler.gesendet += quelle.tell() - anfang


def langlauf(seite):
    """(10^7, 10^7) through the page: its worker's own time and click to result, in ms."""
    seite.execute_script(
        'window.plenvokatklick = null; const p = document.getElementById("Labelp");'
        'new MutationObserver(() => { if (p.textContent && window.plenvokatklick !== null && !window.plenvokatbis)'
        '  window.plenvokatbis = performance.now(); }).observe(p, {childList: true, subtree: true, characterData: true});'
        'window.plenvokatbis = 0;'
        'document.getElementById("Editk1").value = "10000000";'
        'document.getElementById("Editk2").value = "10000000";'
        'window.plenvokatklick = performance.now();'
        'document.getElementById("Buttonrechnen").click();')
    warten(lambda: seite.execute_script('return window.plenvokatbis'), 'the result of (10^7, 10^7)', 30)
    werk = float(seite.execute_script('return document.documentElement.dataset.dauer'))
    klick = seite.execute_script('return window.plenvokatbis - window.plenvokatklick')
    return werk, klick


def main():
    teile = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    teile.add_argument('--nativ', default=str(WURZEL / 'build' / 'bench' / 'plenvokat_nativlauf'))
    teile.add_argument('--rechner', default=str(WURZEL / 'build' / 'rechner' / 'plenvokat-rechnen'),
                       help='the command line, timed on the same table on one thread and on all')
    teile.add_argument('--runden', type=int, default=5)
    teile.add_argument('--zeilen', type=int, default=100_000)
    teile.add_argument('--werke', help='the numbers of workers for the table, e.g. 1,8,12,15 '
                       '(by default 1, 2, 4, 8 and one a core)')
    o = teile.parse_args()

    seitenordner = browser.seitenordner()
    dateien = sorted(p for p in seitenordner.rglob('*') if p.is_file())  # the build's folder too
    roh = sum(p.stat().st_size for p in dateien)
    gepackt = sum(len(gzip.compress(p.read_bytes(), 9)) for p in dateien)
    print(f'files of the page: {len(dateien)}, {roh / 1000:.1f} kB, gzip -9 {gepackt / 1000:.1f} kB')

    server = browser.Server(art=Zaehler)
    try:
        # The first load in a fresh profile: from navigation start to the first result.
        erste = []
        for _ in range(o.runden):
            b = browser.Browser()
            try:
                b.treiber.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': ERSTES})
                Zaehler.gesendet = 0
                b.treiber.get(server.adresse)
                zeit, text = warten(lambda: b.treiber.execute_script('return window.plenvokaterstes'),
                                    'the first result', 30)
                assert text == '  99,73 %', text
                erste.append(zeit)
                time.sleep(1.0)  # the service worker's install fetches the files once more
                uebertragen = Zaehler.gesendet
            finally:
                b.beenden()
        print(f'first result for (12, 30) after the first load: {min(erste):.0f}-{max(erste):.0f} ms '
              f'({", ".join(f"{z:.0f}" for z in erste)})')
        print(f'bytes sent on a first visit, the service worker\'s copy included: {uebertragen / 1000:.1f} kB')

        # The first upload in a fresh page, a second after its load as a user's choice
        # would come at the earliest: every worker started for it; and once more after
        # a click on the file chooser a second before, as a user's choice starts.
        kerne = None
        eingabe = tabelle(o.zeilen).encode()
        ordner = tempfile.TemporaryDirectory()
        datei = Path(ordner.name) / 'tabelle.csv'
        datei.write_bytes(eingabe)
        erstzeiten = {}
        for _ in range(o.runden):
            b = browser.Browser()
            try:
                kerne = kerne or (b.treiber.get(server.adresse)
                                  or b.treiber.execute_script('return navigator.hardwareConcurrency'))
                for art, n in (('', 1), ('', kerne), (' after a click on the chooser', kerne)):
                    b.treiber.get(server.adresse)  # no workers left from the upload before
                    warten(lambda: b.treiber.execute_script('return document.activeElement.id') == 'Editk1',
                           'the page')
                    if art:
                        b.treiber.execute_script(
                            'document.getElementById("Tabellendatei").dispatchEvent(new MouseEvent("click"))')
                    time.sleep(1.0)
                    erstzeiten.setdefault((art, n), []).append(hochladen(b.treiber, datei, n))
            finally:
                b.beenden()
        for (art, n), z in erstzeiten.items():
            print(f'table of {o.zeilen} rows, the first upload in a fresh page{art} on {n} workers: '
                  f'{min(z):.0f}-{max(z):.0f} ms ({", ".join(f"{x:.0f}" for x in z)})')
        for art in ('', ' after a click on the chooser'):
            faktor = min(erstzeiten[('', 1)]) / min(erstzeiten[(art, kerne)])
            print(f'  first uploads{art}: {faktor:.2f} x one ({faktor / kerne:.2f} x {kerne})')

        seite = browser.Browser()
        try:
            seite.treiber.get(server.adresse)
            warten(lambda: seite.treiber.execute_script('return document.activeElement.id') == 'Editk1', 'the page')
            werke, nativ, klicks = [], [], []
            for _ in range(o.runden):
                ausgabe = subprocess.run([o.nativ, '10000000', '10000000', '3'], check=True,
                                         capture_output=True, text=True).stdout.split()
                nativ.append(float(ausgabe[0]))
                w, k = langlauf(seite.treiber)
                werke.append(w)
                klicks.append(k)
            print(f'(10^7, 10^7): native {min(nativ):.1f} ms, worker {min(werke):.1f} ms '
                  f'({min(werke) / min(nativ):.3f} x native), click to result {min(klicks):.1f} ms '
                  f'({min(klicks) / min(nativ):.3f} x)')
            print(f'  native runs {json.dumps([round(x, 1) for x in nativ])}, '
                  f'worker {json.dumps([round(x, 1) for x in werke])}, click {json.dumps([round(x, 1) for x in klicks])}')

            # One worker and one a core in turn, and some counts between, to show where
            # the machine's other load sets in.
            kerne = seite.treiber.execute_script('return navigator.hardwareConcurrency')
            anzahlen = sorted({1, 2, 4, 8, kerne} - {n for n in (2, 4, 8) if n >= kerne})
            if o.werke:
                anzahlen = sorted({1} | {int(n) for n in o.werke.split(',')})
            zeiten = {n: [] for n in anzahlen}
            nativzeiten = {1: [], kerne: []}
            for _ in range(o.runden):
                for n in nativzeiten:
                    anfang = time.monotonic()
                    subprocess.run([o.rechner, '--tabelle', '-j', str(n)], input=eingabe, check=True,
                                   stdout=subprocess.DEVNULL)
                    nativzeiten[n].append((time.monotonic() - anfang) * 1000)
                for n in anzahlen:
                    zeiten[n].append(hochladen(seite.treiber, datei, n))
            eins = min(zeiten[1])
            for n in anzahlen:
                faktor = eins / min(zeiten[n])
                print(f'table of {o.zeilen} rows on {n} workers: {min(zeiten[n]):.0f} ms, {faktor:.2f} x one '
                      f'({faktor / n:.2f} x {n}), {o.zeilen / min(zeiten[n]) * 1000:.0f} rows/s; '
                      f'runs {json.dumps([round(x) for x in zeiten[n]])}')
            faktor = min(nativzeiten[1]) / min(nativzeiten[kerne])
            print(f'the same table through plenvokat-rechnen --tabelle, in turn: -j 1 {min(nativzeiten[1]):.0f} ms, '
                  f'-j {kerne} {min(nativzeiten[kerne]):.0f} ms: {faktor:.2f} x ({faktor / kerne:.2f} x {kerne})')
        finally:
            seite.beenden()
    finally:
        server.beenden()
    return 0


if __name__ == '__main__':
    sys.exit(main())
