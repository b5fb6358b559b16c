// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table chosen or dropped: read and computed by the command line's own code in one
// worker per core (rechenwerk.js, tabelle.cpp), each reading every piece and computing
// its own blocks of rows; the blocks put together in order behind the header give the
// bytes plenvokat-rechnen --tabelle writes. Nothing leaves the machine.

const stueckgroesse = 1 << 18;  // bytes read and handed on at a time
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

  const stuecke = Math.max(1, Math.ceil(datei.size / stueckgroesse));
  const bloecke = [];       // per block, its parts of the output
  const meldungen = [];     // [zeile, text]
  const erledigt = new Array(anzahl).fill(0);  // pieces each worker has answered
  let kopf = null;
  let kopffehler = '';
  let weiter = null;  // resolves when every worker has answered one more piece

  const antwort = (ereignis) => {
    const a = ereignis.data;
    if (a.art !== 'stueck' || lauf !== l) {
      return;
    }
    let von = 0;
    for (let i = 0; i < a.teile.length; i += 2) {
      (bloecke[a.teile[i]] ??= []).push(a.ausgabe.subarray(von, a.teile[i + 1]));
      von = a.teile[i + 1];
    }
    a.meldungen.forEach(([zeile, block, text]) => meldungen.push([zeile, block, text]));
    if (a.kopf !== undefined && ereignis.target === l.werke[0]) {
      kopf = a.kopf;
      kopffehler = a.kopffehler;
    }
    erledigt[l.werke.indexOf(ereignis.target)] += 1;
    fortschritt.value = Math.min(...erledigt) / (stuecke + 1);
    weiter?.();
  };
  const allebis = (n) => new Promise((fertig) => {
    const pruefen = () => {
      if (lauf !== l || Math.min(...erledigt) >= n) {
        weiter = null;
        fertig();
      } else {
        weiter = pruefen;
      }
    };
    pruefen();
  });

  for (let selbst = 0; selbst < anzahl; ++selbst) {
    const w = new Worker(new URL('./rechenwerk.js', import.meta.url), { type: 'module' });
    w.addEventListener('message', antwort);
    w.postMessage({ art: 'tabelle', auftrag: nummer, selbst, anzahl, ...trenner });
    l.werke.push(w);
  }
  for (let i = 0; i < stuecke; ++i) {
    const daten = new Uint8Array(await datei.slice(i * stueckgroesse, (i + 1) * stueckgroesse).arrayBuffer());
    await allebis(i - 1);  // at most two pieces on their way to each worker
    if (lauf !== l) {
      return;
    }
    l.werke.forEach((w) => w.postMessage({ art: 'stueck', auftrag: nummer, daten }));
  }
  l.werke.forEach((w) => w.postMessage({ art: 'stueck', auftrag: nummer, ende: true }));
  await allebis(stuecke + 1);
  if (lauf !== l) {
    return;
  }
  werkeloslassen(l);
  lauf = null;
  fortschritt.hidden = true;
  meldungen.sort((a, b) => a[0] - b[0]);
  fehlerzeigen(meldungen.map(([zeile, , text]) => [zeile, text]));
  document.documentElement.dataset.tabellendauer = String(performance.now() - anfang);  // bench/web_bench.py
  if (kopffehler) {
    zeigen(`${datei.name}:${kopffehler}`);
    return;
  }
  herunterladen(datei, [kopf, ...bloecke.flat()]);
  zeigen(`${datei.name}: gerechnet.`);
}

// The section's controls: the file field and the whole section as a drop target.
export function tabelleeinrichten(modul, trenner) {
  const bereich = element('Tabelle');
  if (typeof modul._plenvokat_tabelle_anfang !== 'function') {
    return;  // built without libcsv: no tables
  }
  bereich.hidden = false;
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
