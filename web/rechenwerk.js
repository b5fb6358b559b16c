// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's worker: the engine's series and texts in a module of its own, so that the
// page goes on while it computes, and ending the worker ends the calculation at once.
//
// Messages are objects with an `art` and the page's `auftrag` number, which the answer
// carries back, so the page can tell a stale answer from the one it waits for.
//   page -> worker  {art: 'rechnen', auftrag, k1, k2, dezimal, tausender[, t1, t2]}
//   worker -> page  {art: 'ergebnis', auftrag, zustand: 'fertig' | 'vorzeitig' | 'fehler',
//                    p, e, meldung, dauer}   (dauer: ms inside the worker)
//   worker -> page  {art: 'bereit'} once its module is loaded
// Further kinds (a block of table rows) answer with their own `art` under the same rule.

import plenvokatmodul from './plenvokat.js';

const modul = plenvokatmodul();

const zustaende = ['fertig', 'vorzeitig', 'fehler'];

function rechnen(m, a) {
  const anfang = performance.now();
  const ergebnis = a.t1 === undefined
    ? m._plenvokat_rechnen(a.k1, a.k2, a.dezimal, a.tausender)
    : m._plenvokat_rechnenmitzeiten(a.k1, a.k2, a.t1, a.t2, a.dezimal, a.tausender);
  const dauer = performance.now() - anfang;
  const antwort = { art: 'ergebnis', auftrag: a.auftrag, zustand: zustaende[ergebnis], dauer };
  if (ergebnis === 0) {
    antwort.p = m.UTF8ToString(m._plenvokat_text(0));
    antwort.e = m.UTF8ToString(m._plenvokat_text(1));
  } else if (ergebnis === 2) {
    antwort.meldung = m.UTF8ToString(m._plenvokat_meldung());
  }
  return antwort;
}

const arten = { rechnen };

self.addEventListener('message', async (ereignis) => {
  const m = await modul;
  const auftrag = ereignis.data;
  const bearbeiten = arten[auftrag.art];
  if (bearbeiten) {
    self.postMessage(bearbeiten(m, auftrag));
  }
});

modul.then(() => self.postMessage({ art: 'bereit' }));
