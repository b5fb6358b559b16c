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
// The reading worker feeds the file to the table's core (tabelle.cpp):
//   page -> worker  {art: 'lesen', auftrag}: a new table
//   page -> worker  {art: 'stueck', auftrag, daten: Uint8Array, leer, mindestens} the next piece, or
//                   {art: 'stueck', auftrag, ende: true} the end; leer: buffers to copy into,
//                   mindestens: the size a new one holds at least
//   worker -> page  {art: 'gelesen', auftrag, bloecke: [Uint8Array, ...], ende, zurueck, uebrig[, plan:
//                    Uint8Array][, kopf: Uint8Array][, kopffehler, kopffehlerzeile]}
//                   the blocks of rows the piece gave, the plan of the columns when it
//                   changed, the CSV header once known, and why nothing can be computed;
//                   zurueck is the piece itself, handed back, uebrig the buffers of leer not used
// The computing workers compute blocks:
//   page -> worker  {art: 'plan', auftrag, plan: Uint8Array, dezimal, tausender}
//   page -> worker  {art: 'block', auftrag, nummer, daten: Uint8Array, leer}
//   worker -> page  {art: 'block', auftrag, nummer, ausgabe: Uint8Array, meldungen: [[zeile, text], ...],
//                    zurueck: the block's bytes, handed back, uebrig}
// Every buffer goes back to the page: it alone keeps any.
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

// The pointer first: making room may grow the memory, and with it replace HEAPU8.
function eingeben(m, daten) {
  const ziel = m._plenvokat_tabelle_eingang(daten.length);
  m.HEAPU8.set(daten, ziel);
}

// Copies out of the module go into the smallest of leer that holds them; a new one is a
// size class larger, to fit the next blocks too, and holds at least the page's
// mindestens: the largest block of the piece before, so that blocks about a class's
// size do not make buffers of two classes in turn.
const kleinstegroesse = 1 << 16;

function groesse(laenge) {
  let g = kleinstegroesse;
  while (g < laenge) {
    g = (g & (g - 1)) === 0 ? g + g / 2 : (g / 3) * 4;  // 64, 96, 128, 192, 256 … KiB
  }
  return g;
}

let vorrat = [];

function kopie(m, anfang, laenge, mindestens = 0) {
  let beste = -1;
  vorrat.forEach((b, i) => {
    if (b.byteLength >= laenge && (beste < 0 || b.byteLength < vorrat[beste].byteLength)) {
      beste = i;
    }
  });
  const puffer = beste < 0 ? new ArrayBuffer(groesse(Math.max(laenge, mindestens))) : vorrat.splice(beste, 1)[0];
  const ziel = new Uint8Array(puffer, 0, laenge);
  ziel.set(m.HEAPU8.subarray(anfang, anfang + laenge));
  return ziel;
}

const ausschnitt = (m, anfang, laenge) => m.HEAPU8.slice(anfang, anfang + laenge);

// What was not used goes back with the answer.
function uebrig() {
  const rest = vorrat;
  vorrat = [];
  return rest;
}

let kopfgegeben = false;

function lesen(m) {
  m._plenvokat_tabelle_anfang();
  kopfgegeben = false;
  return null;
}

function stueck(m, a) {
  vorrat = a.leer ?? [];
  if (!a.ende) {
    eingeben(m, a.daten);
  }
  const anzahl = m._plenvokat_tabelle_lesen(a.ende ? 1 : 0);
  const bloecke = [];
  for (let i = 0; i < anzahl; ++i) {
    bloecke.push(kopie(m, m._plenvokat_tabelle_block(i), m._plenvokat_tabelle_blocklaenge(i), a.mindestens));
  }
  const antwort = { art: 'gelesen', auftrag: a.auftrag, bloecke, ende: Boolean(a.ende), zurueck: a.daten };
  if (m._plenvokat_tabelle_planneu()) {
    antwort.plan = ausschnitt(m, m._plenvokat_tabelle_plan(), m._plenvokat_tabelle_planlaenge());
  }
  if (!kopfgegeben && m._plenvokat_tabelle_kopflaenge() > 0) {
    kopfgegeben = true;
    antwort.kopf = ausschnitt(m, m._plenvokat_tabelle_kopf(), m._plenvokat_tabelle_kopflaenge());
  }
  antwort.uebrig = uebrig();
  const weg = [...bloecke.map((b) => b.buffer), ...antwort.uebrig, ...(a.daten ? [a.daten.buffer] : [])];
  const fehler = m.UTF8ToString(m._plenvokat_tabelle_kopffehler());
  if (fehler) {
    antwort.kopffehler = fehler;
    antwort.kopffehlerzeile = m._plenvokat_tabelle_kopffehlerzeile();
  }
  return [antwort, weg];
}

function plan(m, a) {
  eingeben(m, a.plan);
  m._plenvokat_tabelle_rechenanfang(a.dezimal, a.tausender);
  return null;
}

function block(m, a) {
  vorrat = a.leer ?? [];
  eingeben(m, a.daten);
  const anzahl = m._plenvokat_tabelle_rechnen();
  const ausgabe = kopie(m, m._plenvokat_tabelle_ausgabe(), m._plenvokat_tabelle_ausgabelaenge());
  const meldungen = [];
  for (let i = 0; i < anzahl; ++i) {
    meldungen.push([m._plenvokat_tabelle_meldungszeile(i), m.UTF8ToString(m._plenvokat_tabelle_meldungstext(i))]);
  }
  const rest = uebrig();
  return [{ art: 'block', auftrag: a.auftrag, nummer: a.nummer, ausgabe, meldungen, zurueck: a.daten, uebrig: rest },
    [ausgabe.buffer, a.daten.buffer, ...rest]];
}

function nachweisrechnen(m, a) {
  return [{ art: 'nachweis', auftrag: a.auftrag, ...nachweis(m, a.eingabe, a.dezimal, a.tausender) }, []];
}

function messplan(m, a) {
  const anfang = performance.now();
  const ergebnis = planen(m, a.eingabe, a.dezimal, a.tausender);
  return [{ art: 'plan', auftrag: a.auftrag, dauer: performance.now() - anfang, ...ergebnis }, []];
}

// A table's computing worker and a worker of the section "Nachweis und Messzeit" both
// take a 'plan': the one of the columns, or the one of the counting time.
const arten = nachweiswerk
  ? { nachweis: nachweisrechnen, plan: messplan }
  : { rechnen: (m, a) => [rechnen(m, a), []], lesen, stueck, plan, block };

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
      self.postMessage(...antwort);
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
