// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The section "Nachweis und Messzeit": its fields read in the page's notation, the
// limits and the plan computed on request in workers of their own (rechenwerk.js), so
// that neither the first result nor the page waits for them, and the lines and the
// power's picture put in place. A new request replaces a running one of its kind.

import { machtbild } from './nachweis.js';

const element = (id) => document.getElementById(id);

// The fields' values at start, written with the page's decimal separator.
const VORGABEN = {
  Nachweisalpha: '0.05', Nachweisbeta: '0.05', Nachweisueberdeckung: '0.95', Nachweisw: '1', Nachweisu: '0',
  Planmacht: '0.8',
};

const anteil = (x) => x > 0 && x < 1;
const positiv = (x) => x > 0 && Number.isFinite(x);

// What each field takes, in the words of its message.
const REGELN = {
  Nachweisalpha: ['α', anteil, 'eine Wahrscheinlichkeit über 0 und unter 1'],
  Nachweisbeta: ['β', anteil, 'eine Wahrscheinlichkeit über 0 und unter 1'],
  Nachweisueberdeckung: ['Die Überdeckung', anteil, 'ein Anteil über 0 und unter 1'],
  Nachweisw: ['Der Kalibrierfaktor w', positiv, 'eine Zahl über 0'],
  Nachweisu: ['Die Unsicherheit u_rel(w)', (x) => x >= 0 && Number.isFinite(x), 'eine Zahl ab 0'],
  PlanR1: ['Die Rate R1', positiv, 'eine Rate über 0'],
  PlanR2: ['Die Rate R2', positiv, 'eine Rate über 0'],
  Planmacht: ['Die Macht', anteil, 'ein Anteil über 0 und unter 1'],
  Planzeit1: ['t1', positiv, 'eine Zeit über 0 oder leer'],
  Planrichtwert: ['Der Richtwert', positiv, 'ein Wert über 0 oder leer'],
};

let umgebung = null;  // {modul, trenner, bau, rechnen}

function zahl(modul, text) {
  const laenge = modul.lengthBytesUTF8(text) + 1;
  const p = modul._malloc(laenge);
  try {
    modul.stringToUTF8(text, p, laenge);
    const t = umgebung.trenner();
    return modul._plenvokat_zahl(p, t.dezimal, t.tausender);
  } finally {
    modul._free(p);
  }
}

// The fields' numbers ({name: value}, null for an empty optional one), or the message
// of the first that fails.
function lesen(modul, namen, wahlweise = []) {
  const werte = {};
  for (const name of namen) {
    const text = element(name).value.trim();
    if (text === '' && wahlweise.includes(name)) {
      werte[name] = null;
      continue;
    }
    const [wer, gut, was] = REGELN[name];
    const wert = zahl(modul, text);
    if (!gut(wert)) {
      return { meldung: text === '' ? `${wer} fehlt: ${was}.` : `${wer} braucht ${was}, nicht „${text}“.` };
    }
    werte[name] = wert;
  }
  return { werte };
}

// --- The workers ------------------------------------------------------------------

function auftraggeber(art, zeigen) {
  const a = { art, werk: null, auftrag: 0, laeuft: false };
  a.senden = (nachricht) => {
    if (a.laeuft) {
      a.werk.terminate();
      a.werk = null;
    }
    if (a.werk === null) {
      a.werk = new Worker(new URL('rechenwerk.js', umgebung.bau), { type: 'module', name: 'nachweis' });
      a.werk.addEventListener('message', (ereignis) => {
        const d = ereignis.data;
        if (d.art === art && d.auftrag === a.auftrag && ereignis.target === a.werk) {
          a.laeuft = false;
          zeigen(d);
        }
      });
      a.werk.addEventListener('error', (ereignis) => {
        ereignis.preventDefault();
        if (ereignis.target === a.werk) {
          a.werk = null;
          a.laeuft = false;
          zeigen({ zustand: 'werkfehler', meldung: ereignis.message });
        }
      });
    }
    a.auftrag += 1;
    a.laeuft = true;
    a.werk.postMessage({ ...nachricht, art, auftrag: a.auftrag, ...umgebung.trenner() });
  };
  a.beenden = () => {
    a.auftrag += 1;  // a running answer is dropped
  };
  return a;
}

function zeilensetzen(liste, zeilen) {
  element(liste).replaceChildren(...zeilen.map((z) => {
    const li = document.createElement('li');
    li.textContent = z;
    return li;
  }));
}

// --- The limits of the pair -----------------------------------------------------------

let nachweiswerk = null;

function nachweiszeigen(d) {
  element('Nachweisstand').textContent = d.ok ? ''
    : `Der Nachweis lässt sich nicht rechnen: ${d.meldung}`;
  zeilensetzen('Nachweiszeilen', d.ok ? d.zeilen : []);
}

// Empties the limits; the window's results went, and the lines belonged to them.
export function nachweisleeren() {
  nachweiswerk?.beenden();
  element('Nachweisstand').textContent = '';
  zeilensetzen('Nachweiszeilen', []);
}

async function nachweisklick() {
  const felder = lesen(await umgebung.modul(),
    ['Nachweisalpha', 'Nachweisbeta', 'Nachweisueberdeckung', 'Nachweisw', 'Nachweisu']);
  if (felder.meldung) {
    nachweisleeren();
    element('Nachweisstand').textContent = felder.meldung;
    return;
  }
  const messung = await umgebung.rechnen();  // the window's click: its fields, its result
  if (messung === null) {
    return;
  }
  const w = felder.werte;
  element('Nachweisstand').textContent = 'wird gerechnet …';
  nachweiswerk.senden({
    eingabe: {
      ...messung, alpha: w.Nachweisalpha, beta: w.Nachweisbeta, ueberdeckung: w.Nachweisueberdeckung,
      w: w.Nachweisw, urel: w.Nachweisu,
    },
  });
}

// --- The plan -------------------------------------------------------------------------

let planwerk = null;
let planziel = 0.8;

let modul = null;  // the page's, once a click has awaited it

// A number as the lines write it, by the engine.
function zahltext(x, stellen) {
  const t = umgebung.trenner();
  return modul.UTF8ToString(modul._plenvokat_zahltext(x, stellen, t.dezimal, t.tausender));
}

function prozent(x) {
  return `${zahltext(100 * x, 4)} %`;
}

const PLANMELDUNGEN = {
  falsch: () => 'Die Rate R2 der Probe muss größer sein als die Rate R1 der Nullrate.',
  zu_lang: () => 'Dieser Plan braucht mehr als 10^9 Zeiteinheiten oder 10^8 erwartete Counts; '
    + 'die Raten liegen zu nah beieinander.',
  unerreichbar: (d) => 'Mit dieser Messzeit t1 erreicht keine Messzeit der Probe die Macht; '
    + `höchstens ${prozent(d.hoechstens)}. Ein längeres t1 gibt mehr.`,
};

function planzeigen(d) {
  const bild = element('Machtbild');
  if (d.zustand !== 'fertig') {
    element('Planstand').textContent = PLANMELDUNGEN[d.zustand]?.(d)
      ?? `Der Plan lässt sich nicht rechnen: ${d.meldung}`;
    zeilensetzen('Planzeilen', []);
    bild.hidden = true;
    return;
  }
  element('Planstand').textContent = '';
  zeilensetzen('Planzeilen', d.zeilen);
  document.documentElement.dataset.plandauer = String(d.dauer);  // the worker's own time
  const dezimal = umgebung.trenner().dezimal;
  element('Machtbildsvg').innerHTML = machtbild(d.kurve, d.werte, planziel, dezimal, zahltext);
  // The caption shows the picture's description, and the picture points to it.
  element('Machtbildtext').textContent = element('machtbild-text').textContent;
  const svg = element('Machtbildsvg').firstElementChild;
  svg.setAttribute('aria-labelledby', 'machtbild-titel');
  svg.setAttribute('aria-describedby', 'Machtbildtext');
  bild.hidden = d.kurve.length === 0;
}

async function planklick() {
  modul = await umgebung.modul();
  const felder = lesen(modul, ['PlanR1', 'PlanR2', 'Planmacht', 'Planzeit1', 'Planrichtwert',
    'Nachweisalpha', 'Nachweisbeta', 'Nachweisw', 'Nachweisu'], ['Planzeit1', 'Planrichtwert']);
  element('Machtbild').hidden = true;
  zeilensetzen('Planzeilen', []);
  if (felder.meldung) {
    planwerk.beenden();
    element('Planstand').textContent = felder.meldung;
    return;
  }
  const w = felder.werte;
  if (!(w.PlanR2 > w.PlanR1)) {
    planwerk.beenden();
    element('Planstand').textContent = PLANMELDUNGEN.falsch();
    return;
  }
  planziel = w.Planmacht;
  element('Planstand').textContent = 'wird gerechnet …';
  planwerk.senden({
    eingabe: {
      r1: w.PlanR1, r2: w.PlanR2, regel: element('Planregel').value, alpha: w.Nachweisalpha, macht: w.Planmacht,
      zeit1: w.Planzeit1 ?? 0, richtwert: w.Planrichtwert ?? 0, beta: w.Nachweisbeta, w: w.Nachweisw,
      urel: w.Nachweisu,
    },
  });
}

// modul: a function giving the promise of the page's module; trenner: one giving the
// separators;
// bau: the build's folder; rechnen: the window's click, giving the counts and times it
// computes with, or null when its fields failed.
export function nachweiseinrichten(u) {
  umgebung = u;
  nachweiswerk = auftraggeber('nachweis', nachweiszeigen);
  planwerk = auftraggeber('plan', planzeigen);
  element('Nachweisrechnen').addEventListener('click', nachweisklick);
  element('Planen').addEventListener('click', planklick);
}

// The fields' first values, once the separator is known.
export function vorgabensetzen(dezimal) {
  for (const [name, wert] of Object.entries(VORGABEN)) {
    if (element(name).value === '') {
      element(name).value = wert.replace('.', String.fromCharCode(dezimal));
    }
  }
}
