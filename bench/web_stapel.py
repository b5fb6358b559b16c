#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The page's series on one thread, one row at a time against its SIMD128 lanes, as rows
per second: in a worker of Debian's headless chromium, as a table's rows are computed,
and under node, in turn in one run. Counts drawn evenly from 0 to 100, 1000 and 10^5,
as bench/stapel_bench.cpp draws them natively: 32768, 4096 and 256 rows, some 25 ms a
pass, well above the resolution of a worker's clock.

    cmake --build build-web --target plenvokat_stapel_web
    bench/web_stapel.py [--runden 5]
"""

import argparse
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

WURZEL = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(WURZEL / 'tests' / 'web'))
import browser  # noqa: E402
from browser import warten  # noqa: E402

TABELLEN = ((100, 32768), (1000, 4096), (100_000, 256))

# Each round times every table one row at a time and in lanes, in turn, the fastest of
# five passes each.
MESSEN = """
import plenvokatmodul from './plenvokat_stapel_web.js';
export async function messen(modul, runden, tabellen) {
  const m = await modul;
  const zeilen = [];
  for (let r = 0; r < runden; ++r) {
    for (const [oben, anzahl] of tabellen) {
      m._plenvokat_stapeltabelle(oben, anzahl);
      zeilen.push([oben, m._plenvokat_stapelmessen(0, 5), m._plenvokat_stapelmessen(1, 5)]);
    }
  }
  return zeilen;
}
export { plenvokatmodul };
"""

WERK = """
import { messen, plenvokatmodul } from './messen.js';
self.onmessage = async (e) => self.postMessage(await messen(plenvokatmodul(), e.data.runden, e.data.tabellen));
"""

SEITE = """<!doctype html><meta charset="utf-8"><title>Bahnen</title><script type="module">
const w = new Worker('werk.js', {type: 'module'});
w.onmessage = (e) => { window.ergebnis = e.data; };
window.starten = (auftrag) => w.postMessage(auftrag);
</script>
"""

# Emscripten 3.1.6's ES module looks for __dirname and require under node.
KNOTEN = """
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = path.dirname(fileURLToPath(import.meta.url));
const { messen, plenvokatmodul } = await import('./messen.mjs');
const wasmBinary = require('fs').readFileSync(path.join(globalThis.__dirname, 'plenvokat_stapel_web.wasm'));
console.log(JSON.stringify(await messen(plenvokatmodul({ wasmBinary }), +process.argv[2], JSON.parse(process.argv[3]))));
"""


def zusammenfassen(name, zeilen):
    for oben, _ in TABELLEN:
        einzeln = [z[1] for z in zeilen if z[0] == oben]
        bahnen = [z[2] for z in zeilen if z[0] == oben]
        if min(einzeln + bahnen) < 0:
            raise SystemExit(f'{name}: a row in lanes differs from the row computed alone (counts up to {oben})')
        print(f'{name}, counts up to {oben}: one row at a time {max(einzeln):,.0f} rows/s, '
              f'lanes {max(bahnen):,.0f} rows/s ({max(bahnen) / max(einzeln):.2f} x); '
              f'runs {json.dumps([round(x) for x in einzeln])} / {json.dumps([round(x) for x in bahnen])}')


def main():
    teile = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    teile.add_argument('--bau', default=str(WURZEL / 'build-web' / 'bench'))
    teile.add_argument('--runden', type=int, default=5)
    o = teile.parse_args()

    with tempfile.TemporaryDirectory() as ordner:
        ordner = Path(ordner)
        for endung in ('js', 'wasm'):
            shutil.copy(Path(o.bau) / f'plenvokat_stapel_web.{endung}', ordner)
        shutil.copy(ordner / 'plenvokat_stapel_web.js', ordner / 'plenvokat_stapel_web.mjs')
        (ordner / 'messen.js').write_text(MESSEN)
        (ordner / 'messen.mjs').write_text(MESSEN.replace('_web.js', '_web.mjs'))
        (ordner / 'werk.js').write_text(WERK)
        (ordner / 'index.html').write_text(SEITE)
        (ordner / 'knoten.mjs').write_text(KNOTEN)
        tabellen = json.dumps(TABELLEN)

        server = browser.Server(ordner)
        b = browser.Browser()
        try:
            b.treiber.get(server.adresse + 'index.html')
            warten(lambda: b.treiber.execute_script('return typeof window.starten === "function"'), 'the page')
            ergebnisse = {}
            for _ in range(2):  # chromium and node in turn, twice
                b.treiber.execute_script('window.ergebnis = null; window.starten(arguments[0]);',
                                         {'runden': o.runden, 'tabellen': TABELLEN})
                ergebnisse.setdefault('chromium', []).extend(
                    warten(lambda: b.treiber.execute_script('return window.ergebnis'), 'the worker', 600))
                lauf = subprocess.run(['node', str(ordner / 'knoten.mjs'), str(o.runden), tabellen],
                                      check=True, capture_output=True, text=True)
                ergebnisse.setdefault('node', []).extend(json.loads(lauf.stdout))
        finally:
            b.beenden()
            server.beenden()
    version = subprocess.run([browser.CHROMIUM, '--version'], capture_output=True, text=True).stdout.strip()
    knoten = subprocess.run(['node', '--version'], capture_output=True, text=True).stdout.strip()
    print(f'{version}; node {knoten}')
    for name, zeilen in ergebnisse.items():
        zusammenfassen(name, zeilen)
    return 0


if __name__ == '__main__':
    sys.exit(main())
