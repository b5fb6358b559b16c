// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's counterpart of naming the columns of a header: a copy of the file whose
// header has the chosen columns renamed k1, k2 (t1, t2), which the reader takes as it
// takes a header with those names, and which the command line also writes in their
// place. The lines stay as they were, so every row keeps its number.

const bom = [0xef, 0xbb, 0xbf];

// The fields of one line as [from, to) byte ranges, split at sep outside quotes; null
// when a quote stays open, as in a header that goes on over the next line.
function felder(zeile, sep) {
  const teile = [];
  let von = 0;
  let inquote = false;
  let anfang = true;
  for (let i = 0; i < zeile.length; ++i) {
    const c = zeile[i];
    if (inquote) {
      if (c === 0x22) {
        if (zeile[i + 1] === 0x22) {
          i += 1;
        } else {
          inquote = false;
        }
      }
    } else if (c === sep) {
      teile.push([von, i]);
      von = i + 1;
      anfang = true;
      continue;
    } else if (c === 0x22 && anfang) {
      inquote = true;
    }
    anfang = anfang && c === 0x20;
  }
  teile.push([von, zeile.length]);
  return inquote ? null : teile;
}

// The reader's choice of separator on the header's line: the most frequent of comma,
// semicolon and tab outside quotes; a line with none is split at blanks, which the page
// leaves alone.
function trennzeichen(zeile) {
  const anzahl = { 0x2c: 0, 0x3b: 0, 0x09: 0 };
  let inquote = false;
  for (const c of zeile) {
    if (c === 0x22) {
      inquote = !inquote;
    } else if (!inquote && c in anzahl) {
      anzahl[c] += 1;
    }
  }
  const [komma, semikolon, tab] = [anzahl[0x2c], anzahl[0x3b], anzahl[0x09]];
  if (komma + semikolon + tab === 0) {
    return null;
  }
  if (komma >= semikolon && komma >= tab) {
    return 0x2c;
  }
  return semikolon >= tab ? 0x3b : 0x09;
}

// The file with the header on line zeile (counted from 1) renamed: wahl holds for k1,
// k2, t1 and t2 a column's index or -1. null when the header cannot be rewritten here.
export async function umbenannt(datei, zeile, wahl, spaltenzahl) {
  const bytes = new Uint8Array(await datei.arrayBuffer());
  let anfang = 0;
  for (let z = 1; z < zeile; ++z) {
    anfang = bytes.indexOf(0x0a, anfang) + 1;
    if (anfang === 0) {
      return null;
    }
  }
  let ende = bytes.indexOf(0x0a, anfang);
  ende = ende < 0 ? bytes.length : ende;
  if (ende > anfang && bytes[ende - 1] === 0x0d) {
    ende -= 1;
  }
  if (anfang === 0 && bom.every((b, i) => bytes[i] === b)) {
    anfang = bom.length;
  }
  const kopf = bytes.subarray(anfang, ende);
  const sep = trennzeichen(kopf);
  const teile = sep === null ? null : felder(kopf, sep);
  if (teile === null || teile.length < spaltenzahl) {
    return null;
  }
  const namen = ['k1', 'k2', 't1', 't2'];
  const ersatz = wahl.map((spalte, i) => [spalte, namen[i]]).filter(([spalte]) => spalte >= 0)
    .sort((a, b) => a[0] - b[0]);
  const stuecke = [];
  let stelle = 0;
  for (const [spalte, name] of ersatz) {
    const [von, bis] = teile[spalte];
    stuecke.push(bytes.subarray(stelle, anfang + von), name);
    stelle = anfang + bis;
  }
  stuecke.push(bytes.subarray(stelle));
  return new File(stuecke, datei.name, { type: datei.type });
}
