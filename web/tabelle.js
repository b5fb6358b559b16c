// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table chosen or dropped: read and computed by the command line's own core in
// workers (rechenwerk.js, tabelle.cpp), on one module compiled once. The file is read in
// pieces by one worker, which makes blocks of rows as the command line's reading thread
// does; one worker per core (at most 12) computes them; their outputs, written in order
// behind the header into a Blob of parts, give the bytes plenvokat-rechnen --tabelle writes.
// Memory stays bounded however large the file is. Nothing leaves the machine.

import { tabellenmeldung, zeilenmeldung } from './meldungen.js';

const erstesstueck = 1 << 16;  // the first piece small, so that the first rows start soon
const stueckgroesse = 1 << 20;  // and each after it up to this
const hoechstensimleser = 2;  // pieces the reading worker has not answered yet
const hoechstensimumlauf = 1 << 23;  // bytes of the buffers of blocks made and not yet written
const bindegroesse = 1 << 20;  // output bytes gathered before they go into the Blob
// Bytes of buffers kept to be copied or read into again: all that the blocks in flight,
// their outputs and a piece's blocks need, or those dropped are made anew as garbage.
const hoechstensfrei = 3 * hoechstensimumlauf;
const hoechstensbereit = 60000;  // ms the workers of a table wait for the next one
const hoechstensgezeigt = 1000;  // faulty rows listed; the count says how many there are

const element = (id) => document.getElementById(id);

let lauf = null;  // the running table: its workers and its number
let laeufe = 0;
let ergebnisadresse = null;
let vorrat = [];  // table workers with the module loaded, waiting for the next table
let vorratsende = null;

// The run waiting for the workers returns and drops what it holds.
function werkeloslassen(l) {
  l.werke.forEach((w) => w.terminate());
  queueMicrotask(() => l.weiter?.());
}

// Ends a running table at once; false when none ran.
export function tabellebeenden() {
  if (lauf === null) {
    return false;
  }
  werkeloslassen(lauf);
  lauf = null;
  element('Tabellenfortschritt').hidden = true;
  element('Tabellenstand').textContent = 'Abgebrochen.';
  return true;
}

// A worker that fails (its script or module did not load, or its memory ran out) ends
// its table with a word, instead of leaving it computing for ever.
function ausgefallen(l, datei) {
  if (lauf !== l) {
    return;
  }
  werkeloslassen(l);
  lauf = null;
  element('Tabellenfortschritt').hidden = true;
  zeigen(`${datei.name}: nicht gerechnet, ein Rechenwerk ist ausgefallen.`);
}

function zeigen(zustand) {
  element('Tabellenstand').textContent = zustand;
}

function fehlerzeigen(meldungen, anzahl) {
  const liste = element('Tabellenfehler');
  liste.replaceChildren();
  meldungen.slice(0, hoechstensgezeigt).forEach(([zeile, text]) => {
    const eintrag = document.createElement('li');
    eintrag.dataset.zeile = String(zeile);
    eintrag.textContent = `Zeile ${zeile}: ${zeilenmeldung(text)}`;
    liste.append(eintrag);
  });
  element('Tabellenfehlerteil').hidden = anzahl === 0;
  element('Tabellenfehlertitel').textContent = anzahl === 1
    ? '1 Zeile nicht gerechnet:' : `${anzahl} Zeilen nicht gerechnet:`;
}

function herunterladen(datei, teile) {
  if (ergebnisadresse !== null) {
    URL.revokeObjectURL(ergebnisadresse);
  }
  ergebnisadresse = URL.createObjectURL(new Blob(teile, { type: 'text/csv' }));
  const verweis = element('Tabellenergebnis');
  verweis.href = ergebnisadresse;
  verweis.download = `${datei.name.replace(/\.[^.]*$/, '')}-ergebnis.csv`;
  verweis.hidden = false;
  verweis.click();
}

let wasmmodul = null;  // the engine compiled once, for every table's workers

function wasmladen() {
  const adresse = new URL('./plenvokat.wasm', import.meta.url);
  wasmmodul ??= WebAssembly.compileStreaming(fetch(adresse))
    .catch(() => fetch(adresse).then((antwort) => antwort.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  return wasmmodul;
}

// Starting a worker and its module takes longer than many a table's share of a
// worker: the workers of one table wait a while for the next.
function werkenehmen(anzahl, wasm) {
  clearTimeout(vorratsende);
  while (vorrat.length < anzahl) {
    const w = new Worker(new URL('./rechenwerk.js', import.meta.url), { type: 'module', name: 'tabelle' });
    w.addEventListener('error', (ereignis) => {
      ereignis.preventDefault();
      vorrat = vorrat.filter((v) => v !== w);  // a waiting worker that failed is not taken
    });
    w.postMessage({ art: 'modul', modul: wasm });
    vorrat.push(w);
  }
  return vorrat.splice(0, anzahl);
}

function werkezurueck(werke) {
  clearTimeout(vorratsende);
  werke.forEach((w) => {
    w.onmessage = null;
    w.onerror = null;
  });
  vorrat.push(...werke);
  vorratsende = setTimeout(() => {
    vorrat.forEach((w) => w.terminate());
    vorrat = [];
  }, hoechstensbereit);
}

// Each computing worker holds some 5 MiB of the renderer, most of it its scripts' heap;
// 12 of them compute a table as fast as 15 on 15 cores, and a 300 MB one is already as
// fast on 8 (bench/runs/2027-01-04-seite-speicher-werke.md).
const hoechstenswerke = 12;

function werkzahl() {
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 1, hoechstenswerke));
}

// A file about to be chosen or dropped: its workers start while the user chooses.
function vorbereiten() {
  if (lauf === null) {
    wasmladen().then((wasm) => {
      if (lauf === null) {
        werkezurueck(werkenehmen(werkzahl() + 1, wasm));
      }
    }, () => {});  // the table itself then says so
  }
}

// A table's buffers, handed back and given out again to be copied into: few new ones, so
// little garbage, which was most of a large table's memory.
class Puffer {
  constructor() {
    this.frei = [];
    this.bytes = 0;
  }

  // Too many: the smallest go.
  ablegen(puffer) {
    if (!puffer || puffer.byteLength === 0) {
      return;
    }
    this.frei.push(puffer);
    this.bytes += puffer.byteLength;
    if (this.bytes > hoechstensfrei) {
      this.frei.sort((a, b) => b.byteLength - a.byteLength);
      while (this.bytes > hoechstensfrei) {
        this.bytes -= this.frei.pop().byteLength;
      }
    }
  }

  // The smallest of at least laenge bytes, else the largest (which the worker hands back).
  nehmen(laenge) {
    if (this.frei.length === 0) {
      return null;
    }
    const passend = this.frei.filter((p) => p.byteLength >= laenge);
    const wahl = passend.length > 0
      ? passend.reduce((a, p) => (p.byteLength < a.byteLength ? p : a))
      : this.frei.reduce((a, p) => (p.byteLength > a.byteLength ? p : a));
    this.frei.splice(this.frei.indexOf(wahl), 1);
    this.bytes -= wahl.byteLength;
    return wahl;
  }

  mehrere(laenge, anzahl) {
    const aus = [];
    while (aus.length < anzahl) {
      const puffer = this.nehmen(laenge);
      if (puffer === null || puffer.byteLength < laenge) {
        this.ablegen(puffer);
        break;
      }
      aus.push(puffer);
    }
    return aus;
  }
}

// The output in order: parts gathered, and from time to time put into a Blob, which
// the browser keeps outside the page's memory.
class Ausgabe {
  constructor(frei) {
    this.frei = frei;  // takes the parts' buffers once they are in the Blob
    this.bloecke = [];
    this.offen = [];
    this.offenbytes = 0;
  }

  dazu(teil) {
    this.offen.push(teil);
    this.offenbytes += teil.length;
    if (this.offenbytes >= bindegroesse) {
      this.binden();
    }
  }

  binden() {
    if (this.offen.length > 0) {
      this.bloecke.push(new Blob(this.offen));  // a copy: the buffers may be used again
      this.offen.forEach((teil) => this.frei(teil.buffer));
      this.offen = [];
      this.offenbytes = 0;
    }
  }

  teile(kopf) {
    this.binden();
    return [kopf, ...this.bloecke];
  }
}

// The first 8 bytes of a block: the input read when it was made.
const bisbyte = (daten) => Number(new DataView(daten.buffer, daten.byteOffset, 8).getBigUint64(0, true));

// Computes the table in datei with the page's separators, on as many workers as the
// browser has cores, up to hoechstenswerke.
export async function tabellerechnen(datei, trenner) {
  tabellebeenden();
  const anfang = performance.now();
  const anzahl = werkzahl();
  const nummer = ++laeufe;
  const l = { werke: [], nummer, weiter: null };
  lauf = l;
  const fortschritt = element('Tabellenfortschritt');
  fortschritt.value = 0;
  fortschritt.hidden = false;
  element('Tabellenergebnis').hidden = true;
  fehlerzeigen([], 0);
  zeigen(`${datei.name}: wird gerechnet …`);

  let wasm = null;
  try {
    wasm = await wasmladen();
  } catch {
    wasmmodul = null;  // the next table tries again
  }
  if (lauf !== l) {
    return;
  }
  if (wasm === null) {
    ausgefallen(l, datei);
    return;
  }
  l.werke = werkenehmen(anzahl + 1, wasm);
  const [leser, ...rechner] = l.werke;
  const werke = rechner.map((w) => ({ w, offen: 0 }));
  leser.postMessage({ art: 'lesen', auftrag: nummer });

  const wartend = [];       // blocks not handed out yet: {nummer, daten}
  const fertig = new Map();  // computed blocks waiting for those before them
  const groessen = new Map();  // each block's bytes and input, until written
  const puffer = new Puffer();  // for blocks and outputs
  const stuecke = [];  // for the file's pieces
  const ausgabe = new Ausgabe((p) => puffer.ablegen(p));
  // What the next answers need, by those before.
  let groesstesblock = 0;
  let blockanteil = 0;  // blocks a byte of the file gives
  let ausgabeanteil = 0;
  const zurueck = (a) => {
    const p = a.zurueck?.buffer;
    if (p?.byteLength >= stueckgroesse && stuecke.length < hoechstensimleser + 2) {
      stuecke.push(p);
    } else {
      puffer.ablegen(p);
    }
    a.uebrig?.forEach((u) => puffer.ablegen(u));
  };
  const meldungen = [];     // [zeile, text], the first hoechstensgezeigt
  let meldungszahl = 0;
  let bloecke = 0;          // blocks made
  let geschrieben = 0;      // blocks written
  let umlauf = 0;           // bytes of their buffers, made and not yet written
  let imleser = 0;
  let leseende = false;
  let kopf = null;
  let kopffehler = null;

  const verteilen = () => {
    while (wartend.length > 0) {
      const e = werke.reduce((a, b) => (b.offen < a.offen ? b : a));
      if (e.offen >= 2) {
        return;
      }
      const b = wartend.shift();
      e.offen += 1;
      const leer = [puffer.nehmen(Math.ceil(b.daten.length * ausgabeanteil))].filter(Boolean);
      e.w.postMessage({ art: 'block', auftrag: nummer, nummer: b.nummer, daten: b.daten, leer },
        [b.daten.buffer, ...leer]);
    }
  };
  const schreiben = () => {
    while (fertig.has(geschrieben)) {
      const f = fertig.get(geschrieben);
      fertig.delete(geschrieben);
      if (f.ausgabe.length > 0) {
        ausgabe.dazu(f.ausgabe);
      } else {
        puffer.ablegen(f.ausgabe.buffer);
      }
      meldungszahl += f.meldungen.length;
      meldungen.push(...f.meldungen.slice(0, Math.max(0, hoechstensgezeigt - meldungen.length)));
      const [bytes, bis] = groessen.get(geschrieben);
      groessen.delete(geschrieben);
      umlauf -= bytes;
      geschrieben += 1;
      fortschritt.value = bis / Math.max(1, datei.size);
    }
  };
  const antwort = (ereignis) => {
    const a = ereignis.data;
    if (a.auftrag !== nummer || lauf !== l) {
      return;
    }
    if (a.art === 'gelesen') {
      imleser -= 1;
      zurueck(a);
      if (a.zurueck?.length > 0 && a.bloecke.length > 0) {
        blockanteil = a.bloecke.length / a.zurueck.length;
        groesstesblock = Math.max(...a.bloecke.map((daten) => daten.length));
      }
      kopffehler ??= a.kopffehler ? a : null;
      kopf ??= a.kopf ?? null;
      if (a.plan) {
        werke.forEach((e) => e.w.postMessage({ art: 'plan', auftrag: nummer, plan: a.plan, ...trenner }));
      }
      for (const daten of a.bloecke) {
        // What the block holds of the renderer: a small block may stand in a large buffer.
        groessen.set(bloecke, [daten.buffer.byteLength, bisbyte(daten)]);
        umlauf += daten.buffer.byteLength;
        wartend.push({ nummer: bloecke, daten });
        bloecke += 1;
      }
      leseende ||= a.ende;
    } else if (a.art === 'block') {
      ausgabeanteil = Math.max(ausgabeanteil, a.ausgabe.length / Math.max(1, a.zurueck.length));
      zurueck(a);
      fertig.set(a.nummer, a);
      werke.find((e) => e.w === ereignis.target).offen -= 1;
      schreiben();
    }
    verteilen();
    l.weiter?.();
  };
  const bis = (bedingung) => new Promise((erfuellt) => {
    const pruefen = () => {
      if (lauf !== l || bedingung()) {
        l.weiter = null;
        erfuellt();
      } else {
        l.weiter = pruefen;
      }
    };
    pruefen();
  });
  l.werke.forEach((w) => {
    w.onmessage = antwort;
    w.onerror = () => ausgefallen(l, datei);
  });

  // The next piece is read while the one before is cut, into a buffer handed back where
  // the browser reads into given buffers.
  let strom = null;
  try {
    strom = datei.stream().getReader({ mode: 'byob' });
  } catch {
    strom = null;
  }
  const lesen = async (von, groesse) => {
    if (strom === null) {
      return new Uint8Array(await datei.slice(von, von + groesse).arrayBuffer());
    }
    const ziel = stuecke.pop() ?? new ArrayBuffer(stueckgroesse);
    const { value } = await strom.read(new Uint8Array(ziel, 0, groesse));
    return value ?? new Uint8Array(0);
  };
  let von = 0;
  let naechstes = lesen(0, erstesstueck);
  let lesefehler = null;
  while (von < datei.size) {
    let daten = null;
    try {
      daten = await naechstes;
    } catch (fehler) {
      lesefehler = fehler;
      break;
    }
    if (daten.length === 0) {
      lesefehler = new Error('die Datei ist kürzer geworden');
      break;
    }
    von += daten.length;
    naechstes = von < datei.size ? lesen(von, stueckgroesse) : null;
    await bis(() => kopffehler !== null || (imleser < hoechstensimleser && umlauf < hoechstensimumlauf));
    if (lauf !== l) {
      return;
    }
    if (kopffehler !== null) {
      break;
    }
    imleser += 1;
    const leer = puffer.mehrere(groesstesblock, Math.ceil(daten.length * blockanteil * 1.25) + 1);
    leser.postMessage({ art: 'stueck', auftrag: nummer, daten, leer, mindestens: groesstesblock },
      [daten.buffer, ...leer]);
  }
  if (kopffehler === null && lesefehler === null) {
    imleser += 1;
    leser.postMessage({ art: 'stueck', auftrag: nummer, ende: true });
  }
  await bis(() => kopffehler !== null || lesefehler !== null || (leseende && geschrieben === bloecke));
  if (lauf !== l) {
    return;
  }
  lauf = null;
  werkezurueck(l.werke);
  fortschritt.hidden = true;
  document.documentElement.dataset.tabellendauer = String(performance.now() - anfang);  // bench/web_bench.py
  if (kopffehler !== null) {
    // As the command line says it: "<name>:<line>: <reason>", the line 0 of the input as a whole left out.
    const ort = kopffehler.kopffehlerzeile > 0 ? `${kopffehler.kopffehlerzeile}: ` : '';
    zeigen(tabellenmeldung(datei, `${ort}${kopffehler.kopffehler}`));
    return;
  }
  if (lesefehler !== null) {
    zeigen(`${datei.name}: ${lesefehler.message}`);
    return;
  }
  fehlerzeigen(meldungen, meldungszahl);
  herunterladen(datei, ausgabe.teile(kopf));
  zeigen(`${datei.name}: gerechnet.`);
}

// The section's controls: the file field and the whole section as a drop target.
export function tabelleeinrichten(_modul, trenner) {
  const bereich = element('Tabelle');
  bereich.hidden = false;
  wasmladen().catch(() => {});  // compiled ahead; a failure is the table's to report
  const feld = element('Tabellendatei');
  feld.addEventListener('click', vorbereiten);
  bereich.addEventListener('dragenter', vorbereiten);
  feld.addEventListener('change', () => {
    if (feld.files.length > 0) {
      tabellerechnen(feld.files[0], trenner());
    }
    feld.value = '';  // the same file again is a new choice
  });
  bereich.addEventListener('dragover', (ereignis) => {
    ereignis.preventDefault();
    bereich.classList.add('ziel');
  });
  bereich.addEventListener('dragleave', () => bereich.classList.remove('ziel'));
  bereich.addEventListener('drop', (ereignis) => {
    ereignis.preventDefault();
    bereich.classList.remove('ziel');
    const datei = ereignis.dataTransfer.files[0];
    if (datei) {
      tabellerechnen(datei, trenner());
    }
  });
}
