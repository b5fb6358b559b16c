// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's worker: the engine's series and texts in a module of its own, so that the
// page goes on while it computes, and ending the worker ends the calculation at once.
//
// Messages are objects with an `art` and the page's `auftrag` number, which the answer
// carries back, so the page can tell a stale answer from the one it waits for.
//   page -> worker  {art: 'rechnen', auftrag, k1, k2, dezimal, tausender[, t1, t2]}
//   worker -> page  {art: 'ergebnis', auftrag, zustand: 'fertig' | 'vorzeitig' | 'fehler',
//                    p, e, meldung, dauer, verhaeltnis}   (dauer: ms inside the worker;
//                    verhaeltnis: the rate ratio's median, lower and upper 95 % limit, texts)
//   worker -> page  {art: 'bereit'} once its module is loaded
//   page -> worker  {art: 'tabelle', auftrag, selbst, anzahl, dezimal, tausender}: a new table
//   page -> worker  {art: 'stueck', auftrag, daten: Uint8Array} the next piece of it, or
//                   {art: 'stueck', auftrag, ende: true} its end
//   worker -> page  {art: 'stueck', auftrag, ausgabe: Uint8Array, teile: Uint32Array,
//                    meldungen: [[zeile, block, text], ...][, kopf: Uint8Array, kopffehler
//                    at the end]}
//                   the rows of its own blocks in that piece (tabelle.cpp); teile holds
//                   (block, end in ausgabe) pairs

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
  if (ergebnis !== 2 && m._plenvokat_verhaeltnis(a.k1, a.k2, a.t1 ?? 1, a.t2 ?? 1, a.dezimal, a.tausender) === 0) {
    antwort.verhaeltnis = [0, 1, 2].map((i) => m.UTF8ToString(m._plenvokat_verhaeltnistext(i)));
  }
  return antwort;
}

// As for the series (aufwaermen below): the browser optimises the table's functions,
// the reader, the statistics and the number texts, only for their next call, and a
// piece of the table is one long call. A small table first, three times over.
const probetabelle = new TextEncoder().encode(
  'probe;k1;k2;t1;t2\n' + Array.from({ length: 40 }, (_, i) => `"p${i}";${i * 7};${i * 11};${1 + i % 3};2\n`).join(''));

function tabelle(m, a) {
  for (let i = 0; i < 3; ++i) {
    m._plenvokat_tabelle_anfang(0, 1, a.dezimal, a.tausender);
    m.HEAPU8.set(probetabelle, m._plenvokat_tabelle_eingang(probetabelle.length));
    m._plenvokat_tabelle_lesen(0);
    m._plenvokat_tabelle_lesen(1);
  }
  m._plenvokat_tabelle_anfang(a.selbst, a.anzahl, a.dezimal, a.tausender);
  return null;
}

// One piece of the table: its bytes into the module, then the rows of this worker's
// blocks out of it, copied.
function stueck(m, a) {
  if (!a.ende) {
    m.HEAPU8.set(a.daten, m._plenvokat_tabelle_eingang(a.daten.length));
  }
  m._plenvokat_tabelle_lesen(a.ende ? 1 : 0);
  const teile = m._plenvokat_tabelle_teile();
  const zeiger = m._plenvokat_tabelle_teilzeiger() / 4;
  const paare = m.HEAPU32.slice(zeiger, zeiger + 2 * teile);
  const laenge = teile > 0 ? paare[2 * teile - 1] : 0;
  const anfang = m._plenvokat_tabelle_ausgabe();
  const antwort = {
    art: 'stueck',
    auftrag: a.auftrag,
    ausgabe: m.HEAPU8.slice(anfang, anfang + laenge),
    teile: paare,
    meldungen: [],
  };
  for (let i = 0; i < m._plenvokat_tabelle_meldungen(); ++i) {
    antwort.meldungen.push([m._plenvokat_tabelle_meldungszeile(i), m._plenvokat_tabelle_meldungsblock(i),
      m.UTF8ToString(m._plenvokat_tabelle_meldungstext(i))]);
  }
  if (a.ende) {
    const kopf = m._plenvokat_tabelle_kopf();
    antwort.kopf = m.HEAPU8.slice(kopf, kopf + m._plenvokat_tabelle_kopflaenge());
    antwort.kopffehler = m.UTF8ToString(m._plenvokat_tabelle_kopffehler());
  }
  return antwort;
}

const arten = { rechnen, tabelle, stueck };

self.addEventListener('message', async (ereignis) => {
  const m = await modul;
  const auftrag = ereignis.data;
  const bearbeiten = arten[auftrag.art];
  if (bearbeiten) {
    const antwort = bearbeiten(m, auftrag);
    if (antwort) {
      self.postMessage(antwort, [antwort.ausgabe, antwort.teile].filter(Boolean).map((feld) => feld.buffer));
    }
  }
});

// The browser compiles the module quickly first and optimises a function once it has
// run for a while, but only for its next call: a long first calculation would run
// wholly unoptimised. A short run of the series first makes the first real one fast.
function aufwaermen(m) {
  for (let i = 0; i < 3; ++i) {
    m._plenvokat_rechnen(100000, 100000, 46, 44);
  }
}

modul.then((m) => {
  aufwaermen(m);
  self.postMessage({ art: 'bereit' });
});
