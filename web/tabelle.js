// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table chosen or dropped: read and computed by the command line's own code in
// workers (rechenwerk.js, tabelle.cpp), on one module compiled once. One worker reads the
// whole table and finds where its blocks of rows begin; the stretches between them go
// to one worker per core as each has room; their outputs put together in order behind
// the header give the bytes plenvokat-rechnen --tabelle writes. Nothing leaves the machine.

const stueckgroesse = 1 << 18;  // bytes read and handed to the cutting worker at a time
const zeilenprobereich = 1024;  // rows in a stretch, at least (in blocks of 256)
const hoechstensgezeigt = 1000;  // faulty rows listed; the count says how many there are

const element = (id) => document.getElementById(id);

let lauf = null;  // the running table: its workers and its number
let laeufe = 0;
let ergebnisadresse = null;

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

function zeigen(zustand) {
  element('Tabellenstand').textContent = zustand;
}

function fehlerzeigen(meldungen) {
  const liste = element('Tabellenfehler');
  liste.replaceChildren();
  meldungen.slice(0, hoechstensgezeigt).forEach(([zeile, text]) => {
    const eintrag = document.createElement('li');
    eintrag.dataset.zeile = String(zeile);
    eintrag.textContent = `Zeile ${zeile}: ${text}`;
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

// Bytes from..bis of the input, out of the pieces read so far.
function ausschnitt(stuecke, von, bis) {
  const teil = new Uint8Array(bis - von);
  for (let i = Math.floor(von / stueckgroesse); i * stueckgroesse < bis; ++i) {
    const anfang = i * stueckgroesse;
    const a = Math.max(von, anfang) - anfang;
    const b = Math.min(bis, anfang + stuecke[i].length) - anfang;
    teil.set(stuecke[i].subarray(a, b), anfang + a - von);
  }
  return teil;
}

// Computes the table in datei with the page's separators, on as many workers as the
// browser has cores.
async function tabellerechnen(datei, trenner) {
  tabellebeenden();
  const anfang = performance.now();
  const anzahl = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 64));
  const nummer = ++laeufe;
  const l = { werke: [], nummer };
  lauf = l;
  const fortschritt = element('Tabellenfortschritt');
  fortschritt.value = 0;
  fortschritt.hidden = false;
  element('Tabellenergebnis').hidden = true;
  fehlerzeigen([]);
  zeigen(`${datei.name}: wird gerechnet …`);

  const wasm = await wasmladen();
  if (lauf !== l) {
    return;
  }
  const neueswerk = () => {
    const w = new Worker(new URL('./rechenwerk.js', import.meta.url), { type: 'module', name: 'tabelle' });
    w.postMessage({ art: 'modul', modul: wasm });
    l.werke.push(w);
    return w;
  };
  const schneider = neueswerk();
  const werke = Array.from({ length: anzahl }, () => ({ w: neueswerk(), offen: 0, vorspann: false }));
  schneider.postMessage({ art: 'tabelle', auftrag: nummer, schneiden: true, ...trenner });
  werke.forEach((e) => e.w.postMessage({ art: 'tabelle', auftrag: nummer, schneiden: false, ...trenner }));

  const stuecke = [];      // the input's pieces, dropped once handed on
  const bereiche = [];     // per stretch: its message, then its output
  const wartend = [];      // stretches not handed out yet
  const meldungen = [];    // [zeile, text]
  let vorspann = null;     // the input before the first beginning, and its line
  let letzter = null;      // the last beginning taken: {block, zeile, stelle}
  let geschnitten = 0;     // pieces the cutting worker has answered
  let schnittende = null;  // its last answer
  let fertig = 0;          // stretches computed
  let fertigbytes = 0;
  let kopffehler = '';
  let weiter = null;       // checks again what the run waits for

  const bereichdazu = (bis, ende) => {
    const von = letzter?.stelle ?? 0;
    const a = {
      art: 'bereich', auftrag: nummer, nummer: bereiche.length, block: letzter?.block ?? 0,
      zeile: letzter?.zeile ?? 1, naechstezeile: bis?.zeile, daten: ausschnitt(stuecke, von, bis ? bis.stelle : datei.size), ende,
    };
    bereiche.push(a);
    wartend.push(a);
    for (let i = 0; (i + 1) * stueckgroesse <= (bis?.stelle ?? 0); ++i) {
      stuecke[i] = null;
    }
  };
  const verteilen = () => {
    while (wartend.length > 0) {
      const e = werke.reduce((a, b) => (b.offen < a.offen ? b : a));
      if (e.offen >= 2) {
        return;
      }
      const a = wartend.shift();
      const nachricht = a.block > 0 && !e.vorspann ? { ...a, vorspann: vorspann.daten, vorspannzeile: vorspann.zeile } : a;
      e.vorspann = true;
      e.offen += 1;
      e.w.postMessage(nachricht);
    }
  };
  const schnitte = (s) => {
    for (let i = 0; i < s.length; i += 3) {
      const schnitt = { block: s[i], zeile: s[i + 1], stelle: s[i + 2] };
      if (letzter === null) {
        vorspann = { daten: ausschnitt(stuecke, 0, schnitt.stelle), zeile: schnitt.zeile };
      } else if (schnitt.block - letzter.block < zeilenprobereich / 256) {
        continue;
      }
      bereichdazu(schnitt, false);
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
      geschnitten += 1;
      if (a.kopf !== undefined) {
        schnittende = a;
        if (!a.kopffehler) {
          bereichdazu(null, true);
        }
      }
    } else if (a.art === 'bereich') {
      const b = bereiche[a.nummer];
      fertigbytes += b.daten.length;
      bereiche[a.nummer] = a.ausgabe;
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
  schneider.addEventListener('message', antwort);
  werke.forEach((e) => e.w.addEventListener('message', antwort));

  const anzahlstuecke = Math.ceil(datei.size / stueckgroesse);
  for (let i = 0; i < anzahlstuecke; ++i) {
    const daten = new Uint8Array(await datei.slice(i * stueckgroesse, (i + 1) * stueckgroesse).arrayBuffer());
    // At most two pieces on their way to the cutting worker, and a few stretches a worker waiting.
    await bis(() => geschnitten >= i - 1 && wartend.length <= 2 * anzahl);
    if (lauf !== l) {
      return;
    }
    stuecke[i] = daten;
    schneider.postMessage({ art: 'stueck', auftrag: nummer, daten });
  }
  schneider.postMessage({ art: 'stueck', auftrag: nummer, ende: true });
  await bis(() => schnittende !== null && (schnittende.kopffehler || fertig === bereiche.length));
  if (lauf !== l) {
    return;
  }
  werkeloslassen(l);
  lauf = null;
  fortschritt.hidden = true;
  meldungen.sort((a, b) => a[0] - b[0]);
  fehlerzeigen(meldungen);
  document.documentElement.dataset.tabellendauer = String(performance.now() - anfang);  // bench/web_bench.py
  kopffehler = schnittende.kopffehler || kopffehler;
  if (kopffehler) {
    zeigen(`${datei.name}:${kopffehler}`);
    return;
  }
  herunterladen(datei, [schnittende.kopf, ...bereiche]);
  zeigen(`${datei.name}: gerechnet.`);
}

// The section's controls: the file field and the whole section as a drop target.
export function tabelleeinrichten(modul, trenner) {
  const bereich = element('Tabelle');
  if (typeof modul._plenvokat_tabelle_anfang !== 'function') {
    return;  // built without libcsv: no tables
  }
  bereich.hidden = false;
  wasmladen();
  const feld = element('Tabellendatei');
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
