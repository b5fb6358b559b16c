// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The fields' rules, by the engine's functions in the page's own module.

// Calls f with the texts as UTF-8 in the module's memory.
function mittexten(modul, texte, f) {
  const zeiger = texte.map((text) => {
    const laenge = modul.lengthBytesUTF8(text) + 1;
    const p = modul._malloc(laenge);
    modul.stringToUTF8(text, p, laenge);
    return p;
  });
  try {
    return f(...zeiger);
  } finally {
    zeiger.forEach((p) => modul._free(p));
  }
}

// The count fields as the window takes them at a click: the texts the fields show
// afterwards, and either both counts or the error's message. A negative count, which
// the window would compute as 0, gets the command line's message.
export function felderuebernehmen(modul, k1, k2) {
  const fehler = mittexten(modul, [k1, k2], (a, b) => modul._plenvokat_felder(a, b));
  const felder = {
    texte: [0, 1].map((feld) => modul.UTF8ToString(modul._plenvokat_feldtext(feld))),
    k1: modul._plenvokat_eingabe(0),
    k2: modul._plenvokat_eingabe(1),
    meldung: fehler ? modul.UTF8ToString(modul._plenvokat_meldung()) : null,
  };
  if (felder.meldung === null) {
    const negativ = [felder.k1, felder.k2].findIndex((k) => k < 0);
    if (negativ >= 0) {
      felder.meldung = `k${negativ + 1} is a negative count: "${felder.texte[negativ]}"`;
    }
  }
  return felder;
}

// The optional times in the notation of trenner: null when both are empty, else the two
// values or the message (the engine's zeitgrund, as the command line words it).
export function zeitenuebernehmen(modul, t1, t2, trenner) {
  const art = mittexten(modul, [t1, t2], (a, b) =>
    modul._plenvokat_zeiten(a, b, trenner.dezimal, trenner.tausender));
  if (art === 0) {
    return null;
  }
  if (art === 2) {
    return { meldung: modul.UTF8ToString(modul._plenvokat_meldung()) };
  }
  return { t1: modul._plenvokat_zeit(0), t2: modul._plenvokat_zeit(1), meldung: null };
}

// Typed characters other than 0 to 9 are refused; pasted and dropped text is not.
export function nurziffern(feld) {
  feld.addEventListener('beforeinput', (ereignis) => {
    if (ereignis.inputType === 'insertText' && ereignis.data && /[^0-9]/.test(ereignis.data)) {
      ereignis.preventDefault();
    }
  });
}
