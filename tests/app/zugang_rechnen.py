# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Enters two counts and presses "rechnen" through AT-SPI, as assistive technology
can, where no keyboard is at hand (a headless compositor). Prints the two result
texts. Arguments: the program's process id, k1, k2. The bus must have been switched
on (zugang.py) before the program started."""
import sys

from zugang import anwendung, einschalten, pyatspi, warten

WARTEZEIT = 60


def kind(fenster, rolle, name):
    return next(k for k in fenster if k.getRole() == rolle and k.name == name)


pid, k1, k2 = int(sys.argv[1]), sys.argv[2], sys.argv[3]
einschalten()
app = warten(lambda: anwendung(pid), WARTEZEIT)
if app is None:
    sys.exit(f"the program did not appear on the accessibility bus within {WARTEZEIT} s")
fenster = app[0]
kind(fenster, pyatspi.ROLE_TEXT, "k1").queryEditableText().setTextContents(k1)
kind(fenster, pyatspi.ROLE_TEXT, "k2").queryEditableText().setTextContents(k2)
knopf = kind(fenster, pyatspi.ROLE_PUSH_BUTTON, "rechnen")
aktionen = knopf.queryAction()
aktionen.doAction(next(i for i in range(aktionen.nActions) if aktionen.getName(i) == "Press"))
ergebnisse = [kind(fenster, pyatspi.ROLE_LABEL, n).queryText()
              for n in ("Berechnete Wahrscheinlichkeit", "Irrtumswahrscheinlichkeit")]
if not warten(lambda: ergebnisse[1].getText(0, -1), WARTEZEIT):
    sys.exit(f"no result within {WARTEZEIT} s")
for text in ergebnisse:
    print(text.getText(0, -1))
