// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The section "Nachweis und Messzeit": DIN ISO 11929's limits of a pair and a plan of
// the counting time, from the page's module (web/nachweis.cpp), in the command line's
// words; and the exact power against the sample's counting time as an SVG picture with
// a text alternative. No page elements here: seite.js puts the lines and the picture
// where they belong. Separators are character codes, as rechenwerk.js passes them.

const REGELN = { wahrscheinlichkeit: 0, exakt: 1, mitte: 2 };

function zeilenvon(m) {
  return m.UTF8ToString(m._plenvokat_nachweiszeilen()).split('\n').filter((z) => z !== '');
}

// {ok, zeilen}: the ISO lines and their exact counterparts, or {ok: false, meldung}.
export function nachweis(m, e, dezimal = 44, tausender = 46) {
  const ergebnis = m._plenvokat_nachweis(
    e.k1, e.k2, e.t1 ?? 1, e.t2 ?? 1, e.alpha ?? 0.05, e.beta ?? 0.05, e.ueberdeckung ?? 0.95,
    e.w ?? 1, e.urel ?? 0, dezimal, tausender);
  return ergebnis === 0 ? { ok: true, zeilen: zeilenvon(m) } : { ok: false, meldung: zeilenvon(m).join(' ') };
}

// {zustand, zeilen, werte, kurve}: zustand 'fertig', 'falsch' (bad input), 'zu_lang' or
// 'unerreichbar' (meldung then says why); werte the numbers of the lines; kurve the exact
// power at `punkte` times up to twice the planned one, as [time, power] pairs.
export function planen(m, e, dezimal = 44, tausender = 46, punkte = 120) {
  const ergebnis = m._plenvokat_planen(
    e.r1, e.r2, REGELN[e.regel ?? 'wahrscheinlichkeit'] ?? 0, e.alpha ?? 0.05, e.macht ?? 0.8,
    e.zeit1 ?? 0, e.richtwert ?? 0, e.beta ?? 0.05, e.w ?? 1, e.urel ?? 0, dezimal, tausender);
  if (ergebnis !== 0) {
    const zustand = ['fertig', 'falsch', 'falsch', 'zu_lang', 'unerreichbar'][ergebnis] ?? 'falsch';
    return { zustand, meldung: zeilenvon(m).join(' '), hoechstens: m._plenvokat_planwert(2) };
  }
  const wert = (i) => m._plenvokat_planwert(i);
  const werte = {
    zeit1: wert(0), zeit2: wert(1), macht: wert(2), fehlalarm: wert(3),
    zeitBeides: Number.isNaN(wert(4)) ? null : wert(4),
    zeitFuerRichtwert: Number.isNaN(wert(5)) ? null : wert(5),
  };
  const kurve = [];
  const n = m._plenvokat_machtkurve(punkte);
  for (let i = 0; i < n; i += 1) {
    kurve.push([m._plenvokat_kurvenwert(i, 0), m._plenvokat_kurvenwert(i, 1)]);
  }
  return { zustand: 'fertig', zeilen: zeilenvon(m), werte, kurve };
}

// A number with the page's decimal separator, to `stellen` significant digits.
function zahl(x, stellen, dezimal) {
  return Number(x.toPrecision(stellen)).toString().replace('.', String.fromCharCode(dezimal));
}

// The power against the sample's counting time, the target as a line and the planned
// time marked: an SVG text with <title> and <desc> as its text alternative. text(x,
// stellen) writes a number; the page passes the engine's, so that the times read as in
// the lines.
export function machtbild(kurve, werte, ziel = 0.8, dezimal = 44, text = (x, stellen) => zahl(x, stellen, dezimal)) {
  const breite = 480;
  const hoehe = 240;
  const rand = { links: 60, rechts: 16, oben: 12, unten: 34 };
  const ende = kurve.length > 0 ? kurve[kurve.length - 1][0] : 1;
  const x = (t) => rand.links + (t / ende) * (breite - rand.links - rand.rechts);
  const y = (p) => rand.oben + (1 - p) * (hoehe - rand.oben - rand.unten);
  const punkte = kurve.map(([t, p]) => `${x(t).toFixed(1)},${y(p).toFixed(1)}`).join(' ');
  const zeit = text(werte.zeit2, 3);
  const macht = text(100 * werte.macht, 4);
  const zielText = text(100 * ziel, 4);
  const bis = ende > 0 ? text(ende, 3) : '0';
  const beschreibung = `Exakte Macht gegen die Messzeit der Probe, bis zur doppelten geplanten Zeit (${bis}): `
    + `ab ${zeit} bleibt sie bei ${zielText} % oder darüber, dort ${macht} %.`;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${breite} ${hoehe}" role="img" `
    + 'aria-labelledby="machtbild-titel machtbild-text">'
    + '<title id="machtbild-titel">Exakte Macht gegen die Messzeit</title>'
    + `<desc id="machtbild-text">${beschreibung}</desc>`
    + `<line x1="${rand.links}" y1="${y(0)}" x2="${breite - rand.rechts}" y2="${y(0)}" stroke="currentColor"/>`
    + `<line x1="${rand.links}" y1="${y(0)}" x2="${rand.links}" y2="${y(1)}" stroke="currentColor"/>`
    + `<text x="${rand.links - 6}" y="${y(1) + 4}" text-anchor="end" font-size="15">100 %</text>`
    + `<text x="${rand.links - 6}" y="${y(0) + 4}" text-anchor="end" font-size="15">0 %</text>`
    + `<line x1="${rand.links}" y1="${y(ziel).toFixed(1)}" x2="${breite - rand.rechts}" y2="${y(ziel).toFixed(1)}" `
    + 'stroke="currentColor" stroke-dasharray="4 3" opacity="0.6"/>'
    + `<text x="${rand.links - 6}" y="${(y(ziel) + 4).toFixed(1)}" text-anchor="end" font-size="15">${zielText} %</text>`
    + `<polyline points="${punkte}" fill="none" stroke="currentColor" stroke-width="1.5"/>`
    + `<line x1="${x(werte.zeit2).toFixed(1)}" y1="${y(0)}" x2="${x(werte.zeit2).toFixed(1)}" y2="${y(1)}" `
    + 'stroke="currentColor" stroke-width="1" opacity="0.8"/>'
    + `<text x="${x(werte.zeit2).toFixed(1)}" y="${hoehe - 8}" text-anchor="middle" font-size="15">${zeit}</text>`
    + '</svg>';
}
