#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The page in headless chromium: the window's results and field rules typed in, the
error report, Escape and a second click during a long calculation, keys and Tab order,
offline use, accessibility (axe-core) and a console without errors."""

import base64
import gzip
import hashlib
import json
import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

import browser
from browser import warten

ENDE = ('\n\nOK schließt diese Meldung; Felder und Ergebnisse bleiben, wie sie sind.'
        '\nAbort beendet die Rechnung und setzt die Seite auf ihren Anfang zurück.')
AXE = Path(os.environ.get('PLENVOKAT_AXE', browser.WURZEL / 'build-web' / 'npm' / 'node_modules'
                          / 'axe-core' / 'axe.min.js'))

RECHNER = Path(os.environ.get('PLENVOKAT_RECHNER', browser.WURZEL / 'build' / 'rechner' / 'plenvokat-rechnen'))

# A table with quoted fields (a delimiter, a doubled quote and a line break inside),
# a header whose names stand in another order, columns carried through, a comment, a
# blank line and faulty rows; then 3000 rows more, so that every worker has blocks.
TABELLENKOPF = ('# Messungen\n"Probe";k2;"t2";k1;t1;"Bemerkung"\n"A";30;10;12;10;"gut"\n'
                '"B, ""zweite""";35;10;120;60;"Zeit; ungleich"\nC;12.5;1;3;1;schlecht\n\n'
                'D;0;1;0;1;"mehr-\nzeilig"\n')


def tabelle():
    zufall = random.Random(20)
    zeilen = [TABELLENKOPF]
    for i in range(3000):
        k1, k2 = zufall.randint(0, 1000), zufall.randint(0, 1000)
        t2 = f'{zufall.uniform(0.1, 100):.3f}' if i % 7 == 0 else '1'
        t1 = f'{zufall.uniform(0.1, 100):.3f}' if i % 3 == 0 else t2
        zeilen.append(f'P{i};{k2};{t2};{k1};{t1};{"x" if i % 500 else "1e-9"}\n')
        if i % 997 == 5:
            zeilen.append(f'F{i};-{k2};1;{k1};1;negativ\n')
    return ''.join(zeilen).encode()


def schnitttabelle():
    """Records that span lines, so that a worker's rows cannot be found by counting line
    ends: CR LF line ends, line breaks and doubled quotes inside quotes, comments and
    blank lines, faulty rows at the first two of every 256 rows, where stretches begin (one faulty
    by its value, one the reader rejects), a quoted field too long to read, after whose
    fault the reader starts again inside it, and no line end after the last row."""
    zufall = random.Random(30)
    teile = ['# Proben\r\n', 'name,k1,k2\r\n']
    for i in range(3000):
        k1, k2 = zufall.randint(0, 1000), zufall.randint(0, 1000)
        if i % 256 == 0:
            teile.append(f'N{i},-{k1},{k2}\r\n')
        elif i % 256 == 1:
            teile.append(f'"Q"{i},{k1},{k2}\r\n')
        elif i == 700:
            teile.append('"lang' + 'z\n' * 2100 + 'ende,1,2\r\n')
        elif i % 97 == 0:
            teile.append(f'# {i}\r\n\r\n"P{i}\r\nzwei ""Zeilen""",{k1},{k2}\r\n')
        else:
            teile.append(f'"P{i}\n",{k1},{k2}\r\n')
    return ''.join(teile).removesuffix('\r\n').encode()


# The window's own pairs (tests/ui/befehl_test.cpp) with the texts under ','; under '.'
# the same with a point.
PAARE = [
    ('0', '0', '  50 %', '  50 %'),
    ('0', '1', '  75 %', '  25 %'),
    ('2', '0', '  13 %', '  87 %'),
    ('0', '10', '  99,951 %', '    0,049 %'),
    ('0', '30', '  99,999999953 %', '    4,7E-8 %'),
    ('100', '0', '    0 %', '100 %'),
    ('0', '2000', '100 %', '    0 %'),
    ('12', '30', '  99,73 %', '    0,27 %'),
]


# What overlaps or runs out of its box: every line of text and every control, checked
# against each other and against the box that holds it (whose overflow would cut or
# spill it), and the page against the window's width.
UEBERLAPPUNG = """
const fehler = [];
const wurzel = document.querySelector('dialog:modal') ?? document.body;  // a modal report covers the page
const sichtbar = (e) => e.getClientRects().length > 0 && e.checkVisibility({ checkVisibilityCSS: true });
const kasten = (e) => {
  for (let p = e; p; p = p.parentElement) {
    const d = getComputedStyle(p).display;
    if (d !== 'inline' && d !== 'contents') return p;
  }
  return document.documentElement;
};
const name = (e) => e.id || (e.className && String(e.className)) || e.tagName;
const teile = [];
const gehen = document.createTreeWalker(wurzel, NodeFilter.SHOW_TEXT);
for (let n = gehen.nextNode(); n; n = gehen.nextNode()) {
  const e = n.parentElement;
  if (!n.textContent.trim() || !sichtbar(e) || e.closest('svg, option, script, style')) continue;
  const r = document.createRange();
  r.selectNodeContents(n);
  for (const z of r.getClientRects()) {
    if (z.width > 0.5 && z.height > 0.5) teile.push({ e, z, was: n.textContent.trim().slice(0, 30) });
  }
}
for (const e of wurzel.querySelectorAll('input, button, progress, summary, svg, a')) {
  if (sichtbar(e)) teile.push({ e, z: e.getBoundingClientRect(), was: '<' + name(e) + '>' });
}
const innen = (a, b) => a.left >= b.left - 1 && a.right <= b.right + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
for (const t of teile) {
  const k = t.e.matches('input, button, progress, summary, svg, a') ? kasten(t.e.parentElement)
    : (t.e.closest('button, summary, a') ?? kasten(t.e));
  if (!innen(t.z, k.getBoundingClientRect())) fehler.push(`${t.was} out of ${name(k)}`);
}
for (let i = 0; i < teile.length; ++i) {
  for (let j = i + 1; j < teile.length; ++j) {
    const a = teile[i], b = teile[j];
    if (a.e.contains(b.e) || b.e.contains(a.e)) continue;
    const x = Math.min(a.z.right, b.z.right) - Math.max(a.z.left, b.z.left);
    const y = Math.min(a.z.bottom, b.z.bottom) - Math.max(a.z.top, b.z.top);
    if (x > 1 && y > 1) fehler.push(`${a.was} over ${b.was}`);
  }
}
if (wurzel === document.body && document.documentElement.scrollWidth > window.innerWidth) {
  fehler.push(`page ${document.documentElement.scrollWidth} px wide in ${window.innerWidth}`);
}
return fehler;
"""

# WCAG 1.4.12: the spacing a user's style may set.
ABSTAENDE = """
const s = document.createElement('style');
s.textContent = '* { line-height: 1.5 !important; letter-spacing: 0.12em !important; word-spacing: 0.16em !important; }'
  + ' p { margin-bottom: 2em !important; }';
document.head.append(s);
"""


class Seite:
    """One browser on the page, with the window's controls by their ids."""

    def __init__(self, server, sprache='de-DE', breite=800, hoehe=900, schrift=None, pfad=''):
        self.browser = browser.Browser(sprache, breite, hoehe, schrift)
        self.d = self.browser.treiber
        self.server = server
        self.pfad = pfad
        self.laden()

    def laden(self, pfad=None):
        self.d.get(self.server.adresse + (self.pfad if pfad is None else pfad))
        warten(lambda: self.js('return document.activeElement.id') == 'Editk1', 'the focus on Editk1 at start')

    def bau(self):
        """The folder of the build the page runs."""
        return self.js('return new URL(".", document.querySelector("script[type=module]").src).href')

    def ueberlappungen(self):
        return self.js(UEBERLAPPUNG)

    def axe(self):
        self.js(AXE.read_text(encoding='utf-8'))
        ergebnis = self.d.execute_async_script(
            'const fertig = arguments[arguments.length - 1];'
            'axe.run(document).then(r => fertig(JSON.stringify(r.violations)), e => fertig(String(e)));')
        return json.loads(ergebnis)

    def schema(self, dunkel):
        self.d.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': [
            {'name': 'prefers-color-scheme', 'value': 'dark' if dunkel else 'light'}]})

    def zeilenmeldungen(self, gruende):
        """The reader's reasons as the page shows them, by the page's own module."""
        return self.d.execute_async_script(
            'const [gruende, fertig] = arguments;'
            'import(new URL("meldungen.js", document.querySelector("script[type=module]").src).href)'
            '.then(m => fertig(gruende.map(m.zeilenmeldung)));', gruende)

    def tabellenmeldung(self, name, meldung):
        """The command line's message about a table, "<line>: <reason>", as the page shows it."""
        return self.d.execute_async_script(
            'const [name, meldung, fertig] = arguments;'
            'import(new URL("meldungen.js", document.querySelector("script[type=module]").src).href)'
            '.then(m => fertig(m.tabellenmeldung({name}, meldung)));', name, meldung)

    def hochladen(self, datei, inhalt):
        datei.write_bytes(inhalt)
        self.js('document.getElementById("Tabellenstand").textContent = ""')
        self.el('Tabellendatei').send_keys(str(datei))
        warten(lambda: self.text('Tabellenstand') not in ('', f'{datei.name}: wird gerechnet …'),
               f'the end of {datei.name}', frist=60)
        return self.text('Tabellenstand')

    def js(self, skript, *argumente):
        return self.d.execute_script(skript, *argumente)

    def el(self, name):
        return self.d.find_element(By.ID, name)

    def text(self, name):
        return self.js('return document.getElementById(arguments[0]).textContent', name)

    def wert(self, name):
        return self.js('return document.getElementById(arguments[0]).value', name)

    def tippen(self, name, text):
        feld = self.el(name)
        feld.clear()
        if text:
            feld.send_keys(text)

    def setzen(self, name, text):
        """The field's text as if pasted: the digit filter is for typed keys only."""
        self.js('document.getElementById(arguments[0]).value = arguments[1]', name, text)

    def rechnen(self, k1=None, k2=None):
        """Types the counts, clicks and waits until the result is shown."""
        if k1 is not None:
            self.tippen('Editk1', k1)
        if k2 is not None:
            self.tippen('Editk2', k2)
        return self.klicken()

    def klicken(self):
        """Clicks and waits for what the click shows. The old result is emptied first,
        so that it cannot be taken for the new one; the page never reads its labels."""
        self.js('for (const n of ["Labelp", "LabelIrrtum", "Labelvorzeitig"])'
                '  document.getElementById(n).textContent = "";')
        self.el('Buttonrechnen').click()
        return self.ergebnis()

    def ergebnis(self):
        warten(lambda: self.text('Buttonrechnen') == 'rechnen'
               and (self.text('Labelp') or self.text('Labelvorzeitig') or self.bericht()),
               'a result, a premature stop or a report')
        warten(lambda: self.js('return document.getElementById("Verhaeltnis").hidden'
                               ' || !document.getElementById("Bild").hidden'), 'the picture of the ratio')
        return self.text('Labelp'), self.text('LabelIrrtum')

    def zeilen(self, liste):
        return self.js('return [...document.getElementById(arguments[0]).children].map(e => e.textContent)', liste)

    def nachweis(self, felder=None):
        """Fills the section's fields (id: text), clicks "Nachweis rechnen" and gives its
        lines, or its message."""
        for name, text in (felder or {}).items():
            self.tippen(name, text)
        self.js('document.getElementById("Nachweisstand").textContent = "x";')
        self.el('Nachweisrechnen').click()
        warten(lambda: self.zeilen('Nachweiszeilen') or self.text('Nachweisstand') not in ('x', 'wird gerechnet …')
               or self.bericht(), 'the lines of the limits, a message or the report')
        return self.zeilen('Nachweiszeilen') or self.text('Nachweisstand')

    def planen(self, felder=None, regel=None):
        """The same for "Messzeit planen"."""
        for name, text in (felder or {}).items():
            self.tippen(name, text)
        if regel:
            Select(self.el('Planregel')).select_by_value(regel)
        self.js('document.getElementById("Planstand").textContent = "x";')
        self.el('Planen').click()
        warten(lambda: self.text('Planstand') not in ('x', 'wird gerechnet …'), 'the plan or its message', frist=30)
        return self.zeilen('Planzeilen') or self.text('Planstand')

    def herunterladen(self):
        """The bytes behind the table's download link."""
        return base64.b64decode(self.d.execute_async_script(
            'const fertig = arguments[arguments.length - 1];'
            'fetch(document.getElementById("Tabellenergebnis").href).then(r => r.arrayBuffer()).then(b => {'
            '  let t = ""; new Uint8Array(b).forEach(c => { t += String.fromCharCode(c); }); fertig(btoa(t)); });'))

    def bericht(self):
        return self.js('return document.getElementById("Fehlerbericht").open')

    def berichtstext(self):
        warten(self.bericht, 'the error report')
        return self.text('Fehlertext')

    def fehler(self):
        """The console's errors and warnings since the last call."""
        return [m for m in self.browser.meldungen() if m['level'] in ('SEVERE', 'WARNING')]

    def beenden(self):
        self.browser.beenden()


class Seitentest(unittest.TestCase):
    sprache = 'de-DE'

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server()
        cls.seite = Seite(cls.server, cls.sprache)

    @classmethod
    def tearDownClass(cls):
        cls.seite.beenden()
        cls.server.beenden()

    def setUp(self):
        self.seite.laden()

    def tearDown(self):
        fehler = self.seite.fehler()
        self.assertEqual(fehler, [], 'the console has errors or warnings')


class Ergebnisse(Seitentest):
    def test_paare_des_fensters(self):
        for k1, k2, p, e in PAARE:
            with self.subTest(k1=k1, k2=k2):
                self.assertEqual(self.seite.rechnen(k1, k2), (p, e))
                self.assertEqual(self.seite.text('Labelvorzeitig'), '')

    def test_messzeiten_mit_ibeta(self):
        s = self.seite
        s.tippen('Editt1', '60')
        s.tippen('Editt2', '10')
        self.assertEqual(s.rechnen('120', '35'), ('  99,78 %', '    0,22 %'))  # as plenvokat-rechnen --zeiten
        s.tippen('Editt1', '2,5')
        s.tippen('Editt2', '2,5')
        self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))  # equal times: the series' texts

    def verhaeltnis(self):
        s = self.seite
        return s.js('return [document.getElementById("Verhaeltnis").hidden,'
                    ' document.getElementById("Verhaeltnisdetails").open,'
                    ' ...["Verhaeltnismedian", "Verhaeltnisunten", "Verhaeltnisoben"]'
                    '.map(n => document.getElementById(n).textContent)]')

    def test_verhaeltnis_unter_dem_ergebnis(self):
        s = self.seite
        self.assertEqual(self.verhaeltnis(), [True, False, '', '', ''], 'no line before a result')
        # (k1, k2, t1, t2, median, 2.5 % and 97.5 % quantile of the rate ratio), by mpmath:
        # bisection of the regularised incomplete beta function at 30 digits
        faelle = [
            ('12', '30', '', '', '2,42', '1,29', '4,82'),  # 2.4207793, 1.2899699, 4.8198751
            ('0', '0', '', '', '1', '0,0256', '39'),  # 1, 0.025641026, 39
            ('2000', '0', '', '', '0,000346', '0,0000127', '0,00185'),
            ('120', '35', '60', '10', '1,77', '1,2', '2,55'),  # 1.773508, 1.204303, 2.5465678
            ('10000000', '10000000', '', '', '1', '0,999', '1'),  # 0.99912, 1.00088: three digits
        ]
        for k1, k2, t1, t2, *texte in faelle:
            with self.subTest(k1=k1, k2=k2, t1=t1, t2=t2):
                s.tippen('Editt1', t1)
                s.tippen('Editt2', t2)
                s.rechnen(k1, k2)
                self.assertEqual(self.verhaeltnis(), [False, False, *texte], 'shown, folded')
        self.assertEqual(s.text('Verhaeltniszeile'),  # the lines of plenvokat-rechnen --intervall
                         'Ratenverhältnis zweite/erste (Median): 1, Glaubwürdigkeitsintervall (95 %): 0,999 bis 1')
        s.el('Verhaeltnistitel').click()
        self.assertTrue(s.el('Verhaeltniszeile').is_displayed())
        s.tippen('Editt1', '')
        s.tippen('Editt2', '')
        s.rechnen('12', '30')
        self.assertEqual(self.verhaeltnis(), [False, True, '2,42', '1,29', '4,82'], 'unfolded, it stays so')
        s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.assertEqual(self.verhaeltnis(), [True, True, '', '', ''], 'Escape empties it with the results')

    def test_bild_des_verhaeltnisses(self):
        s = self.seite
        bild = ('const b = document.getElementById("Bild"), svg = document.getElementById("Bildsvg");'
                'return [b.hidden, svg.querySelectorAll("polygon").length, svg.querySelectorAll(".median").length,'
                ' svg.querySelectorAll(".gleich").length, document.getElementById("Bildtext").textContent]')
        s.rechnen('12', '30')
        warten(lambda: not s.js(bild)[0], 'the picture drawn after the result')
        versteckt, flaechen, median, gleich, text = s.js(bild)
        self.assertEqual((versteckt, flaechen, median, gleich), (False, 2, 1, 1))
        self.assertIn('der Median 2,42', text)
        self.assertIn('von 1,29 bis 4,82', text)
        self.assertEqual(s.el('Bildsvg').accessible_name, 'Wie wahrscheinlich jedes Verhältnis der Raten ist')
        # The curve's highest point lies near the median on the axis of ln r.
        spitze = s.js('const p = document.querySelector("#Bildsvg .dichte").getAttribute("points").split(" ")'
                      '.map(q => q.split(",").map(Number)); const m = Number(document.querySelector("#Bildsvg .median")'
                      '.getAttribute("x1")); const h = p.reduce((a, b) => (b[1] < a[1] ? b : a)); return [h[0], m];')
        self.assertAlmostEqual(spitze[0], spitze[1], delta=8)
        s.rechnen('0', '2000')  # far from equal rates: no line at 1
        warten(lambda: not s.js(bild)[0], 'the picture drawn after the result')
        self.assertEqual(s.js(bild)[:4], [False, 2, 1, 0])
        s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.assertTrue(s.js(bild)[0])

    def test_messzeiten_fehler(self):
        s = self.seite
        for t1, t2, meldung in [('0', '1', 't1 must be a positive number: "0".'),
                                ('1', '', 't2 is empty.'),
                                ('1.5', '1', '"1.5" is an invalid float.'),
                                ('1e400', '1', 't1 is too large to compute with: "1e400".'),  # not the largest double
                                ('1', '1e-400', 't2 is too small to compute with: "1e-400".')]:
            with self.subTest(t1=t1, t2=t2):
                s.tippen('Editt1', t1)
                s.tippen('Editt2', t2)
                s.el('Buttonrechnen').click()
                self.assertEqual(s.berichtstext(), meldung + ENDE)
                s.el('FehlerOK').click()
                warten(lambda: not s.bericht(), 'the report closed')


class Felder(Seitentest):
    def test_getippte_zeichen_ausser_ziffern_verworfen(self):
        for getippt, bleibt in [('0123456789', '0123456789'), ('1a2', '12'), ('-5', '5'),
                                ('1,5.2', '152'), (' $1F', '1')]:
            with self.subTest(getippt=getippt):
                self.seite.tippen('Editk1', getippt)
                self.assertEqual(self.seite.wert('Editk1'), bleibt)

    def test_normalisierung(self):
        # (pasted text, remembered value before, field afterwards, message or None)
        faelle = [
            ('', '17', '17', None),
            ('1234567890', '5', '5', None),
            ('123456789', '0', '10000000', None),
            ('10000001', '0', '10000000', None),
            ('-5', '0', '-5', 'k1 is a negative count: "-5"'),  # the window would take it as 0
            (' 42', '0', '42', None),
            ('42 ', '3', '42 ', '"42 " is an invalid integer'),
            ('+7', '0', '7', None),
            ('007', '0', '7', None),
            ('$1F', '0', '31', None),
            ('0x10', '0', '16', None),
            ('%101', '0', '5', None),
            ('&17', '0', '15', None),
            ('$FFFFFFFF', '0', '-1', 'k1 is a negative count: "-1"'),
            ('-', '8', '-', '"-" is an invalid integer'),
            ('1e3', '8', '1e3', '"1e3" is an invalid integer'),
            ('1ä', '8', '1ä', '"1ä" is an invalid integer'),
            ('1234567ä', '8', '1234567ä', '"1234567ä" is an invalid integer'),  # nine bytes
            ('12345678ä', '5', '5', None),  # nine characters, ten bytes
        ]
        s = self.seite
        for text, vorher, feld, meldung in faelle:
            with self.subTest(text=text):
                s.rechnen(vorher, '0')
                s.setzen('Editk1', text)
                s.klicken()
                if meldung:
                    self.assertEqual(s.berichtstext(), meldung + '.' + ENDE)
                    s.el('FehlerOK').click()
                    warten(lambda: not s.bericht(), 'the report closed')
                else:
                    self.assertFalse(s.bericht())
                self.assertEqual(s.wert('Editk1'), feld)

    def test_fehlschlag(self):
        # (k1, k2, message, fields afterwards); both lengths are checked before either
        # field converts, and a k1 taken before k2 fails stays taken.
        faelle = [
            ('12a', '123456789012', '"12a" is an invalid integer', ('12a', '')),
            ('25', 'x', '"x" is an invalid integer', ('25', 'x')),
            ('99999999', '-', '"-" is an invalid integer', ('10000000', '-')),
            ('5', '-3', 'k2 is a negative count: "-3"', ('5', '-3')),  # computed as 0 in the window
        ]
        s = self.seite
        for k1, k2, meldung, felder in faelle:
            with self.subTest(k1=k1, k2=k2):
                s.rechnen('1', '1')
                s.setzen('Editk1', k1)
                s.setzen('Editk2', k2)
                s.el('Buttonrechnen').click()
                self.assertEqual(s.berichtstext(), meldung + '.' + ENDE)
                s.el('FehlerOK').click()
                self.assertEqual((s.wert('Editk1'), s.wert('Editk2')), felder)
                self.assertEqual((s.text('Labelp'), s.text('LabelIrrtum')), ('  50 %', '  50 %'))  # stays
                self.assertEqual(s.text('Buttonrechnen'), 'rechnen')

    def test_spaeterer_klick_nimmt_den_gemerkten_wert(self):
        # the k1 taken before k2 failed is remembered: an empty k1 takes 25
        s = self.seite
        s.setzen('Editk1', '25')
        s.setzen('Editk2', 'x')
        s.el('Buttonrechnen').click()
        s.berichtstext()
        s.el('FehlerOK').click()
        s.setzen('Editk1', '')
        self.assertEqual(s.rechnen(None, '3'), ('    0,00076 %', '  99,99924 %'))
        self.assertEqual(s.wert('Editk1'), '25')


class Bericht(Seitentest):
    def test_text_knoepfe_und_ok(self):
        s = self.seite
        s.rechnen('1', '3')
        s.setzen('Editk1', '42 ')
        s.el('Buttonrechnen').click()
        self.assertEqual(s.berichtstext(), '"42 " is an invalid integer.' + ENDE)
        self.assertEqual(s.text('Fehlertitel'), 'plenvokat')
        knoepfe = s.js('return [...document.querySelectorAll("#Fehlerbericht button")].map(k => k.textContent)')
        self.assertEqual(knoepfe, ['OK', 'Abort'])
        self.assertEqual(s.js('return document.activeElement.id'), 'FehlerOK')  # the default button
        self.assertTrue(s.js('return document.getElementById("Fehlerbericht").matches(":modal")'))
        s.el('FehlerOK').click()
        warten(lambda: not s.bericht(), 'the report closed by OK')
        self.assertEqual((s.text('Labelp'), s.wert('Editk1')), ('  81 %', '42 '))

    def test_escape_zaehlt_als_ok(self):
        s = self.seite
        s.rechnen('1', '3')
        s.setzen('Editk1', '$')
        s.el('Buttonrechnen').click()
        s.berichtstext()
        s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
        warten(lambda: not s.bericht(), 'the report closed by Escape')
        self.assertEqual(s.text('Labelp'), '  81 %')  # Escape in the report does not clear

    def test_abort_setzt_die_seite_zurueck(self):
        s = self.seite
        s.tippen('Editt1', '2')
        s.tippen('Editt2', '3')
        self.assertEqual(s.rechnen('7', '9'), ('  36 %', '  64 %'))  # as plenvokat-rechnen --zeiten 2 3
        s.tippen('Editt1', '')
        s.tippen('Editt2', '')
        # a failing click while (10^7, 10^7) runs, in the task of its click
        knopf = s.js(LangeRechnung.LANG + 'document.getElementById("Editk1").value = "x";'
                     'document.getElementById("Buttonrechnen").click();'
                     'return document.getElementById("Buttonrechnen").textContent;')
        self.assertEqual(knopf, 'in Arbeit')
        s.berichtstext()
        s.el('FehlerAbort').click()
        warten(lambda: not s.bericht(), 'the report closed by Abort')
        self.assertEqual([s.wert(f) for f in ('Editk1', 'Editk2', 'Editt1', 'Editt2')], ['0', '0', '', ''])
        self.assertEqual([s.text(n) for n in ('Labelp', 'LabelIrrtum', 'Labelvorzeitig', 'Buttonrechnen')],
                         ['', '', '', 'rechnen'])
        self.assertEqual(s.js('return document.activeElement.id'), 'Editk1')
        s.setzen('Editk1', '')
        s.setzen('Editk2', '')
        self.assertEqual(s.rechnen(), ('  50 %', '  50 %'))  # the remembered values are 0 again


class LangeRechnung(Seitentest):
    """(10^7, 10^7) takes some 0.2 s. What must happen during it is done in the same task
    of the page as the click, before the worker can answer, so it happens during it on
    any machine; real keys are tested at rest (Tastatur)."""

    LANG = ('document.getElementById("Editk1").value = "10000000";'
            'document.getElementById("Editk2").value = "10000000";'
            'document.getElementById("Buttonrechnen").click();')

    def beobachten(self):
        self.seite.js('const p = document.getElementById("Labelp"); window.plenvokatlabelp = [];'
                      'new MutationObserver(() => window.plenvokatlabelp.push(p.textContent))'
                      '.observe(p, {childList: true, characterData: true, subtree: true});')

    def test_escape_beendet_die_rechnung_sofort(self):
        s = self.seite
        s.rechnen('1', '3')
        self.beobachten()
        knopf = s.js(self.LANG + 'const knopf = document.getElementById("Buttonrechnen").textContent;'
                     'document.activeElement.dispatchEvent(new KeyboardEvent("keydown", {key: "Escape", bubbles: true}));'
                     'return knopf;')
        self.assertEqual(knopf, 'in Arbeit')
        self.assertEqual(s.text('Buttonrechnen'), 'rechnen')
        self.assertEqual((s.text('Labelp'), s.text('LabelIrrtum'), s.text('Labelvorzeitig')), ('', '', ''))
        # The ended worker never answers; the next calculation runs on the new one.
        self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))
        s.rechnen('1', '3')  # long after the ended one would have finished
        self.assertEqual(s.js('return window.plenvokatlabelp'), ['', '  99,73 %', '', '  81 %'])

    def test_zweiter_klick_rechnet_mit_den_jetzigen_feldern(self):
        s = self.seite
        self.beobachten()
        s.js(self.LANG + 'document.getElementById("Editk1").value = "12";'
             'document.getElementById("Editk2").value = "30";'
             'document.getElementById("Buttonrechnen").click();')
        self.assertEqual(s.ergebnis(), ('  99,73 %', '    0,27 %'))
        s.rechnen('0', '1')
        # (10^7, 10^7) never showed: the second click's result was the only one.
        self.assertEqual(s.js('return window.plenvokatlabelp'), ['  99,73 %', '', '  75 %'])

    def test_taste_waehrend_der_rechnung(self):
        s = self.seite
        # From the key's arrival (its time stamp) until its character is in the field.
        s.js('window.plenvokattasten = [];'
             'const feld = document.getElementById("Editt1"); let taste = null;'
             'feld.addEventListener("keydown", e => { taste = [e.key, e.timeStamp,'
             '  document.getElementById("Buttonrechnen").textContent]; });'
             'feld.addEventListener("input", () => window.plenvokattasten.push([taste[0],'
             '  performance.now() - taste[1], feld.value, taste[2]]));')
        # A real key cannot be sent within the click's task; should the calculation
        # have ended before it arrived, it starts again (the key itself is still checked).
        for versuch in range(1, 6):
            s.tippen('Editt1', '')
            s.js('window.plenvokattasten = [];' + self.LANG)
            s.el('Editt1').send_keys('7')
            warten(lambda: s.js('return window.plenvokattasten.length') == 1, 'the key handled')
            taste, dauer, wert, knopf = s.js('return window.plenvokattasten[0]')
            self.assertEqual((taste, wert), ('7', '7'))
            self.assertLess(dauer, 50.0, 'ms from the key to the next frame with its character')
            if knopf == 'in Arbeit':
                break
        self.assertEqual(knopf, 'in Arbeit', f'no key arrived during the calculation in {versuch} tries')
        s.d.switch_to.active_element.send_keys(Keys.ESCAPE)


class Abbrechen(Seitentest):
    """The button beside rechnen that does what Escape does, for a phone."""

    def sichtbar(self):
        return self.seite.js('return !document.getElementById("Buttonabbrechen").hidden')

    def test_waehrend_der_rechnung(self):
        s = self.seite
        s.rechnen('1', '3')
        self.assertFalse(self.sichtbar(), 'hidden at rest')
        knopf = s.js(LangeRechnung.LANG + 'const b = document.getElementById("Buttonabbrechen");'
                     'const vorher = [b.hidden, document.getElementById("Buttonrechnen").textContent];'
                     'b.click(); return vorher;')
        self.assertEqual(knopf, [False, 'in Arbeit'])
        self.assertEqual([s.text(n) for n in ('Labelp', 'LabelIrrtum', 'Labelvorzeitig', 'Buttonrechnen')],
                         ['', '', '', 'rechnen'])
        self.assertFalse(self.sichtbar())
        self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))

    def test_tabelle_endet_allein(self):
        """Escape and Abbrechen on a table end the table and keep the pair's result."""
        s = self.seite
        s.rechnen('1', '3')
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'lang.csv'
            datei.write_bytes(b'k1,k2\n' + b'1000000,1000000\n' * 20000)  # minutes of work on any machine
            for wie in ('Escape', 'Abbrechen'):
                with self.subTest(wie=wie):
                    s.el('Tabellendatei').send_keys(str(datei))
                    warten(lambda: s.text('Tabellenstand') == 'lang.csv: wird gerechnet …', 'the table running')
                    warten(self.sichtbar, 'Abbrechen shown')
                    if wie == 'Escape':
                        s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
                    else:
                        s.el('Buttonabbrechen').click()
                    self.assertEqual(s.text('Tabellenstand'), 'Abgebrochen.')
                    self.assertEqual((s.text('Labelp'), s.text('LabelIrrtum')), ('  81 %', '  19 %'))
                    warten(lambda: not self.sichtbar(), 'Abbrechen hidden again')
            # Escape at rest clears the pair as before.
            s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
            self.assertEqual(s.text('Labelp'), '')

    def test_die_werke_enden(self):
        """The workers of a cancelled table and pair are ended, not left computing: each
        that was given work is terminated, the renderer is idle soon after, and the next
        table and pair run on new ones."""
        s = self.seite
        s.d.execute_cdp_cmd('Emulation.setHardwareConcurrencyOverride', {'hardwareConcurrency': 4})
        s.laden()
        s.js('window.plenvokatwerke = new Set();'
             'const senden = Worker.prototype.postMessage, beenden = Worker.prototype.terminate;'
             'Worker.prototype.postMessage = function (a, ...rest) {'
             '  if (["rechnen", "stueck", "block"].includes(a?.art)) window.plenvokatwerke.add(this);'
             '  return senden.call(this, a, ...rest); };'
             'Worker.prototype.terminate = function () { this.beendet = true; return beenden.call(this); };')
        offen = 'return [...window.plenvokatwerke].filter(w => !w.beendet).length'
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'lang.csv'
            datei.write_bytes(b'k1,k2\n' + b'1000000,1000000\n' * 20000)  # minutes of work on any machine
            s.el('Tabellendatei').send_keys(str(datei))
            warten(lambda: s.js('return window.plenvokatwerke.size') >= 5, 'the reader and 4 workers at work')
            s.js('return new Promise(r => setTimeout(r, 500))')
            s.el('Buttonabbrechen').click()
            self.assertEqual(s.text('Tabellenstand'), 'Abgebrochen.')
            self.assertEqual(s.js(offen), 0, 'workers of the table not ended')
            # Nothing goes on after it, neither the page's reading nor a worker.
            s.js('return new Promise(r => setTimeout(r, 200))')
            vorher = s.browser.rechenzeit()
            s.js('return new Promise(r => setTimeout(r, 1500))')
            self.assertLess(s.browser.rechenzeit() - vorher, 0.6, 'CPU seconds of the renderer after Abbrechen')
            self.assertEqual(s.hochladen(Path(ordner) / 'klein.csv', b'k1,k2\n12,30\n'), 'klein.csv: gerechnet.')
        s.js('window.plenvokatwerke.clear();' + LangeRechnung.LANG + 'document.getElementById("Buttonabbrechen").click();')
        self.assertEqual(s.js(offen), 0, 'the pair\'s worker not ended')
        self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))


class Tastatur(Seitentest):
    def test_tabreihenfolge_und_enter_auf_dem_knopf(self):
        s = self.seite
        s.tippen('Editk1', '1')
        s.el('Editk1').send_keys(Keys.ENTER)  # Enter in a field presses nothing
        self.assertEqual(s.text('Labelp'), '')
        reihe = []
        for _ in range(2):
            s.d.switch_to.active_element.send_keys(Keys.TAB)
            reihe.append(s.js('return document.activeElement.id'))
        self.assertEqual(reihe, ['Editk2', 'Buttonrechnen'])
        s.d.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertEqual(s.ergebnis(), ('  25 %', '  75 %'))

    def test_escape_in_ruhe_leert_die_ergebnisse(self):
        s = self.seite
        s.rechnen('1', '3')
        s.el('Editk2').send_keys(Keys.ESCAPE)
        self.assertEqual((s.text('Labelp'), s.text('LabelIrrtum')), ('', ''))
        self.assertEqual((s.wert('Editk1'), s.wert('Editk2')), ('1', '3'))

    def test_tab_waehlt_den_ganzen_text(self):
        s = self.seite
        s.tippen('Editk2', '4711')
        s.el('Editk1').click()
        s.d.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(s.js('const f = document.activeElement; return [f.selectionStart, f.selectionEnd]'), [0, 4])


class Zugang(Seitentest):
    def tearDown(self):
        self.seite.schema(False)
        super().tearDown()

    def test_axe_ohne_verstoss(self):
        """In both schemes; axe's colour-contrast rule is AA."""
        s = self.seite
        for dunkel in (False, True):
            with self.subTest(dunkel=dunkel):
                s.schema(dunkel)
                s.laden()
                self.assertEqual(s.axe(), [], 'at start')
                s.rechnen('12', '30')
                s.el('Verhaeltnistitel').click()
                self.assertEqual(s.axe(), [], 'with the result, its picture and the ratio unfolded')
                s.nachweis()
                s.planen({'PlanR1': '2', 'PlanR2': '3', 'Planzeit1': '60', 'Planrichtwert': '1'})
                self.assertEqual(s.axe(), [], 'with the limits, the plan and its picture')
                s.planen({'PlanR1': '3'})
                self.assertEqual(s.axe(), [], 'with the plan\'s message')
                s.setzen('Editk1', 'x')
                s.el('Buttonrechnen').click()
                s.berichtstext()
                self.assertEqual(s.axe(), [], 'with the report open')
                s.el('FehlerOK').click()
                s.js('document.getElementById("Neuversion").hidden = false;'
                     'document.getElementById("Buttonabbrechen").hidden = false;')
                self.assertEqual(s.axe(), [], 'with the notice of a new build and Abbrechen')

    def test_dunkel(self):
        s = self.seite
        farbe = ('const f = getComputedStyle(document.getElementById(arguments[0]))[arguments[1]].match(/[0-9.]+/g)'
                 '.slice(0, 3).map(Number); return (0.2126 * f[0] + 0.7152 * f[1] + 0.0722 * f[2]) / 255;')
        s.schema(True)
        self.assertLess(s.js(farbe, 'TForm1', 'backgroundColor'), 0.25)
        self.assertGreater(s.js(farbe, 'LabelText', 'color'), 0.75)
        self.assertLess(s.js(farbe, 'Editk1', 'backgroundColor'), 0.25)
        s.schema(False)
        self.assertGreater(s.js(farbe, 'TForm1', 'backgroundColor'), 0.9)

    def test_erzwungene_farben(self):
        """The system's colours stay the system's, and every control keeps a border."""
        s = self.seite
        s.d.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': [{'name': 'forced-colors', 'value': 'active'}]})
        try:
            self.assertTrue(s.js('return matchMedia("(forced-colors: active)").matches'))
            for name in ('Editk1', 'Editk2', 'Buttonrechnen', 'Editt1'):
                with self.subTest(name=name):
                    stil = s.js('const s = getComputedStyle(document.getElementById(arguments[0]));'
                                'return [s.borderTopStyle, parseFloat(s.borderTopWidth), s.forcedColorAdjust]', name)
                    self.assertEqual(stil, ['solid', 1, 'auto'])
        finally:
            s.d.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})

    def test_namen_und_ansage(self):
        s = self.seite
        self.assertEqual([s.el(n).accessible_name for n in ('Editk1', 'Editk2', 'Buttonrechnen')],
                         ['k1', 'k2', 'rechnen'])
        self.assertEqual(s.js('const e = document.getElementById("Labelp").closest("[aria-live]");'
                              'return e && [e.getAttribute("aria-live"), e.contains('
                              'document.getElementById("LabelIrrtum"))]'), ['polite', True])


class Telefon(unittest.TestCase):
    def test_360_pixel_breit(self):
        server = browser.Server()
        seite = Seite(server)
        try:
            seite.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': 360, 'height': 740, 'deviceScaleFactor': 1, 'mobile': True})
            seite.laden()
            self.assertLessEqual(seite.js('return document.documentElement.scrollWidth'), 360, 'no sideways scrolling')
            for name in ('Editk1', 'Editk2', 'Buttonrechnen'):
                with self.subTest(name=name):
                    rechts = seite.js('return document.getElementById(arguments[0]).getBoundingClientRect().right', name)
                    self.assertLessEqual(rechts, 360)
            self.assertEqual(seite.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))
            self.assertEqual(len(seite.nachweis()), 9)
            self.assertEqual(len(seite.planen({'PlanR1': '2', 'PlanR2': '3', 'Planzeit1': '60'})), 6)
            # Every control a finger can hit, the ones shown only at times too.
            seite.js('document.getElementById("Buttonabbrechen").hidden = false;'
                     'document.getElementById("Neuversion").hidden = false;'
                     'document.getElementById("Tabellenergebnis").hidden = false;')
            klein = seite.js('return [...document.querySelectorAll("input, button, summary, a, select")]'
                             '.filter(e => e.getClientRects().length > 0).map(e => [e.id || e.tagName,'
                             ' e.getBoundingClientRect()]).filter(([, r]) => r.width < 44 || r.height < 44)'
                             '.map(([n, r]) => `${n} ${r.width} x ${r.height}`)')
            self.assertEqual(klein, [], 'touch targets under 44 x 44 CSS px')
            seite.js('window.scrollTo(0, 0)')  # the notice of a new build stays on top of what scrolls under it
            self.assertEqual(seite.ueberlappungen(), [])
            self.assertEqual(seite.fehler(), [])
        finally:
            seite.beenden()
            server.beenden()


class Schrift(unittest.TestCase):
    """The user's text settings: the page's sizes follow the browser's font size, and a
    minimum font size or WCAG 1.4.12 spacing makes nothing overlap or run out of its box."""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.beenden()

    def zustaende(self, seite):
        """The page with a result, its ratio unfolded, the limits and a plan with its
        picture, and with the report open."""
        seite.rechnen('0', '30')
        seite.el('Verhaeltnistitel').click()
        seite.nachweis()
        seite.planen({'PlanR1': '2', 'PlanR2': '3', 'Planzeit1': '60', 'Planrichtwert': '1'})
        seite.js('document.getElementById("Buttonabbrechen").hidden = false;')
        yield 'result'
        seite.setzen('Editk1', '42 ')
        seite.el('Buttonrechnen').click()
        seite.berichtstext()
        yield 'report'

    def pruefen(self, schrift=None, abstaende=False):
        for breite in (1280, 360):
            seite = Seite(self.server, schrift=schrift)
            try:
                seite.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                        {'width': breite, 'height': 900, 'deviceScaleFactor': 1, 'mobile': breite < 500})
                seite.laden()
                if abstaende:
                    seite.js(ABSTAENDE)
                for zustand in self.zustaende(seite):
                    with self.subTest(breite=breite, zustand=zustand):
                        self.assertEqual(seite.ueberlappungen(), [])
                yield seite
            finally:
                seite.beenden()

    def test_schriftgroesse_des_browsers(self):
        for seite in self.pruefen({'default_font_size': 32}):
            self.assertEqual(seite.js('return getComputedStyle(document.getElementById("Labelptext")).fontSize'), '32px')
            self.assertEqual(seite.js('return getComputedStyle(document.getElementById("Buttonrechnen")).fontSize'), '32px')

    def test_mindestschrift_24(self):
        for seite in self.pruefen({'minimum_font_size': 24, 'minimum_logical_font_size': 24}):
            self.assertEqual(seite.js('return getComputedStyle(document.getElementById("Fehlertext")).fontSize'), '24px')

    def test_textabstaende(self):
        for seite in self.pruefen(abstaende=True):
            self.assertEqual(seite.js('return getComputedStyle(document.getElementById("LabelText")).letterSpacing'),
                             '1.92px')


class Tabellenupload(Seitentest):
    """The upload against plenvokat-rechnen --tabelle on the same file, under the
    locale whose decimal separator the page has: the download byte for byte, the
    faulty rows with their row numbers and messages."""

    locale = 'de_DE.UTF-8'

    def test_wie_die_kommandozeile(self):
        s = self.seite
        s.d.execute_cdp_cmd('Emulation.setHardwareConcurrencyOverride', {'hardwareConcurrency': 4})
        s.laden()
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'messungen.csv'
            datei.write_bytes(tabelle())
            lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei)], capture_output=True,
                                  env={**os.environ, 'LC_ALL': self.locale}, check=False)
            self.assertEqual(lauf.returncode, 1, lauf.stderr.decode())  # faulty rows
            s.el('Tabellendatei').send_keys(str(datei))
            warten(lambda: s.js('return !document.getElementById("Tabellenergebnis").hidden'),
                   f'the download, or else: {s.text("Tabellenstand")}', frist=60)
        herunter = s.herunterladen()
        # Row by row first, so that a difference names its row; then every byte.
        seite, kommandozeile = [t.decode().split('\n') for t in (herunter, lauf.stdout)]
        for zeile, (a, b) in enumerate(zip(seite, kommandozeile), start=1):
            self.assertEqual(a, b, f'output line {zeile}')
        self.assertEqual(herunter, lauf.stdout)
        self.assertEqual(s.el('Tabellenergebnis').get_attribute('download'), 'messungen-ergebnis.csv')
        orte, gruende = zip(*(zeile.removeprefix(f'plenvokat-rechnen: {datei}:').split(': ', 1)
                              for zeile in lauf.stderr.decode().splitlines()))
        erwartet = [[o, f'Zeile {o}: {g}'] for o, g in zip(orte, s.zeilenmeldungen(list(gruende)))]
        self.assertEqual(len(erwartet), 5, 'the row of 12.5 and four of negative counts')
        self.assertEqual(erwartet[0][1], 'Zeile 5: k2 ist keine ganze Zahl: "12.5"')
        self.assertEqual(s.js('return [...document.querySelectorAll("#Tabellenfehler li")]'
                              '.map(e => [e.dataset.zeile, e.textContent])'), erwartet)
        self.assertEqual(s.text('Tabellenstand'), 'messungen.csv: gerechnet.')


class Tabellenrand(Seitentest):
    def test_kopf_ohne_zaehlspalten(self):
        """The command line's message in German, saying what to do in the page."""
        s = self.seite
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'kopf.csv'
            datei.write_bytes(b'Probe,Zahl\nA,1\n')
            lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei)], capture_output=True, check=False)
            stand = s.hochladen(datei, datei.read_bytes())
        self.assertEqual((lauf.returncode, lauf.stdout), (2, b''))
        self.assertIn('--k1 NAME', lauf.stderr.decode())
        self.assertEqual(stand, 'kopf.csv, Zeile 1: Die Kopfzeile hat keine Spalte „k1“ (nur „Probe“, „Zahl“). '
                                'Wählen Sie unten, welche Spalten die Counts sind.')
        self.assertTrue(s.js('return !document.getElementById("Spaltenwahl").hidden'))
        # Where the page cannot offer the choice, the header is to be edited.
        nennen = s.d.execute_async_script(
            'const fertig = arguments[arguments.length - 1];'
            'import(new URL("meldungen.js", document.querySelector("script[type=module]").src).href).then(m =>'
            ' fertig(m.tabellenmeldung({name: "a.csv"}, arguments[0])));',
            '2: header: no column "k2" (the header has "x"); name the columns of the counts with --k1 NAME --k2 NAME')
        self.assertEqual(nennen, 'a.csv, Zeile 2: Die Kopfzeile hat keine Spalte „k2“ (nur „x“). Nennen Sie die '
                                 'Spalten der Counts in der Kopfzeile k1 und k2 und wählen Sie die Datei noch einmal.')
        self.assertTrue(s.js('return document.getElementById("Tabellenergebnis").hidden'), 'nothing to download')

    def test_kopffehler_wie_die_kommandozeile(self):
        """A header that does not say where the counts are, or a first record that cannot
        be read: the command line's message as the page words it, and nothing to download."""
        s = self.seite
        for nummer, inhalt in enumerate([b'Probe,Zahl\nA,1\n', b'k2,k1"\n30,12\n', b'pro"be,k1,k2\nA,1,2\n',
                                         b'-,-\n1,2\n', b'k1,K1,k2\n1,2,3\n']):
            with self.subTest(inhalt=inhalt), tempfile.TemporaryDirectory() as ordner:
                datei = Path(ordner) / f'kopf{nummer}.csv'
                lauf = subprocess.run([str(RECHNER), '--tabelle', '-'], input=inhalt, capture_output=True, check=False)
                stand = s.hochladen(datei, inhalt)
                self.assertEqual((lauf.returncode, lauf.stdout), (2, b''), lauf.stderr.decode())
                meldung = lauf.stderr.decode().splitlines()[0].removeprefix('plenvokat-rechnen: (standard input):')
                self.assertEqual(stand, s.tabellenmeldung(datei.name, meldung))
                self.assertTrue(stand.startswith(f'{datei.name}, Zeile 1: '), stand)
                self.assertTrue(s.js('return document.getElementById("Tabellenergebnis").hidden'), 'nothing to download')

    def test_eine_lange_zeile_endet_sofort(self):
        """A file of one 50 MB line, a 30 MB comment or a 30 MB quoted field ends at once
        with the command line's message and download (its header alone)."""
        s = self.seite
        for name, inhalt in [('zeile', b'1,' + b'7' * (50 << 20)), ('kopfzeile', b'k1,k2\n1,' + b'7' * (50 << 20)),
                             ('kommentar', b'k1,k2\n# ' + b'x' * (30 << 20)),
                             ('feld', b'k1,k2\n"' + b'x' * (30 << 20) + b'\n1,2\n')]:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as ordner:
                datei = Path(ordner) / f'{name}.csv'
                datei.write_bytes(inhalt)
                lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei)], capture_output=True, check=False)
                meldungen = [z.removeprefix(f'plenvokat-rechnen: {datei}:') for z in lauf.stderr.decode().splitlines()]
                stand = s.hochladen(datei, inhalt)
                if lauf.returncode == 2:  # the first row: nothing computed
                    self.assertEqual(stand, s.tabellenmeldung(datei.name, meldungen[0]))
                    continue
                self.assertEqual(stand, f'{datei.name}: gerechnet.')
                self.assertEqual(s.herunterladen(), lauf.stdout)
                liste = s.js('return [...document.querySelectorAll("#Tabellenfehler li")].map(e => e.textContent)')
                zeilen = [z.split(': ', 1) for z in meldungen]
                deutsch = s.zeilenmeldungen([grund for _, grund in zeilen])
                self.assertEqual(liste, [f'Zeile {n}: {g}' for (n, _), g in zip(zeilen, deutsch)])

    def test_spalten_waehlen(self):
        """The page's counterpart of --k1, --k2, --t1 and --t2: the command line's bytes and rows."""
        s = self.seite
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'proben.csv'
            inhalt = ('\ufeff# Proben\r\n"Probe";"Zahl ""A""";Zahl B;Dauer A;Dauer B\r\nP1;12;30;1;2\r\n'
                      'P2;-4;1;1;1\r\nP3;120;35;60;10\r\n').encode()
            datei.write_bytes(inhalt)
            lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei), '--k1', 'Zahl "A"', '--k2', 'Zahl B',
                                   '--t1', 'Dauer A', '--t2', 'Dauer B'], capture_output=True, check=False,
                                  env={**os.environ, 'LC_ALL': 'de_DE.UTF-8'})
            self.assertEqual(lauf.returncode, 1, lauf.stderr.decode())
            self.assertIn(':4: k1 is a negative count: "-4"', lauf.stderr.decode())
            stand = s.hochladen(datei, inhalt)
            self.assertIn('Wählen Sie unten', stand)
            optionen = s.js('return [...document.getElementById("Spaltet1").options].map(o => o.text)')
            self.assertEqual(optionen, ['keine', 'Probe', 'Zahl "A"', 'Zahl B', 'Dauer A', 'Dauer B'])
            self.assertEqual(s.axe(), [], 'with the column choice')
            for feld, name in (('Spaltek1', 'Zahl "A"'), ('Spaltek2', 'Zahl B'), ('Spaltet1', 'Dauer A'),
                               ('Spaltet2', 'Dauer B')):
                Select(s.el(feld)).select_by_visible_text(name)
            s.el('Spaltenrechnen').click()
            warten(lambda: s.text('Tabellenstand') == 'proben.csv: gerechnet.',
                   f'the table computed, or else: {s.text("Tabellenstand")}')
            self.assertTrue(s.js('return document.getElementById("Spaltenwahl").hidden'))
        self.assertEqual(s.herunterladen(), lauf.stdout)
        self.assertEqual(s.el('Tabellenergebnis').get_attribute('download'), 'proben-ergebnis.csv')
        self.assertEqual(s.js('return [...document.querySelectorAll("#Tabellenfehler li")].map(e => e.textContent)'),
                         ['Zeile 4: k1 ist ein negativer Count: "-4"'])

    def test_meldungen_deutsch(self):
        """Every reason the reader gives, in German and with no option of the command line."""
        gruende = [
            ('double quote not closed', 'Anführungszeichen nicht geschlossen'),
            ('row longer than 1048576 bytes: a double quote not closed?',
             'Zeile länger als 1048576 Bytes: ein Anführungszeichen nicht geschlossen?'),
            ('text after a closing double quote', 'Text nach einem schließenden Anführungszeichen'),
            ('double quote inside a field that does not begin with one',
             'Anführungszeichen in einem Feld, das nicht mit einem beginnt'),
            ('t2 is empty', 't2 ist leer'),
            ('k1 is a count above 10000000: 10000001', 'k1 ist ein Count über 10000000: 10000001'),
            ('t1 must be a positive number: 0', 't1 muss eine positive Zahl sein: 0'),
            ('1 column, expected 2 like the header', '1 Spalte, erwartet 2 wie in der Kopfzeile'),
            ('3 columns, expected 2 or 4: "3,4"', '3 Spalten, erwartet 2 oder 4: „3,4“'),
            ('5 columns, expected 4 like the rows before', '5 Spalten, erwartet 4 wie in den Zeilen davor'),
        ]
        self.assertEqual(self.seite.zeilenmeldungen([e for e, _ in gruende]), [d for _, d in gruende])

    def test_fremde_dateien(self):
        """A UTF-16 file is to be saved as UTF-8; a binary file's message wraps inside its
        box on a phone, and the page stays as wide as the phone."""
        s = self.seite
        s.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                            {'width': 360, 'height': 740, 'deviceScaleFactor': 1, 'mobile': True})
        try:
            s.laden()
            with tempfile.TemporaryDirectory() as ordner:
                stand = s.hochladen(Path(ordner) / 'utf16.csv', 'k1,k2\n12,30\n'.encode('utf-16'))
                self.assertIn('speichern Sie sie als UTF-8', stand)
                self.assertNotIn('--', stand)
                programm = b'\x7fELF\x02\x01\x01' + bytes(range(256)) * 8
                stand = s.hochladen(Path(ordner) / 'programm.csv', programm)
            self.assertIn('keine Textdatei', stand)
            self.assertNotIn('--', stand)
            rechts = s.js('return document.getElementById("Tabellenstand").getBoundingClientRect().right')
            self.assertLessEqual(rechts, 360)
            self.assertEqual(s.js('return document.documentElement.scrollWidth'), 360)
            self.assertEqual(s.ueberlappungen(), [])
            self.assertEqual(s.axe(), [], 'with the message shown')
        finally:
            s.d.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_escape_beendet_die_tabelle(self):
        s = self.seite
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'lang.csv'
            datei.write_bytes(b'k1,k2\n' + b'1000000,1000000\n' * 20000)  # minutes of work on any machine
            s.el('Tabellendatei').send_keys(str(datei))
            warten(lambda: s.text('Tabellenstand') == 'lang.csv: wird gerechnet …', 'the table running')
            s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
            self.assertEqual(s.text('Tabellenstand'), 'Abgebrochen.')
            self.assertTrue(s.js('return document.getElementById("Tabellenfortschritt").hidden'))
            s.js('return new Promise(r => setTimeout(r, 500))')
            self.assertTrue(s.js('return document.getElementById("Tabellenergebnis").hidden'), 'no download after all')
            # The next table runs on workers of its own.
            klein = Path(ordner) / 'klein.csv'
            klein.write_bytes(b'k1,k2\n12,30\n')
            s.el('Tabellendatei').send_keys(str(klein))
            warten(lambda: s.text('Tabellenstand') == 'klein.csv: gerechnet.',
                   f'the next table computed, or else: {s.text("Tabellenstand")}')


    def test_ausgefallenes_rechenwerk(self):
        """A worker whose script does not load ends its table with a word, not a wait."""
        s = self.seite
        s.js('window.echtesWerk = Worker; window.Worker = class extends window.echtesWerk {'
             ' constructor(adresse, art) { super(new URL("./fehlt.js", location.href), art); } };')
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'klein.csv'
            datei.write_bytes(b'k1,k2\n12,30\n')
            s.el('Tabellendatei').send_keys(str(datei))
            warten(lambda: s.text('Tabellenstand') not in ('', 'klein.csv: wird gerechnet …'), 'the table\'s end')
            self.assertEqual(s.text('Tabellenstand'), 'klein.csv: nicht gerechnet, ein Rechenwerk ist ausgefallen.')
            self.assertTrue(s.js('return document.getElementById("Tabellenfortschritt").hidden'))
            self.assertTrue(s.js('return document.getElementById("Tabellenergebnis").hidden'), 'nothing to download')
            # With workers that load, the same table computes.
            s.js('window.Worker = window.echtesWerk;')
            s.el('Tabellendatei').send_keys(str(datei))
            warten(lambda: s.text('Tabellenstand') == 'klein.csv: gerechnet.',
                   f'the table computed, or else: {s.text("Tabellenstand")}')


class Tabellenwerke(Seitentest):
    """A table cut into stretches for the workers at the reader's record boundaries."""

    def hochladen(self, datei, werke):
        s = self.seite
        s.d.execute_cdp_cmd('Emulation.setHardwareConcurrencyOverride', {'hardwareConcurrency': werke})
        s.js('document.getElementById("Tabellenstand").textContent = ""')
        s.el('Tabellendatei').send_keys(str(datei))
        warten(lambda: s.text('Tabellenstand') not in ('', f'{datei.name}: wird gerechnet …'),
               f'the end of the table on {werke} workers', frist=60)
        self.assertEqual(s.text('Tabellenstand'), f'{datei.name}: gerechnet.')
        herunter = s.herunterladen()
        fehler = s.js('return [document.getElementById("Tabellenfehlertitel").textContent,'
                      ' ...[...document.querySelectorAll("#Tabellenfehler li")].map(e => e.textContent)]')
        return herunter, fehler

    def test_zeilen_ueber_mehrere_zeilen_auf_vielen_werken(self):
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'umbrueche.csv'
            datei.write_bytes(schnitttabelle())
            lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei)], capture_output=True,
                                  env={**os.environ, 'LC_ALL': 'de_DE.UTF-8'}, check=False)
            self.assertEqual(lauf.returncode, 1, lauf.stderr.decode())
            orte, gruende = zip(*(zeile.removeprefix(f'plenvokat-rechnen: {datei}:').split(': ', 1)
                                  for zeile in lauf.stderr.decode().splitlines()))
            erwartet = [f'{len(orte)} Zeilen nicht gerechnet:'] + [
                f'Zeile {o}: {g}' for o, g in zip(orte, self.seite.zeilenmeldungen(list(gruende)))]
            # Each worker's rows, the faulty ones among them, in order and on their lines;
            # the second time on 7 the workers of the first wait for it.
            for werke in (1, 7, 7):
                with self.subTest(werke=werke):
                    herunter, fehler = self.hochladen(datei, werke)
                    self.assertEqual(fehler, erwartet)
                    self.assertEqual(herunter, lauf.stdout)


    def test_viele_kerne_hoechstens_zwoelf_rechenwerke(self):
        """On 24 cores a table's work goes to the reader and at most 12 computing
        workers, each more holding memory for no speed; the command line's bytes."""
        s = self.seite
        s.js('window.plenvokatwerke = new Set();'
             'const senden = Worker.prototype.postMessage;'
             'Worker.prototype.postMessage = function (a, ...rest) {'
             '  if (["stueck", "block"].includes(a?.art)) window.plenvokatwerke.add(this);'
             '  return senden.call(this, a, ...rest); };')
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'kerne.csv'
            # Rows of long series, so that the blocks are many and short.
            datei.write_bytes(b'k1,k2\n' + b''.join(b'%d,%d\n' % (20000 + i, 30000 - i) for i in range(2000)))
            lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei)], capture_output=True,
                                  env={**os.environ, 'LC_ALL': 'de_DE.UTF-8'}, check=False)
            self.assertEqual(lauf.returncode, 0, lauf.stderr.decode())
            herunter, _ = self.hochladen(datei, 24)
            self.assertEqual(herunter, lauf.stdout)
        werke = s.js('return window.plenvokatwerke.size')
        self.assertLessEqual(werke, 13)
        self.assertGreater(werke, 2)

    def test_grosse_tabelle_in_wiederverwendeten_puffern(self):
        """20 MB of rows whose lengths change from stretch to stretch, so that the
        buffers handed back are copied and read into again, of other sizes than their
        blocks, and dropped for larger ones: the command line's bytes all the same."""
        zufall = random.Random(40)
        zeilen = ['name,k1,k2\n']
        laenge = 10
        for i in range(160_000):
            if i % 3000 == 0:
                laenge = zufall.choice((5, 60, 200, 900))
            zeilen.append(f'"{"n" * zufall.randint(1, laenge)}{i}",{zufall.randint(0, 500)},{zufall.randint(0, 500)}\n')
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'gross.csv'
            datei.write_bytes(''.join(zeilen).encode())
            lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei)], capture_output=True,
                                  env={**os.environ, 'LC_ALL': 'de_DE.UTF-8'}, check=False)
            self.assertEqual(lauf.returncode, 0, lauf.stderr.decode())
            s = self.seite
            s.d.execute_cdp_cmd('Emulation.setHardwareConcurrencyOverride', {'hardwareConcurrency': 4})
            s.js('document.getElementById("Tabellenstand").textContent = ""')
            s.el('Tabellendatei').send_keys(str(datei))
            warten(lambda: s.text('Tabellenstand') not in ('', 'gross.csv: wird gerechnet …'), 'the table\'s end', 120)
            self.assertEqual(s.text('Tabellenstand'), 'gross.csv: gerechnet.')
        s.d.set_script_timeout(60)
        laenge, pruefsumme = s.d.execute_async_script(
            'const fertig = arguments[arguments.length - 1];'
            'fetch(document.getElementById("Tabellenergebnis").href).then(r => r.arrayBuffer())'
            '.then(b => crypto.subtle.digest("SHA-256", b).then(h => fertig([b.byteLength,'
            '  [...new Uint8Array(h)].map(x => x.toString(16).padStart(2, "0")).join("")])));')
        self.assertEqual((laenge, pruefsumme), (len(lauf.stdout), hashlib.sha256(lauf.stdout).hexdigest()))

    def test_wenige_lange_zeilen_im_ersten_stueck(self):
        """Fewer than a block's rows in the first piece read, with a header whose names
        stand in another order: on 4 workers the command line's download."""
        with tempfile.TemporaryDirectory() as ordner:
            datei = Path(ordner) / 'namen.csv'
            zeilen = ['name,k2,k1\n'] + [f'"{"N" * 300}{i}",{i % 40},{i % 30}\n' for i in range(300)]
            datei.write_bytes(''.join(zeilen).encode())
            lauf = subprocess.run([str(RECHNER), '--tabelle', str(datei)], capture_output=True,
                                  env={**os.environ, 'LC_ALL': 'de_DE.UTF-8'}, check=True)
            herunter, fehler = self.hochladen(datei, 4)
            self.assertEqual(herunter, lauf.stdout)
            self.assertEqual(fehler[1:], [])


def kommandozeile(argumente, locale='de_DE.UTF-8'):
    """The lines of plenvokat-rechnen under the locale; a failure shows its standard error."""
    lauf = subprocess.run([str(RECHNER), *argumente], capture_output=True, text=True,
                          env={**os.environ, 'LC_ALL': locale}, check=False)
    if lauf.returncode != 0:
        raise AssertionError(f'plenvokat-rechnen {" ".join(argumente)}: exit {lauf.returncode}\n{lauf.stderr}')
    return lauf.stdout.splitlines()


# The section's fields and the command line's options for the same limits: the worked
# example with a calibration factor, a pair at equal times, other levels, no detection
# limit, and a pair whose sample is weaker.
NACHWEISFAELLE = [
    ({'Editk1': '41782', 'Editk2': '2591', 'Editt1': '7200', 'Editt2': '360', 'Nachweisw': '11,111111111111111',
      'Nachweisu': '0,19909'},
     ['--kalibrierung', '11.111111111111111', '--kalibrierung-unsicherheit', '0.19909', '--zeiten', '7200', '360',
      '41782', '2591']),
    ({'Editk1': '12', 'Editk2': '30'}, ['12', '30']),
    ({'Editk1': '120', 'Editk2': '35', 'Editt1': '60', 'Editt2': '10', 'Nachweisalpha': '0,01', 'Nachweisbeta': '0,1',
      'Nachweisueberdeckung': '0,9'},
     ['--alpha', '0.01', '--beta', '0.1', '--ueberdeckung', '0.9', '--zeiten', '60', '10', '120', '35']),
    ({'Editk1': '12', 'Editk2': '30', 'Nachweisu': '0,7'}, ['--kalibrierung-unsicherheit', '0.7', '12', '30']),
    ({'Editk1': '30', 'Editk2': '12'}, ['30', '12']),
]

# Plans: equal times; t1 fixed with a false-alarm rate above α and a guideline value;
# the exact test; a long time, which the lines and the picture write with an exponent;
# the mid-p at other levels.
PLANFAELLE = [
    ({'PlanR1': '10', 'PlanR2': '13'}, None, ['--planen', '--raten', '10', '13'], '15,8'),
    ({'PlanR1': '2', 'PlanR2': '3', 'Planzeit1': '60', 'Planrichtwert': '1'}, None,
     ['--planen', '--raten', '2', '3', '--zeit1', '60', '--richtwert', '1'], '19,6'),
    ({'PlanR1': '1', 'PlanR2': '1,5', 'Planmacht': '0,9'}, 'exakt',
     ['--planen=exact', '--raten', '1', '1.5', '--macht', '0.9'], None),
    ({'PlanR1': '10', 'PlanR2': '10,3'}, None, ['--planen', '--raten', '10', '10.3'], '1,4E3'),
    ({'PlanR1': '0,5', 'PlanR2': '2', 'Nachweisalpha': '0,01', 'Planrichtwert': '0,8', 'Nachweisw': '2'}, 'mitte',
     ['--planen=mid-p', '--raten', '0.5', '2', '--alpha', '0.01', '--richtwert', '0.8', '--kalibrierung', '2'], None),
]


class Nachweis(Seitentest):
    """The section "Nachweis und Messzeit" against plenvokat-rechnen --nachweis and
    --planen under the locale of the page's decimal separator."""

    def test_grenzen_wie_die_kommandozeile(self):
        s = self.seite
        for felder, argumente in NACHWEISFAELLE:
            with self.subTest(argumente=argumente):
                s.laden()
                erwartet = kommandozeile(['--nachweis', *argumente])
                self.assertEqual(s.nachweis(felder), erwartet[2:])
                warten(lambda: s.text('Labelp'), 'the window\'s result too')
                self.assertEqual(s.text('Labelp').strip(), erwartet[0].split(': ')[1])

    def test_plan_wie_die_kommandozeile(self):
        s = self.seite
        for felder, regel, argumente, zeit in PLANFAELLE:
            with self.subTest(argumente=argumente):
                s.laden()
                self.assertEqual(s.planen(felder, regel), kommandozeile(argumente))
                self.assertFalse(s.js('return document.getElementById("Machtbild").hidden'))
                # The picture: its name, its description (shown below it), the curve up
                # to twice the planned time and the planned time marked.
                svg = s.el('Machtbildsvg').find_element(By.TAG_NAME, 'svg')
                self.assertEqual(svg.get_attribute('role'), 'img')
                self.assertEqual(svg.accessible_name, 'Exakte Macht gegen die Messzeit')
                beschreibung = s.text('Machtbildtext')
                self.assertEqual(s.js('return document.getElementById(arguments[0]).textContent',
                                      svg.get_attribute('aria-describedby')), beschreibung)
                t2 = next(z for z in s.zeilen('Planzeilen') if z.startswith('Messzeit Probe')).split(': ')[1]
                if zeit:
                    self.assertEqual(t2, zeit)
                self.assertIn(f'ab {t2} bleibt sie bei', beschreibung)
                self.assertEqual(len(svg.find_element(By.TAG_NAME, 'polyline').get_attribute('points').split()), 120)
                self.assertEqual(svg.find_elements(By.TAG_NAME, 'text')[-1].text, t2)

    def test_meldungen(self):
        s = self.seite
        for felder, meldung in [
            ({'Nachweisalpha': '1,5'}, 'α braucht eine Wahrscheinlichkeit über 0 und unter 1, nicht „1,5“.'),
            ({'Nachweisw': '0'}, 'Der Kalibrierfaktor w braucht eine Zahl über 0, nicht „0“.'),
            ({'Nachweisu': '-1'}, 'Die Unsicherheit u_rel(w) braucht eine Zahl ab 0, nicht „-1“.'),
            ({'Nachweisbeta': '0.05'}, 'β braucht eine Wahrscheinlichkeit über 0 und unter 1, nicht „0.05“.'),
            ({'Nachweisueberdeckung': ''}, 'Die Überdeckung fehlt: ein Anteil über 0 und unter 1.'),
        ]:
            with self.subTest(felder=felder):
                s.laden()
                self.assertEqual(s.nachweis(felder), meldung)
                self.assertEqual(s.text('Labelp'), '', 'the window computes nothing either')
        for felder, meldung in [
            ({'PlanR1': '2', 'PlanR2': '2'}, 'Die Rate R2 der Probe muss größer sein als die Rate R1 der Nullrate.'),
            ({'PlanR1': '', 'PlanR2': '2'}, 'Die Rate R1 fehlt: eine Rate über 0.'),
            ({'PlanR1': '1', 'PlanR2': '2', 'Planmacht': '1'}, 'Die Macht braucht ein Anteil über 0 und unter 1, nicht „1“.'),
            ({'PlanR1': '1', 'PlanR2': '2', 'Planzeit1': '0'}, 't1 braucht eine Zeit über 0 oder leer, nicht „0“.'),
            ({'PlanR1': '1', 'PlanR2': '1,0001'}, 'Dieser Plan braucht mehr als 10^9 Zeiteinheiten oder 10^8 erwartete '
             'Counts; die Raten liegen zu nah beieinander.'),
        ]:
            with self.subTest(felder=felder):
                s.laden()
                self.assertEqual(s.planen(felder), meldung)
                self.assertTrue(s.js('return document.getElementById("Machtbild").hidden'))
        s.laden()
        meldung = s.planen({'PlanR1': '2', 'PlanR2': '3', 'Planzeit1': '0,5'})
        self.assertRegex(meldung, r'^Mit dieser Messzeit t1 erreicht keine Messzeit der Probe die Macht; '
                                  r'höchstens [0-9,]+ %\. Ein längeres t1 gibt mehr\.$')
        self.assertEqual(s.zeilen('Planzeilen'), [])

    def test_fehlschlag_der_felder_und_escape(self):
        """A count field that fails opens the window's report and computes no limits;
        Escape and a new result empty the limits, which belonged to the last result."""
        s = self.seite
        s.setzen('Editk1', '-3')
        s.nachweis()
        self.assertIn('k1 is a negative count: "-3"', s.berichtstext())
        self.assertEqual(s.zeilen('Nachweiszeilen'), [])
        s.el('FehlerOK').click()
        s.setzen('Editk1', '12')
        s.tippen('Editk2', '30')
        self.assertEqual(len(s.nachweis()), 9)
        s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
        warten(lambda: s.zeilen('Nachweiszeilen') == [], 'the limits gone at Escape')
        self.assertEqual(len(s.nachweis()), 9)
        s.rechnen('1', '2')
        self.assertEqual(s.zeilen('Nachweiszeilen'), [])
        # The plan stands for itself: Escape leaves it.
        s.planen({'PlanR1': '10', 'PlanR2': '13'})
        s.d.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.assertEqual(len(s.zeilen('Planzeilen')), 5)


class Englisch(Seitentest):
    sprache = 'en-US'

    def test_paare_mit_punkt(self):
        for k1, k2, p, e in PAARE:
            with self.subTest(k1=k1, k2=k2):
                self.assertEqual(self.seite.rechnen(k1, k2), (p.replace(',', '.'), e.replace(',', '.')))
        self.assertEqual(self.seite.text('Verhaeltniszeile'),
                         'Ratenverhältnis zweite/erste (Median): 2.42, Glaubwürdigkeitsintervall (95 %): 1.29 bis 4.82')

    def test_nachweis_und_plan_mit_punkt(self):
        s = self.seite
        self.assertEqual(s.wert('Nachweisueberdeckung'), '0.95')
        self.assertEqual(s.nachweis({'Editk1': '12', 'Editk2': '30', 'Nachweisw': '2.5'}),
                         kommandozeile(['--nachweis', '--kalibrierung', '2.5', '12', '30'], 'C')[2:])
        self.assertEqual(s.planen({'PlanR1': '2', 'PlanR2': '3', 'Planzeit1': '60', 'Planrichtwert': '1.5'}),
                         kommandozeile(['--planen', '--raten', '2', '3', '--zeit1', '60', '--richtwert', '1.5',
                                        '--kalibrierung', '2.5'], 'C'))  # the section's w is the plan's too
        self.assertIn('ab 19.6 bleibt sie bei 80 %', s.text('Machtbildtext'))


class TabellenuploadEnglisch(Tabellenupload):
    sprache = 'en-US'
    locale = 'C'


class Trenner(unittest.TestCase):
    """The window's mapping on the browser's settings: a (no-break) blank and U+2019 as
    thousands separators."""

    def test_sprachen(self):
        server = browser.Server()
        try:
            for sprache, p, e in [('fr-FR', '  99,951 %', '    0,049 %'),
                                  ('de-CH', '  99.951 %', '    0.049 %')]:
                with self.subTest(sprache=sprache):
                    seite = Seite(server, sprache)
                    try:
                        self.assertEqual(seite.rechnen('0', '10'), (p, e))
                        self.assertEqual(seite.fehler(), [])
                    finally:
                        seite.beenden()
        finally:
            server.beenden()


class Offline(unittest.TestCase):
    def test_installierbar_und_nach_dem_ersten_besuch_ohne_server(self):
        server = browser.Server()
        seite = Seite(server)
        try:
            seite.d.execute_async_script(
                'const fertig = arguments[arguments.length - 1];'
                'navigator.serviceWorker.ready.then(() => fertig(true));')
            warten(lambda: seite.js('return navigator.serviceWorker.controller !== null'),
                   'the service worker controlling the page')
            self.assertEqual(seite.d.execute_cdp_cmd('Page.getAppManifest', {}).get('errors'), [])
            self.assertEqual(seite.d.execute_cdp_cmd('Page.getInstallabilityErrors', {}),
                             {'installabilityErrors': []}, 'the page can be installed as an app')
            server.beenden()
            seite.laden()
            self.assertEqual(seite.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))
            self.assertEqual(seite.fehler(), [])
        finally:
            seite.beenden()
            if server.faden.is_alive():
                server.beenden()


def bauen(seite, teile):
    """The build's last step, as web/CMakeLists.txt runs it: teile into a folder of seite
    named by their stamp, index.html and the service worker written anew."""
    bei = sorted(p.name for p in seite.iterdir() if p.is_file() and p.name not in ('index.html', 'dienst.js'))
    web = browser.WURZEL / 'web'
    subprocess.run(['cmake', f'-DSEITE={seite}', f'-DTEILE={teile}', f'-DBEI={",".join(bei)}',
                    f'-DINDEX={web / "index.html"}', f'-DVORLAGE={web / "dienst.js"}',
                    '-P', str(web / 'dienststempel.cmake')], check=True, capture_output=True)
    return re.search(r'src="([0-9a-f]+)/seite.js"', (seite / 'index.html').read_text()).group(1)


def dienstbereit(seite):
    seite.d.execute_async_script('const fertig = arguments[arguments.length - 1];'
                                 'navigator.serviceWorker.ready.then(() => fertig(true));')
    warten(lambda: seite.js('return navigator.serviceWorker.controller !== null'),
           'the service worker controlling the page')


class Neuebauten(unittest.TestCase):
    """A new build on the server: an open page goes on with its own build's files, its
    workers too, and is told of the new one; one reload shows the new one, also after a
    change of index.html alone; offline the last page served."""

    def test_neuer_bau_und_geaenderte_seite(self):
        with tempfile.TemporaryDirectory() as ordner:
            seite = Path(ordner) / 'seite'
            teile = Path(ordner) / 'teile'
            shutil.copytree(browser.seitenordner(), seite)
            shutil.copytree(browser.seitenordner().parent / 'teile', teile)
            server = browser.Server(seite)
            s = Seite(server)
            try:
                dienstbereit(s)
                alt = s.bau()
                stil = teile / 'seite.css'
                stil.write_text(stil.read_text() + '\n/* B */\n')
                b = bauen(seite, teile)
                self.assertNotIn(b, alt)
                self.assertFalse((seite / alt.rstrip('/').rsplit('/', 1)[1]).exists(), 'the old files are gone')
                # Two new workers in the old page, after the new build: the second computes.
                for _ in range(2):
                    s.js(LangeRechnung.LANG + 'document.activeElement.dispatchEvent('
                         'new KeyboardEvent("keydown", {key: "Escape", bubbles: true}));')
                self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))
                self.assertEqual(s.bau(), alt)
                self.assertTrue(s.js('return document.getElementById("Neuversion").hidden'))
                s.js('navigator.serviceWorker.getRegistration().then(r => r.update())')
                warten(lambda: s.js('return !document.getElementById("Neuversion").hidden'),
                       'the notice of the new build')
                self.assertEqual(s.text('Neuversion'), 'Neue Version – neu laden')
                s.el('Neuladen').click()
                warten(lambda: s.bau().endswith(f'/{b}/'), 'the new build after the notice')
                # A build while no page is open is shown at the next load.
                stil.write_text(stil.read_text() + '\n/* C */\n')
                c = bauen(seite, teile)
                s.laden()
                self.assertTrue(s.bau().endswith(f'/{c}/'), 'the new build at the first reload')
                self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))
                # index.html changed, the service worker the same.
                seitendatei = seite / 'index.html'
                seitendatei.write_text(seitendatei.read_text().replace('Messzeiten (wahlweise)', 'Messzeiten (neu)'))
                s.laden()
                self.assertEqual(s.text('Zeitentitel'), 'Messzeiten (neu)')
                server.beenden()
                s.laden()
                self.assertEqual(s.text('Zeitentitel'), 'Messzeiten (neu)', 'offline: the page as last served')
                self.assertEqual(s.rechnen('0', '10'), ('  99,951 %', '    0,049 %'))
                self.assertEqual(s.fehler(), [])
            finally:
                s.beenden()
                if server.faden.is_alive():
                    server.beenden()

    def test_werk_eines_anderen_baus(self):
        """A worker whose files are another build's says so in its first message: the page
        does not use it and shows the notice."""
        with tempfile.TemporaryDirectory() as ordner:
            seite = Path(ordner) / 'seite'
            shutil.copytree(browser.seitenordner(), seite)
            bau = re.search(r'src="([0-9a-f]+)/seite.js"', (seite / 'index.html').read_text()).group(1)
            shutil.copytree(seite / bau, seite / 'ffffffffffffffff')
            server = browser.Server(seite)
            s = Seite(server)
            try:
                s.js('window.echtesWerk = Worker; window.Worker = class extends window.echtesWerk {'
                     f' constructor(adresse, art) {{ super(String(adresse).replace("/{bau}/", "/ffffffffffffffff/"), art); }} }};')
                for _ in range(2):  # the spare worker, then a new one of the other build
                    s.js(LangeRechnung.LANG + 'document.activeElement.dispatchEvent('
                         'new KeyboardEvent("keydown", {key: "Escape", bubbles: true}));')
                self.assertFalse(s.bericht(), s.js('return document.getElementById("Fehlertext").textContent'))
                s.el('Buttonrechnen').click()
                warten(lambda: s.js('return !document.getElementById("Neuversion").hidden'), 'the notice')
                warten(lambda: s.text('Buttonrechnen') == 'rechnen', 'the calculation ended')
                self.assertEqual(s.text('Labelp'), '', 'no result from the other build')
                s.js('window.Worker = window.echtesWerk;')
                self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))
                self.assertEqual(s.fehler(), [])
            finally:
                s.beenden()
                server.beenden()


class OhneSchraegstrich(unittest.TestCase):
    """The page in a folder of the server's: offline at its address without the final
    slash too, which the server would redirect."""

    def test_offline_ohne_schraegstrich(self):
        with tempfile.TemporaryDirectory() as ordner:
            (Path(ordner) / 'plenvokat').symlink_to(browser.seitenordner(), target_is_directory=True)
            server = browser.Server(Path(ordner))
            s = Seite(server, pfad='plenvokat')
            try:
                dienstbereit(s)
                self.assertEqual(s.js('return navigator.serviceWorker.getRegistration().then(r => r.scope)'),
                                 f'{server.adresse}plenvokat')
                server.beenden()
                for pfad in ('plenvokat', 'plenvokat/'):
                    with self.subTest(pfad=pfad):
                        s.laden(pfad)
                        self.assertEqual(s.d.current_url, f'{server.adresse}plenvokat/')
                        self.assertEqual(s.rechnen('12', '30'), ('  99,73 %', '    0,27 %'))
                self.assertEqual(s.fehler(), [])
            finally:
                s.beenden()
                if server.faden.is_alive():
                    server.beenden()


class Symbole(Seitentest):
    def test_manifest_und_symbole(self):
        """192 and 512 px, a maskable one and the apple-touch-icon, each of its size."""
        s = self.seite
        symbole = s.d.execute_async_script('''
            const fertig = arguments[arguments.length - 1];
            const groesse = (adresse) => fetch(adresse).then(r => r.blob()).then(createImageBitmap)
              .then(b => `${b.width}x${b.height}`);
            (async () => {
              const m = await (await fetch("manifest.webmanifest")).json();
              const liste = [];
              for (const i of m.icons.filter(i => i.type === "image/png")) {
                liste.push([i.sizes, i.purpose, await groesse(i.src)]);
              }
              const apfel = document.querySelector("link[rel=apple-touch-icon]").href;
              liste.push(["apple", "", await groesse(apfel)]);
              fertig(liste);
            })();''')
        self.assertIn(['192x192', 'any', '192x192'], symbole)
        self.assertIn(['512x512', 'any', '512x512'], symbole)
        self.assertIn(['512x512', 'maskable', '512x512'], symbole)
        self.assertIn(['apple', '', '180x180'], symbole)
        for groesse, _, echt in symbole[:-1]:
            self.assertEqual(groesse, echt)

    def test_groesse_der_seite(self):
        """What a first visit loads: at most 600 kB, 250 kB with gzip."""
        ordner = browser.seitenordner()
        bau = re.search(r'src="([0-9a-f]+)/seite.js"', (ordner / 'index.html').read_text()).group(1)
        dateien = [p for p in ordner.iterdir() if p.is_file()] + list((ordner / bau).iterdir())
        roh = sum(p.stat().st_size for p in dateien)
        gepackt = sum(len(gzip.compress(p.read_bytes(), 9)) for p in dateien)
        self.assertLessEqual(roh, 600_000)
        self.assertLessEqual(gepackt, 250_000)


if __name__ == '__main__':
    unittest.main(verbosity=2)
