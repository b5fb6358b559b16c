// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's controls: what the window's click, keys and error report do, with the
// calculation in a worker (rechenwerk.js) instead of nested in the event loop.

import plenvokatmodul from './plenvokat.js';
import { felderuebernehmen, nurziffern, zeitenuebernehmen } from './felder.js';
import { tabellebeenden, tabelleeinrichten } from './tabelle.js';
import { trennerlesen } from './trenner.js';

const element = (id) => document.getElementById(id);
const Editk1 = element('Editk1');
const Editk2 = element('Editk2');
const Editt1 = element('Editt1');
const Editt2 = element('Editt2');
const Buttonrechnen = element('Buttonrechnen');
const Labelp = element('Labelp');
const LabelIrrtum = element('LabelIrrtum');
const Labelvorzeitig = element('Labelvorzeitig');
const bericht = element('Fehlerbericht');
const verhaeltnis = element('Verhaeltnis');
const verhaeltnistexte = ['Verhaeltnismedian', 'Verhaeltnisunten', 'Verhaeltnisoben'].map(element);

const berichtsende = '\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.';

let modul = null;  // the page's own engine module, for the fields and separators
const modulgeladen = plenvokatmodul().then((m) => {
  modul = m;
  trennersetzen();
  tabelleeinrichten(m, () => trenner);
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
    Buttonrechnen.textContent = 'rechnen';
  }
  fehlerbericht(ereignis.message || 'Unknown exception');
}

let werk = neueswerk();
let ersatz = null;  // made once the first worker has loaded, so the first result comes first
let auftrag = 0;
let laufend = false;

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
}

// The rate ratio's line under the results, folded or not as the user left it.
function verhaeltniszeigen(texte) {
  verhaeltnis.hidden = texte === null;
  verhaeltnistexte.forEach((feld, i) => { feld.textContent = texte?.[i] ?? ''; });
}

function antwort(ereignis) {
  const a = ereignis.data;
  if (a.art === 'bereit') {
    if (ersatz === null && ereignis.target === werk) {
      ersatz = neueswerk();
    }
    return;
  }
  if (a.art !== 'ergebnis' || a.auftrag !== auftrag || !laufend) {
    return;  // an answer to a calculation that was ended
  }
  laufend = false;
  Buttonrechnen.textContent = 'rechnen';
  document.documentElement.dataset.dauer = String(a.dauer);  // the worker's own time, for bench/web_bench.py
  if (a.verhaeltnis) {
    verhaeltniszeigen(a.verhaeltnis);
  }
  if (a.zustand === 'vorzeitig') {
    Labelvorzeitig.textContent = 'vorzeitiger Abbruch';
  } else if (a.zustand === 'fehler') {
    fehlerbericht(a.meldung);
  } else {
    Labelp.textContent = a.p;
    LabelIrrtum.textContent = a.e;
  }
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
async function rechnenklick() {
  const m = modul ?? await modulgeladen;
  const felder = felderuebernehmen(m, Editk1.value, Editk2.value);
  feldsetzen(Editk1, felder.texte[0]);
  feldsetzen(Editk2, felder.texte[1]);
  if (felder.meldung !== null) {
    fehlerbericht(felder.meldung);
    return;
  }
  const zeiten = zeitenuebernehmen(m, Editt1.value.trim(), Editt2.value.trim(), trenner);
  if (zeiten?.meldung) {
    fehlerbericht(zeiten.meldung);
    return;
  }
  if (laufend) {
    werkbeenden();
  }
  labelsleeren();
  Buttonrechnen.textContent = 'in Arbeit';
  laufend = true;
  auftrag += 1;
  const nachricht = { art: 'rechnen', auftrag, k1: felder.k1, k2: felder.k2, ...trenner };
  if (zeiten) {
    nachricht.t1 = zeiten.t1;
    nachricht.t2 = zeiten.t2;
  }
  werk ??= neueswerk();
  werk.postMessage(nachricht);
}

Buttonrechnen.addEventListener('click', rechnenklick);
Buttonrechnen.addEventListener('keydown', (ereignis) => {
  if (ereignis.key === 'Enter' && ereignis.repeat) {
    ereignis.preventDefault();  // held down, it presses once, like Space
  }
});
nurziffern(Editk1);
nurziffern(Editk2);

// --- Escape: the calculation ends at once, the results go -----------------------------

document.addEventListener('keydown', (ereignis) => {
  if (ereignis.key !== 'Escape' || bericht.open) {
    return;  // in the report Escape counts as OK
  }
  if (laufend) {
    werkbeenden();
  }
  tabellebeenden();
  labelsleeren();
  Buttonrechnen.textContent = 'rechnen';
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
  Buttonrechnen.textContent = 'rechnen';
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

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('./dienst.js').catch(() => {});  // offline use is a bonus
}
