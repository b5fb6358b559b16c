// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's messages in the page's German. The reader is the command line's and
// speaks its English; here each message says the same in German, and where the command
// line would name one of its options, what to do in the page instead.

const zahl = '(\\d+)';
const rest = '(.*)';
const name = '(k1|k2|t1|t2)';
const zitat = '"((?:[^"]|"(?=[^"]*"))*)"';  // a name as the reader quotes it

// German quotes around the names the reader put in straight ones.
const anfuehren = (text) => text.replace(/"([^"]*)"/g, '„$1“');
const spalten = (n) => (n === '1' ? '1 Spalte' : `${n} Spalten`);

// [English pattern, German text] in the order the reader's rules test them.
const zeilen = [
  ['double quote not closed', () => 'Anführungszeichen nicht geschlossen'],
  [`row longer than ${zahl} bytes: a double quote not closed\\?`,
    (n) => `Zeile länger als ${n} Bytes: ein Anführungszeichen nicht geschlossen?`],
  [`row longer than ${zahl} bytes`, (n) => `Zeile länger als ${n} Bytes`],
  ['text after a closing double quote', () => 'Text nach einem schließenden Anführungszeichen'],
  ['"#" inside a field: put the field in double quotes, or a blank before a comment',
    () => '„#“ in einem Feld: setzen Sie das Feld in Anführungszeichen oder ein Leerzeichen vor einen Kommentar'],
  ['double quote inside a field that does not begin with one',
    () => 'Anführungszeichen in einem Feld, das nicht mit einem beginnt'],
  [`${name} is empty`, (n) => `${n} ist leer`],
  [`${name} is not a whole number: ${rest}`, (n, t) => `${n} ist keine ganze Zahl: ${t}`],
  [`${name} is a whole number, but counts are written in digits: ${rest}`,
    (n, t) => `${n} ist eine ganze Zahl, aber Counts werden in Ziffern geschrieben: ${t}`],
  [`${name} is too large to compute with: ${rest}`, (n, t) => `${n} ist zu groß zum Rechnen: ${t}`],
  [`${name} is too small to compute with: ${rest}`, (n, t) => `${n} ist zu klein zum Rechnen: ${t}`],
  [`${name} must be a positive number: ${rest} \\(a decimal comma is read only where the table's delimiter is ";" or a tab\\)`,
    (n, t) => `${n} muss eine positive Zahl sein: ${t} (ein Dezimalkomma wird nur gelesen, wo die Tabelle `
      + 'ihre Spalten mit Semikolon oder Tabulator trennt)'],
  [`${name} is a negative count: ${rest}`, (n, t) => `${n} ist ein negativer Count: ${t}`],
  [`${name} is a count above ${zahl}: ${rest}`, (n, g, t) => `${n} ist ein Count über ${g}: ${t}`],
  [`${name} must be a positive number: ${rest}`, (n, t) => `${n} muss eine positive Zahl sein: ${t}`],
  [`${zahl} columns?, expected ${zahl} like the header`,
    (n, e) => `${spalten(n)}, erwartet ${e} wie in der Kopfzeile`],
  [`${zahl} columns?, expected ${zahl} like the rows before`,
    (n, e) => `${spalten(n)}, erwartet ${e} wie in den Zeilen davor`],
  [`${zahl} columns?, expected 2 or 4: ${rest}`, (n, t) => `${spalten(n)}, erwartet 2 oder 4: ${anfuehren(t)}`],
  [`${zahl} columns?, expected 2 or 4`, (n) => `${spalten(n)}, erwartet 2 oder 4`],
  [`4 columns, expected 2: ${rest}`, () => '4 Spalten, erwartet 2'],
];

const liste = '\\(the header has (.*)\\)';
const rat = ' Nennen Sie die Spalten der Counts in der Kopfzeile k1 und k2 und wählen Sie die Datei noch einmal.';
const kopf = [
  [`header: no column ${zitat} ${liste}; ${rest}`,
    (n, l) => `Die Kopfzeile hat keine Spalte „${n}“ (nur ${anfuehren(l)}).${rat}`],
  [`header: no column ${zitat} for --${name} ${liste}`,
    (n, s, l) => `Die Kopfzeile hat keine Spalte „${n}“ für ${s} (nur ${anfuehren(l)}).`],
  [`header: two columns named ${zitat}`, (n) => `Die Kopfzeile hat zwei Spalten „${n}“; benennen Sie eine um.`],
  [`header: a column ${zitat} but none ${zitat} ${liste}`,
    (a, b, l) => `Die Kopfzeile hat eine Spalte „${a}“, aber keine „${b}“ (nur ${anfuehren(l)}); `
      + 'geben Sie beide Zeiten an oder keine.'],
  [`header: the output would have two columns named ${zitat}; ${rest}`,
    (n) => `Das Ergebnis hätte zwei Spalten „${n}“; benennen Sie die Spalte der Datei um.`],
  ['header: the table has columns of times, and --zeiten gives them too; .*',
    () => 'Die Tabelle hat Spalten mit Zeiten, und die Zeiten sind auch anders vorgegeben.'],
  ['--k1, --k2, --t1 and --t2 name columns of a header, and this table has none: .*',
    () => 'Die Tabelle hat keine Kopfzeile: ihre erste Zeile besteht nur aus Zahlen.'],
];

function uebersetzen(regeln, text) {
  for (const [muster, deutsch] of regeln) {
    const treffer = new RegExp(`^${muster}$`, 's').exec(text);
    if (treffer) {
      return deutsch(...treffer.slice(1));
    }
  }
  return null;
}

// What the reader saw of the file: a UTF-16 file shows its byte order mark or a zero byte
// beside each letter, any other file that is not text its control bytes. Either says
// what to do instead of the advice on names.
function art(text) {
  if (/\\xff\\xfe|\\xfe\\xff|[\w,;]\\x00[\w,;]/.test(text)) {
    return ' Die Datei ist wohl in UTF-16 geschrieben: speichern Sie sie als UTF-8 (CSV) und wählen Sie sie noch einmal.';
  }
  if ((text.match(/\\x[01][0-9a-f]|\\x7f/g) ?? []).length >= 2) {
    return ' Die Datei ist wohl keine Textdatei: wählen Sie eine CSV-Datei.';
  }
  return '';
}

// A faulty row's message, without its row number.
export function zeilenmeldung(text) {
  return (uebersetzen(zeilen, text) ?? `nicht gelesen (${text})`) + art(text);
}

let spaltenfrage = null;

// f(datei, zeile, namen) is called for a header that names no column k1 or k2: the file,
// the header's line and the names of its first columns (twelve at most, as the reader
// lists them), for the page to let the user choose the columns; true when it does.
export function spaltenfragen(f) {
  spaltenfrage = f;
}

function namenlesen(liste) {
  const namen = [];
  const muster = /"((?:[^"]|"(?!, "|$))*)"(?:, |$)/gy;
  for (let t = muster.exec(liste); t !== null; t = muster.exec(liste)) {
    namen.push(t[1]);
  }
  return namen;
}

// The message that ends a table (datei: the File): "line: reason" from the header's
// check, or " reason" when the table could not be read at all.
export function tabellenmeldung(datei, meldung) {
  const m = /^(\d+): (.*)$/s.exec(meldung);
  if (m === null) {
    return `${datei.name}: nicht gerechnet (${meldung.trim()}).`;
  }
  const [, zeile, text] = m;
  const ohne = new RegExp(`^header: no column "k[12]" ${liste}; name the columns`, 's').exec(text);
  const namen = ohne && spaltenfrage && !art(text) ? namenlesen(ohne[1].replace(/, \.\.\.$/, '')) : [];
  if (namen.length >= 2 && spaltenfrage(datei, Number(zeile), namen)) {
    const deutsch = uebersetzen(kopf, text).replace(rat, ' Wählen Sie unten, welche Spalten die Counts sind.');
    return `${datei.name}, Zeile ${zeile}: ${deutsch}`;
  }
  const deutsch = uebersetzen(kopf, text) ?? uebersetzen(zeilen, text) ?? `nicht gerechnet (${text})`;
  const hinweis = art(text);
  return `${datei.name}, Zeile ${zeile}: ${hinweis ? deutsch.replace(rat, '') : deutsch}${hinweis}`;
}
