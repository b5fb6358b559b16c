#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The table reader against Python's csv module on generated tables: every delimiter,
line end and quoting, fields holding delimiters, quotes, line ends and bytes outside
ASCII, cut into pieces of many sizes. Well-formed tables must give the same records on
the same lines; in a broken one, the first record Python's strict reader refuses must
be a fault on its line. Usage: csvvergleich.py PATH-TO-csvausgabe [TABLES]"""

import csv
import io
import random
import subprocess
import sys

ZEICHEN = ['a', 'B', '7', '.', '-', ' ', ',', ';', '\t', '"', '\n', '\r', '\r\n', '#', '\xe4', '\xff', '\x01', 'x y']


def feldwert(zufall):
    if zufall.random() < 0.15:
        return ''
    return ''.join(zufall.choice(ZEICHEN) for _ in range(zufall.randint(1, 8)))


def schreiben(zufall, trenner, zeilen, ende):
    """Our own writer, so that every needed field is quoted and others at random."""
    teile = []
    for zeile in zeilen:
        felder = []
        for wert in zeile:
            noetig = (any(z in wert for z in (trenner, '"', '\n', '\r', '#')) or wert != wert.strip(' \t'))
            if noetig or zufall.random() < 0.2:
                felder.append('"' + wert.replace('"', '""') + '"')
            else:
                felder.append(wert)
        teile.append(trenner.join(felder))
    return ende.join(teile) + (ende if zufall.random() < 0.8 else '')


def tabelle(zufall):
    trenner = zufall.choice([',', ';', '\t'])
    breite = zufall.randint(2, 6)
    zeilen = [[f'c{i}' for i in range(breite)]]
    for _ in range(zufall.randint(0, 40)):
        zeilen.append([feldwert(zufall) for _ in range(breite if zufall.random() < 0.9 else zufall.randint(1, 7))])
    ende = zufall.choice(['\n', '\r\n', '\r'])
    return trenner, zeilen, schreiben(zufall, trenner, zeilen, ende)


def python_saetze(text, trenner):
    """(line, fields) of each record, and the line of a refused one."""
    leser = csv.reader(io.StringIO(text, newline=''), delimiter=trenner, strict=True)
    saetze = []
    zeile = 1
    try:
        for satz in leser:
            if satz:  # a blank line, which ours skips too
                saetze.append((zeile, satz))
            zeile = leser.line_num + 1
    except csv.Error:
        return saetze, zeile
    return saetze, None


def unsere_saetze(programm, daten, stueck):
    aus = subprocess.run([programm, str(stueck)], input=daten, capture_output=True, check=True).stdout
    saetze = []
    p = 0
    while p < len(aus):
        ende = aus.index(b'\n', p)
        kopf = aus[p:ende].split(b' ', 2)
        p = ende + 1
        if kopf[0] == b'F':
            saetze.append((int(kopf[1]), None, kopf[2].decode()))
            continue
        felder = []
        for _ in range(int(kopf[2])):
            doppelpunkt = aus.index(b':', p)
            laenge = int(aus[p:doppelpunkt])
            felder.append(aus[doppelpunkt + 1:doppelpunkt + 1 + laenge].decode('latin-1'))
            p = doppelpunkt + 2 + laenge
        saetze.append((int(kopf[1]), felder))
    return saetze


def verdorben(zufall, text):
    """Text after a closing quote, or a quote left open at the end."""
    stellen = [i for i in range(1, len(text)) if text[i - 1] == '"' and text[i] in ',;\t\r\n']
    if stellen and zufall.random() < 0.7:
        i = zufall.choice(stellen)
        return text[:i] + 'z' + text[i:]
    return text + '\n"offen'


def main():
    programm = sys.argv[1]
    anzahl = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    zufall = random.Random(4180)
    fehler = 0
    for nummer in range(anzahl):
        trenner, _, text = tabelle(zufall)
        kaputt = nummer % 4 == 3
        if kaputt:
            text = verdorben(zufall, text)
        daten = text.encode('latin-1')
        erwartet, abgelehnt = python_saetze(text, trenner)
        for stueck in (1 << 16, 1, zufall.randint(2, 13)):
            unsere = unsere_saetze(programm, daten, stueck)
            if abgelehnt is None:
                gleich = [s[:2] for s in unsere] == erwartet and all(s[1] is not None for s in unsere)
            else:
                gleich = (len(unsere) > len(erwartet) and [s[:2] for s in unsere[:len(erwartet)]] == erwartet
                          and unsere[len(erwartet)][1] is None and unsere[len(erwartet)][0] == abgelehnt)
            if not gleich:
                fehler += 1
                print(f'table {nummer}, pieces of {stueck}: {daten!r}\n  python: {erwartet} '
                      f'refused at {abgelehnt}\n  ours:   {unsere}', file=sys.stderr)
                break
    print(f'{anzahl} tables, {fehler} different')
    return 1 if fehler else 0


if __name__ == '__main__':
    sys.exit(main())
