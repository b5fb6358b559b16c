// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture under the result: how probable each ratio of the second rate to the first
// is after these counts, on a logarithmic axis, with the median and the 95 % credible
// interval marked. Its numbers are the statistics library's posterior distribution; the
// density is its increase over each of the axis' steps.

const breite = 320;
const hoehe = 120;
const rand = 6;
const schritte = 120;
const svgns = 'http://www.w3.org/2000/svg';

function teil(name, merkmale) {
  const e = document.createElementNS(svgns, name);
  Object.entries(merkmale).forEach(([k, v]) => e.setAttribute(k, String(v)));
  return e;
}

// The curve's points [ln r, density of ln r] over the middle 99.9 % of the posterior.
export function dichte(modul, k1, k2, t1, t2) {
  const quantil = (q) => modul._plenvokat_bild_quantil(k1, k2, t1, t2, q);
  const verteilung = (r) => modul._plenvokat_bild_verteilung(k1, k2, t1, t2, r);
  let unten = quantil(0.0005);
  const oben = quantil(0.9995);
  if (!(oben > 0) || !Number.isFinite(oben)) {
    return null;
  }
  if (!(unten > 0)) {
    unten = oben * 1e-6;
  }
  const a = Math.log(unten);
  const b = Math.log(oben);
  const d = (b - a) / schritte;
  if (!(d > 0)) {
    return null;
  }
  const punkte = [];
  let vorher = verteilung(unten);
  for (let i = 1; i <= schritte; ++i) {
    const jetzt = verteilung(Math.exp(a + i * d));
    punkte.push([a + (i - 0.5) * d, Math.max(0, jetzt - vorher) / d]);
    vorher = jetzt;
  }
  return { a, b, punkte, median: quantil(0.5), grenzen: [quantil(0.025), quantil(0.975)] };
}

// Draws the picture into svg: null when there is nothing to draw, else whether the
// line of equal rates is in it.
export function zeichnen(svg, modul, messung) {
  const { k1, k2, t1, t2 } = messung;
  const kurve = dichte(modul, k1, k2, t1, t2);
  svg.replaceChildren();
  if (kurve === null) {
    return null;
  }
  const hoechste = Math.max(...kurve.punkte.map(([, y]) => y));
  if (!(hoechste > 0)) {
    return null;
  }
  const x = (u) => rand + ((u - kurve.a) / (kurve.b - kurve.a)) * (breite - 2 * rand);
  const y = (v) => hoehe - rand - (v / hoechste) * (hoehe - 2 * rand);
  const hoehebei = (u) => {
    const i = kurve.punkte.findIndex(([p]) => p >= u);
    return i < 0 ? 0 : kurve.punkte[i][1];
  };
  const linie = (punkte) => punkte.map(([u, v]) => `${x(u).toFixed(1)},${y(v).toFixed(1)}`).join(' ');
  const grund = y(0);
  const flaeche = (punkte) => (punkte.length === 0 ? ''
    : `${x(punkte[0][0]).toFixed(1)},${grund} ${linie(punkte)} ${x(punkte[punkte.length - 1][0]).toFixed(1)},${grund}`);
  const [lu, ou] = kurve.grenzen.map(Math.log);
  svg.setAttribute('viewBox', `0 0 ${breite} ${hoehe}`);
  svg.append(
    teil('polygon', { class: 'dichte', points: flaeche(kurve.punkte) }),
    teil('polygon', { class: 'intervall', points: flaeche(kurve.punkte.filter(([u]) => u >= lu && u <= ou)) }),
    teil('line', { class: 'achse', x1: rand, y1: grund, x2: breite - rand, y2: grund }),
  );
  const eins = 0;  // ln 1: equal rates
  if (eins > kurve.a && eins < kurve.b) {
    svg.append(teil('line', { class: 'gleich', x1: x(eins), y1: rand, x2: x(eins), y2: grund }));
  }
  const m = Math.log(kurve.median);
  svg.append(teil('line', { class: 'median', x1: x(m), y1: y(hoehebei(m)), x2: x(m), y2: grund }));
  return { gleich: eins > kurve.a && eins < kurve.b };
}
