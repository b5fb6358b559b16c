// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table chosen or dropped: read and computed by the command line's own code in
// workers (rechenwerk.js, tabelle.cpp), on one module compiled once. One worker reads the
// whole table and finds where its blocks of rows begin; the stretches between them go
// to one worker per core as each has room; their outputs put together in order behind
// the header give the bytes plenvokat-rechnen --tabelle writes. Nothing leaves the machine.

import { tabellenmeldung, zeilenmeldung } from './meldungen.js';

const erstesstueck = 1 << 14;  // the first piece small, so that the first rows start soon
const stueckgroesse = 1 << 18;  // and each after it twice the one before, up to this
const hoechstenswartend = 1 << 24;  // bytes read ahead of the workers, at most
const hoechstensbereit = 60000;  // ms the workers of a table wait for the next one
const hoechstensgezeigt = 1000;  // faulty rows listed; the count says how many there are

const element = (id) => document.getElementById(id);

let lauf = null;  // the running table: its workers and its number
let laeufe = 0;
let ergebnisadresse = null;
let vorrat = [];  // table workers with the module loaded, waiting for the next table
let vorratsende = null;

function werkeloslassen(l) {
  l.werke.forEach((w) => w.terminate());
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

function fehlerzeigen(meldungen) {
  const liste = element('Tabellenfehler');
  liste.replaceChildren();
  meldungen.slice(0, hoechstensgezeigt).forEach(([zeile, text]) => {
    const eintrag = document.createElement('li');
    eintrag.dataset.zeile = String(zeile);
    eintrag.textContent = `Zeile ${zeile}: ${zeilenmeldung(text)}`;
    liste.append(eintrag);
  });
  element('Tabellenfehlerteil').hidden = meldungen.length === 0;
  element('Tabellenfehlertitel').textContent = meldungen.length === 1
    ? '1 Zeile nicht gerechnet:' : `${meldungen.length} Zeilen nicht gerechnet:`;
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

function werkzahl() {
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 64));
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

// Bytes von..bis of the input, out of the pieces kept.
function ausschnitt(stuecke, von, bis) {
  const teil = new Uint8Array(bis - von);
  for (const s of stuecke) {
    if (s.anfang < bis && s.anfang + s.daten.length > von) {
      const a = Math.max(von, s.anfang);
      teil.set(s.daten.subarray(a - s.anfang, Math.min(bis, s.anfang + s.daten.length) - s.anfang), a - von);
    }
  }
  return teil;
}

// Computes the table in datei with the page's separators, on as many workers as the
// browser has cores.
export async function tabellerechnen(datei, trenner) {
  tabellebeenden();
  const anfang = performance.now();
  const anzahl = werkzahl();
  const nummer = ++laeufe;
  const l = { werke: [], nummer };
  lauf = l;
  const fortschritt = element('Tabellenfortschritt');
  fortschritt.value = 0;
  fortschritt.hidden = false;
  element('Tabellenergebnis').hidden = true;
  fehlerzeigen([]);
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
  const [schneider, ...rechner] = l.werke;
  const werke = rechner.map((w) => ({ w, offen: 0, vorspann: false }));
  schneider.postMessage({ art: 'tabelle', auftrag: nummer, schneiden: true, ...trenner });
  rechner.forEach((w) => w.postMessage({ art: 'tabelle', auftrag: nummer, schneiden: false, ...trenner }));

  const stuecke = [];      // the input's pieces {anfang, daten} still needed, in order
  const ausgaben = [];     // per stretch handed out, its output
  const laengen = [];      // and its input's length
  const wartend = [];      // blocks found and not handed out: {block, zeile, stelle, bis, naechstezeile, ende}
  const meldungen = [];    // [zeile, text]
  let vorspann = null;     // the input before the first beginning, and its line
  let letzter = null;      // the last beginning found: {block, zeile, stelle}
  let gelesen = 0;         // bytes read
  let verteilt = 0;        // bytes handed out
  let schnittende = null;  // its last answer
  let fertig = 0;          // stretches computed
  let fertigbytes = 0;
  let kopffehler = '';
  let weiter = null;       // checks again what the run waits for

  const blockdazu = (bis, ende) => {
    wartend.push({
      block: letzter?.block ?? 0, zeile: letzter?.zeile ?? 1, stelle: letzter?.stelle ?? 0,
      bis: bis?.stelle ?? datei.size, naechstezeile: bis?.zeile, ende,
    });
  };
  // A stretch of the blocks waiting, the fewer the less is left, so that the workers
  // end together.
  const verteilen = () => {
    while (wartend.length > 0) {
      const e = werke.reduce((a, b) => (b.offen < a.offen ? b : a));
      if (e.offen >= 2) {
        return;
      }
      // What is found while workers have nothing yet is shared among them.
      const leer = werke.filter((w) => w.offen === 0).length;
      const gefunden = wartend[wartend.length - 1].bis - wartend[0].stelle;
      const ziel = Math.min(1 << 20, (datei.size - verteilt) / (3 * anzahl), leer > 1 ? gefunden / leer : Infinity);
      let n = 1;
      while (n < wartend.length && wartend[n - 1].bis - wartend[0].stelle < ziel) {
        n += 1;
      }
      const teil = wartend.splice(0, n);
      const erster = teil[0];
      const letzte = teil[n - 1];
      const a = {
        art: 'bereich', auftrag: nummer, nummer: ausgaben.length, block: erster.block, zeile: erster.zeile,
        naechstezeile: letzte.naechstezeile, daten: ausschnitt(stuecke, erster.stelle, letzte.bis), ende: letzte.ende,
      };
      if (a.block > 0 && !e.vorspann) {
        a.vorspann = vorspann.daten;
        a.vorspannzeile = vorspann.zeile;
      }
      ausgaben.push(null);
      laengen.push(a.daten.length);
      verteilt += a.daten.length;
      const frei = wartend[0]?.stelle ?? letzter?.stelle ?? 0;
      while (stuecke.length > 0 && stuecke[0].anfang + stuecke[0].daten.length <= frei) {
        stuecke.shift();
      }
      e.vorspann = true;
      e.offen += 1;
      e.w.postMessage(a);
    }
  };
  const schnitte = (s) => {
    for (let i = 0; i < s.length; i += 3) {
      const schnitt = { block: s[i], zeile: s[i + 1], stelle: s[i + 2] };
      if (letzter === null) {
        vorspann = { daten: ausschnitt(stuecke, 0, schnitt.stelle), zeile: schnitt.zeile };
      }
      blockdazu(schnitt, false);
      letzter = schnitt;
    }
  };
  const antwort = (ereignis) => {
    const a = ereignis.data;
    if (a.auftrag !== nummer || lauf !== l) {
      return;
    }
    if (a.art === 'schnitte') {
      schnitte(a.schnitte);
      if (a.kopf !== undefined) {
        schnittende = a;
        if (!a.kopffehler) {
          blockdazu(null, true);
        }
      }
    } else if (a.art === 'bereich') {
      ausgaben[a.nummer] = a.ausgabe;
      fertigbytes += laengen[a.nummer];
      a.meldungen.forEach((m) => meldungen.push(m));
      kopffehler ||= a.kopffehler;
      fertig += 1;
      werke.find((e) => e.w === ereignis.target).offen -= 1;
      fortschritt.value = fertigbytes / Math.max(1, datei.size);
    }
    verteilen();
    weiter?.();
  };
  const bis = (bedingung) => new Promise((erfuellt) => {
    const pruefen = () => {
      if (lauf !== l || bedingung()) {
        weiter = null;
        erfuellt();
      } else {
        weiter = pruefen;
      }
    };
    pruefen();
  });
  l.werke.forEach((w) => {
    w.onmessage = antwort;
    w.onerror = () => ausgefallen(l, datei);
  });

  // The next piece is read while the one before is cut: on a busy machine each wait
  // for another thread costs a time slice.
  const lesen = (von, groesse) => datei.slice(von, von + groesse).arrayBuffer();
  let groesse = erstesstueck;
  let naechstes = lesen(0, groesse);
  while (gelesen < datei.size) {
    const daten = new Uint8Array(await naechstes);
    groesse = Math.min(2 * groesse, stueckgroesse);
    const von = gelesen + daten.length;
    naechstes = von < datei.size ? lesen(von, groesse) : null;
    await bis(() => gelesen - verteilt <= hoechstenswartend);  // not too much read ahead
    if (lauf !== l) {
      return;
    }
    stuecke.push({ anfang: gelesen, daten });
    gelesen += daten.length;
    schneider.postMessage({ art: 'stueck', auftrag: nummer, daten });
  }
  schneider.postMessage({ art: 'stueck', auftrag: nummer, ende: true });
  await bis(() => schnittende !== null && (schnittende.kopffehler || (wartend.length === 0 && fertig === ausgaben.length)));
  if (lauf !== l) {
    return;
  }
  lauf = null;
  werkezurueck(l.werke);
  fortschritt.hidden = true;
  meldungen.sort((a, b) => a[0] - b[0]);
  fehlerzeigen(meldungen);
  document.documentElement.dataset.tabellendauer = String(performance.now() - anfang);  // bench/web_bench.py
  kopffehler = schnittende.kopffehler || kopffehler;
  if (kopffehler) {
    zeigen(tabellenmeldung(datei, kopffehler));
    return;
  }
  herunterladen(datei, [schnittende.kopf, ...ausgaben]);
  zeigen(`${datei.name}: gerechnet.`);
}

// The section's controls: the file field and the whole section as a drop target.
export function tabelleeinrichten(modul, trenner) {
  const bereich = element('Tabelle');
  if (typeof modul._plenvokat_tabelle_anfang !== 'function') {
    return;  // built without libcsv: no tables
  }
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
