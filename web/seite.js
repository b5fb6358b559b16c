// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's controls: what the window's click, keys and error report do, with the
// calculation in a worker (rechenwerk.js) instead of nested in the event loop.

import plenvokatmodul from './plenvokat.js';
import { zeichnen } from './bild.js';
import { felderuebernehmen, nurziffern, zeitenuebernehmen } from './felder.js';
import { spaltenfragen } from './meldungen.js';
import { nachweiseinrichten, nachweisleeren, vorgabensetzen } from './nachweisseite.js';
import { umbenannt } from './spalten.js';
import { tabellebeenden, tabelleeinrichten, tabellerechnen } from './tabelle.js';
import { trennerlesen } from './trenner.js';

const bau = new URL('.', import.meta.url).href;  // this build's folder: its workers must be of it

const element = (id) => document.getElementById(id);
const Editk1 = element('Editk1');
const Editk2 = element('Editk2');
const Editt1 = element('Editt1');
const Editt2 = element('Editt2');
const Buttonrechnen = element('Buttonrechnen');
const Buttonabbrechen = element('Buttonabbrechen');
const Labelp = element('Labelp');
const LabelIrrtum = element('LabelIrrtum');
const Labelvorzeitig = element('Labelvorzeitig');
const bericht = element('Fehlerbericht');
const verhaeltnis = element('Verhaeltnis');
const verhaeltnistexte = ['Verhaeltnismedian', 'Verhaeltnisunten', 'Verhaeltnisoben'].map(element);

// The window's last lines say what its buttons do there; these say what they do here.
const berichtsende = '\n\nOK schließt diese Meldung; Felder und Ergebnisse bleiben, wie sie sind.'
  + '\nAbort beendet die Rechnung und setzt die Seite auf ihren Anfang zurück.';

let modul = null;  // the page's own engine module, for the fields and separators
const modulgeladen = plenvokatmodul().then((m) => {
  modul = m;
  trennersetzen();
  tabelleeinrichten(m, () => trenner);
  vorgabensetzen(trenner.dezimal);
  return m;
});
let trenner = null;

function trennersetzen() {
  trenner = trennerlesen(modul, navigator.language);
}
window.addEventListener('languagechange', () => {
  if (modul) {
    trennersetzen();
  }
});

// --- Workers: the one that computes or waits, and one ready to take its place -----------

function neueswerk() {
  const neu = new Worker(new URL('./rechenwerk.js', import.meta.url), { type: 'module' });
  neu.addEventListener('message', antwort);
  neu.addEventListener('error', werkfehler);
  return neu;
}

// A worker that failed (its module did not load) is dropped; its calculation ends, and
// the next click makes a new one.
function werkfehler(ereignis) {
  ereignis.preventDefault();
  if (ereignis.target === ersatz) {
    ersatz = null;
  }
  if (ereignis.target !== werk) {
    return;
  }
  werk = null;
  if (laufend) {
    laufend = false;
    knoepfesetzen();
  }
  fehlerbericht(ereignis.message || 'Unknown exception');
}

let werk = neueswerk();
let ersatz = null;  // made once the first worker has loaded, so the first result comes first
let auftrag = 0;
let laufend = false;
let tabellelaeuft = false;
let messung = null;  // the counts and times of the calculation running or shown

// "in Arbeit" while the pair is computed; Abbrechen beside it while the pair or a table is.
function knoepfesetzen() {
  Buttonrechnen.textContent = laufend ? 'in Arbeit' : 'rechnen';
  const abbrechen = laufend || tabellelaeuft;
  if (Buttonabbrechen.hidden === abbrechen) {
    if (!abbrechen && document.activeElement === Buttonabbrechen) {
      Buttonrechnen.focus();  // the focus stays on a button that is there
    }
    Buttonabbrechen.hidden = !abbrechen;
  }
}

function werkbeenden() {
  werk?.terminate();
  werk = ersatz ?? neueswerk();
  ersatz = neueswerk();
  laufend = false;
}

function labelsleeren() {
  Labelvorzeitig.textContent = '';
  Labelp.textContent = '';
  LabelIrrtum.textContent = '';
  verhaeltniszeigen(null);
  nachweisleeren();
}

// The rate ratio under the results: its line, folded or not as the user left it, and
// its picture, drawn in a task of its own so that the result shows first.
function verhaeltniszeigen(texte) {
  verhaeltnis.hidden = texte === null;
  verhaeltnistexte.forEach((feld, i) => { feld.textContent = texte?.[i] ?? ''; });
  element('Bild').hidden = true;
  element('Bildtext').textContent = '';
  if (texte === null || modul === null) {
    return;
  }
  const fuer = auftrag;
  setTimeout(() => {
    if (fuer !== auftrag || verhaeltnis.hidden) {
      return;  // ended or replaced meanwhile
    }
    const bild = zeichnen(element('Bildsvg'), modul, messung);
    element('Bild').hidden = bild === null;
    element('Bildtext').textContent = bild === null ? ''
      : ` Die Kurve zeigt die Dichte des Verhältnisses zweite/erste auf logarithmischer Achse; die senkrechte Linie ist der Median ${texte[0]}, die dunkle Fläche das Glaubwürdigkeitsintervall (95 %) von ${texte[1]} bis ${texte[2]}${bild.gleich ? ', die gestrichelte Linie das Verhältnis 1 (gleiche Raten)' : ''}.`;
  });
}

// A worker of another build than the page: not used, and the user asked to load the new one.
function neueversion() {
  element('Neuversion').hidden = false;
}

function antwort(ereignis) {
  const a = ereignis.data;
  if (a.art === 'bereit') {
    if (a.bau !== bau) {
      fremdeswerk(ereignis.target);
    } else if (ersatz === null && ereignis.target === werk) {
      ersatz = neueswerk();
    }
    return;
  }
  if (a.art !== 'ergebnis' || a.auftrag !== auftrag || !laufend || ereignis.target !== werk) {
    return;  // an answer to a calculation that was ended
  }
  laufend = false;
  knoepfesetzen();
  document.documentElement.dataset.dauer = String(a.dauer);  // the worker's own time, for bench/web_bench.py
  if (a.zustand === 'vorzeitig') {
    Labelvorzeitig.textContent = 'vorzeitiger Abbruch';
  } else if (a.zustand === 'fehler') {
    fehlerbericht(a.meldung);
  } else {
    Labelp.textContent = a.p;
    LabelIrrtum.textContent = a.e;
  }
  if (a.verhaeltnis) {
    verhaeltniszeigen(a.verhaeltnis);
  }
}

function fremdeswerk(w) {
  w.terminate();
  if (w === ersatz) {
    ersatz = null;
  }
  if (w === werk) {
    werk = null;
    if (laufend) {
      laufend = false;
      knoepfesetzen();
    }
  }
  neueversion();
}

// --- The click ------------------------------------------------------------------------

function feldsetzen(feld, text) {
  if (feld.value !== text) {
    feld.value = text;
  }
}

// The window's command: fields, then the counts to the worker. A click while a
// calculation runs ends it and starts one with the fields as they are now; a click
// whose fields fail leaves the running one alone, as a failed nested click does.
// Gives the counts and times it computes with, or null.
async function rechnenklick() {
  const m = modul ?? await modulgeladen;
  const felder = felderuebernehmen(m, Editk1.value, Editk2.value);
  feldsetzen(Editk1, felder.texte[0]);
  feldsetzen(Editk2, felder.texte[1]);
  if (felder.meldung !== null) {
    fehlerbericht(felder.meldung);
    return null;
  }
  const zeiten = zeitenuebernehmen(m, Editt1.value.trim(), Editt2.value.trim(), trenner);
  if (zeiten?.meldung) {
    fehlerbericht(zeiten.meldung);
    return null;
  }
  if (laufend) {
    werkbeenden();
  }
  labelsleeren();
  laufend = true;
  knoepfesetzen();
  auftrag += 1;
  messung = { k1: felder.k1, k2: felder.k2, t1: zeiten?.t1 ?? 1, t2: zeiten?.t2 ?? 1 };
  const nachricht = { art: 'rechnen', auftrag, k1: felder.k1, k2: felder.k2, ...trenner };
  if (zeiten) {
    nachricht.t1 = zeiten.t1;
    nachricht.t2 = zeiten.t2;
  }
  werk ??= neueswerk();
  werk.postMessage(nachricht);
  return messung;
}

Buttonrechnen.addEventListener('click', rechnenklick);
nachweiseinrichten({ modul: () => modulgeladen, trenner: () => trenner, bau, rechnen: rechnenklick });
Buttonrechnen.addEventListener('keydown', (ereignis) => {
  if (ereignis.key === 'Enter' && ereignis.repeat) {
    ereignis.preventDefault();  // held down, it presses once, like Space
  }
});
nurziffern(Editk1);
nurziffern(Editk2);

// --- Escape and Abbrechen: a running table ends, else the calculation ends at once and
// the results go -----------------------------------------------------------------------

function abbrechen() {
  if (tabellebeenden()) {
    return;  // the pair's result is not the table's
  }
  if (laufend) {
    werkbeenden();
  }
  labelsleeren();
  knoepfesetzen();
}

document.addEventListener('keydown', (ereignis) => {
  if (ereignis.key !== 'Escape' || bericht.open) {
    return;  // in the report Escape counts as OK
  }
  abbrechen();
});
Buttonabbrechen.addEventListener('click', abbrechen);

// A table runs while its progress shows.
new MutationObserver(() => {
  tabellelaeuft = !element('Tabellenfortschritt').hidden;
  if (tabellelaeuft) {
    element('Spaltenwahl').hidden = true;
  }
  knoepfesetzen();
}).observe(element('Tabellenfortschritt'), { attributes: true, attributeFilter: ['hidden'] });

// --- The columns of a table whose header names no k1 and k2, chosen in the page --------

const spaltenfelder = ['Spaltek1', 'Spaltek2', 'Spaltet1', 'Spaltet2'].map(element);
let spaltendatei = null;  // {datei, zeile, anzahl}

spaltenfragen((datei, zeile, namen) => {
  spaltendatei = { datei, zeile, anzahl: namen.length };
  spaltenfelder.forEach((feld, i) => {
    const optionen = namen.map((name, j) => new Option(name, String(j), false, j === i && i < 2));
    if (i >= 2) {
      optionen.unshift(new Option('keine', '-1', true, true));
    }
    feld.replaceChildren(...optionen);
  });
  element('Spaltenwahl').hidden = false;
  return true;
});

element('Spaltenrechnen').addEventListener('click', async () => {
  const wahl = spaltenfelder.map((feld) => Number(feld.value));
  const gewaehlt = wahl.filter((w) => w >= 0);
  if (spaltendatei === null || wahl[0] < 0 || wahl[1] < 0 || (wahl[2] < 0) !== (wahl[3] < 0)
      || new Set(gewaehlt).size !== gewaehlt.length) {
    element('Tabellenstand').textContent = 'Wählen Sie verschiedene Spalten für k1 und k2, '
      + 'für t1 und t2 beide oder keine.';
    return;
  }
  const { datei, zeile, anzahl } = spaltendatei;
  const neu = await umbenannt(datei, zeile, wahl, anzahl);
  if (neu === null) {
    element('Tabellenstand').textContent = `${datei.name}: In dieser Kopfzeile lassen sich die Spalten hier nicht `
      + 'wählen; nennen Sie die Spalten der Counts in der Kopfzeile k1 und k2.';
    return;
  }
  tabellerechnen(neu, trenner);
});

// --- The error report: OK ignores, Abort ends the calculation and resets the page -------

function fehlerbericht(meldung) {
  const text = (meldung.endsWith('.') ? meldung : `${meldung}.`) + berichtsende;
  if (bericht.open) {
    return;  // one report at a time, as a modal box
  }
  element('Fehlertext').textContent = text;
  bericht.showModal();
  element('FehlerOK').focus();
}

function seitenanfang() {
  if (laufend) {
    werkbeenden();
  }
  modul?._plenvokat_zuruecksetzen();
  Editk1.value = '0';
  Editk2.value = '0';
  Editt1.value = '';
  Editt2.value = '';
  labelsleeren();
  knoepfesetzen();
}

// The reset happens before the report closes: a dialog's close event comes a task
// later, and the page must not show the old fields once the report is gone.
element('FehlerOK').addEventListener('click', () => bericht.close('ok'));
element('FehlerAbort').addEventListener('click', () => {
  seitenanfang();
  bericht.close('abort');
  Editk1.focus();
  Editk1.select();
});
bericht.addEventListener('close', () => {
  bericht.returnValue = '';
});

// --- Start ------------------------------------------------------------------------------

Editk1.focus();
Editk1.select();

// The service worker, for the page's address with and without its final slash where the
// server allows it (Service-Worker-Allowed), else for the folder. A new build it
// activates while this page is open is announced in one line.
async function dienstanmelden() {
  const wurzel = new URL('..', import.meta.url);
  const dienst = new URL('dienst.js', wurzel);
  const ohne = wurzel.pathname.length > 1 ? wurzel.pathname.replace(/\/$/, '') : wurzel.pathname;
  navigator.serviceWorker.addEventListener('message', (ereignis) => {
    if (ereignis.data?.art === 'bau' && ereignis.data.bau !== bau) {
      neueversion();
    }
  });
  let anmeldung;
  try {
    anmeldung = await navigator.serviceWorker.register(dienst, { scope: ohne });
  } catch {
    anmeldung = await navigator.serviceWorker.register(dienst);
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') {
      anmeldung.update().catch(() => {});
    }
  });
}
element('Neuladen').addEventListener('click', () => window.location.reload());

// After the page's own files, so that the worker's copy of them does not slow the first load.
if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => dienstanmelden().catch(() => {}), { once: true });  // offline use is a bonus
}
