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
//   worker -> page  {art: 'bereit', bau} once its module is loaded; bau: the folder of
//                   its build's files, which the page checks against its own
//
// A worker named 'tabelle' serves tables (tabelle.js). It loads no module of its own:
// the page's compiled one comes first.
//   page -> worker  {art: 'modul', modul: WebAssembly.Module}
//   page -> worker  {art: 'tabelle', auftrag, schneiden, dezimal, tausender}: a new table
// The one that cuts (schneiden: true) reads the whole table:
//   page -> worker  {art: 'stueck', auftrag, daten: Uint8Array} the next piece, or
//                   {art: 'stueck', auftrag, ende: true} the end
//   worker -> page  {art: 'schnitte', auftrag, schnitte: Float64Array[, kopf: Uint8Array,
//                    kopffehler at the end]}: where blocks begin (block, line, byte; ...)
// The others compute stretches of rows between such beginnings:
//   page -> worker  {art: 'bereich', auftrag, nummer, block, zeile, naechstezeile,
//                    daten: Uint8Array, ende[, vorspann: Uint8Array, vorspannzeile]}
//                   the stretch that begins with block on line zeile, ends before line
//                   naechstezeile or, with ende, at the input's end; vorspann, the input
//                   before the first beginning, comes before a worker's first stretch
//                   that does not begin at the input's start
//   worker -> page  {art: 'bereich', auftrag, nummer, ausgabe: Uint8Array,
//                    meldungen: [[zeile, text], ...], kopffehler}
//
// Workers named 'nachweis' serve the section "Nachweis und Messzeit" (nachweisseite.js):
//   page -> worker  {art: 'nachweis' | 'plan', auftrag, eingabe, dezimal, tausender}
//   worker -> page  the same art and auftrag with what nachweis.js's nachweis or planen
//                   gives, the plan with its dauer

import { nachweis, planen } from './nachweis.js';
import plenvokatmodul from './plenvokat.js';

const tabellenwerk = self.name === 'tabelle';
const nachweiswerk = self.name === 'nachweis';

// For tables the module compiled once by the page, instantiated here.
let modulgegeben = null;
const modul = tabellenwerk
  ? new Promise((fertig) => { modulgegeben = fertig; }).then((wasm) => plenvokatmodul({
    instantiateWasm(info, empfangen) {
      WebAssembly.instantiate(wasm, info).then((instanz) => empfangen(instanz, wasm));
      return {};
    },
  }))
  : plenvokatmodul();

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

let zeile = 1;  // the line this worker's reader has come to, as it counts
let vorspann = false;  // whether it has read the input before the first beginning

function tabelle(m, a) {
  m._plenvokat_tabelle_anfang(a.schneiden ? 1 : 0, a.dezimal, a.tausender);
  zeile = 1;
  vorspann = false;
  return null;
}

// The pointer first: making room may grow the memory, and with it replace HEAPU8.
function eingeben(m, daten) {
  const ziel = m._plenvokat_tabelle_eingang(daten.length);
  m.HEAPU8.set(daten, ziel);
}

function meldungen(m) {
  const liste = [];
  for (let i = 0; i < m._plenvokat_tabelle_meldungen(); ++i) {
    liste.push([m._plenvokat_tabelle_meldungszeile(i), m.UTF8ToString(m._plenvokat_tabelle_meldungstext(i))]);
  }
  return liste;
}

// One piece for the cutting worker: the beginnings it found in it.
function stueck(m, a) {
  if (!a.ende) {
    eingeben(m, a.daten);
  }
  m._plenvokat_tabelle_lesen(a.ende ? 1 : 0);
  const zeiger = m._plenvokat_tabelle_schnittzeiger() / 8;
  const antwort = {
    art: 'schnitte',
    auftrag: a.auftrag,
    schnitte: m.HEAPF64.slice(zeiger, zeiger + 3 * m._plenvokat_tabelle_schnitte()),
  };
  if (a.ende) {
    const kopf = m._plenvokat_tabelle_kopf();
    antwort.kopf = m.HEAPU8.slice(kopf, kopf + m._plenvokat_tabelle_kopflaenge());
    antwort.kopffehler = m.UTF8ToString(m._plenvokat_tabelle_kopffehler());
  }
  return antwort;
}

// A stretch of rows: read behind what this worker read before, as if it followed the
// rows before it in the input; their output copied out after each call.
function bereich(m, a) {
  if (a.block > 0 && !vorspann) {
    m._plenvokat_tabelle_bereich(0, 0, 0);
    eingeben(m, a.vorspann);
    m._plenvokat_tabelle_lesen(0);
    zeile = a.vorspannzeile;
  }
  vorspann = true;
  m._plenvokat_tabelle_bereich(a.block, a.zeile - zeile, 1);
  const teile = [];
  const liste = [];
  const einmal = (ende) => {
    m._plenvokat_tabelle_lesen(ende);
    const anfang = m._plenvokat_tabelle_ausgabe();
    teile.push(m.HEAPU8.slice(anfang, anfang + m._plenvokat_tabelle_ausgabelaenge()));
    liste.push(...meldungen(m));
  };
  eingeben(m, a.daten);
  einmal(0);
  if (a.ende) {
    einmal(1);
  }
  zeile += a.naechstezeile - a.zeile;  // NaN after the last stretch, which ends the table
  let ausgabe = teile[0];
  if (teile.length > 1) {
    ausgabe = new Uint8Array(teile[0].length + teile[1].length);
    ausgabe.set(teile[0]);
    ausgabe.set(teile[1], teile[0].length);
  }
  return {
    art: 'bereich',
    auftrag: a.auftrag,
    nummer: a.nummer,
    ausgabe,
    meldungen: liste,
    kopffehler: m.UTF8ToString(m._plenvokat_tabelle_kopffehler()),
  };
}

function nachweisrechnen(m, a) {
  return { art: 'nachweis', auftrag: a.auftrag, ...nachweis(m, a.eingabe, a.dezimal, a.tausender) };
}

function plan(m, a) {
  const anfang = performance.now();
  const ergebnis = planen(m, a.eingabe, a.dezimal, a.tausender);
  return { art: 'plan', auftrag: a.auftrag, dauer: performance.now() - anfang, ...ergebnis };
}

const arten = { rechnen, tabelle, stueck, bereich, nachweis: nachweisrechnen, plan };

self.addEventListener('message', async (ereignis) => {
  const auftrag = ereignis.data;
  if (auftrag.art === 'modul') {
    modulgegeben(auftrag.modul);
    return;
  }
  const m = await modul;
  const bearbeiten = arten[auftrag.art];
  if (bearbeiten) {
    const antwort = bearbeiten(m, auftrag);
    if (antwort) {
      self.postMessage(antwort, [antwort.ausgabe, antwort.schnitte, antwort.kopf].filter(Boolean).map((feld) => feld.buffer));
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

if (!tabellenwerk && !nachweiswerk) {
  modul.then((m) => {
    aufwaermen(m);
    self.postMessage({ art: 'bereit', bau: new URL('.', import.meta.url).href });
  });
}
