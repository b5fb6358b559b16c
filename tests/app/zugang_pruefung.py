# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window as a screen reader sees it through AT-SPI: roles, names and labels,
the focus order under Tab, the result texts after counts typed in and the button
pressed. Runs in a session bus of its own under an X server (see zugang_test.sh)."""
import subprocess
import sys
import tempfile

from zugang import anwendung, einschalten, pyatspi, warten

TITEL = "Unterschiedswahrscheinlichkeit zweier unabhängiger Counts"
ERKLAERUNG = "Es wurden zwei Counts k1 und k2 inklusive Nullrate gemessen.\n"

# role, name, shown text (None: not compared); in creation order
BAUM = [
    ("label", None, None),
    ("text", "k1", "0"),
    ("label", "k1", "k1"),
    ("text", "k2", "0"),
    ("label", "k2", "k2"),
    ("label", "Berechnete Wahrscheinlichkeit:", "Berechnete Wahrscheinlichkeit:"),
    ("label", "Berechnete Wahrscheinlichkeit", ""),
    ("push button", "rechnen", None),
    ("label", "", ""),
    ("label", "Irrtumswahrscheinlichkeit:", "Irrtumswahrscheinlichkeit:"),
    ("label", "Irrtumswahrscheinlichkeit", ""),
]
EDITK1, LABELK1, EDITK2, LABELK2, LABELP, KNOPF, VORZEITIG, LABELIRRTUM = 1, 2, 3, 4, 6, 7, 8, 10

fehler = 0


def pruefen(bedingung, fall, ist=None):
    global fehler
    if bedingung:
        print(f"PASS: {fall}")
    else:
        print(f"FAIL: {fall}" + ("" if ist is None else f": {ist!r}"))
        fehler = 1


def text(objekt):
    try:
        return objekt.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def ziele(objekt, beziehung):
    return [r.getTarget(i) for r in objekt.getRelationSet() if r.getRelationType() == beziehung
            for i in range(r.getNTargets())]


def fokussiert(fenster):
    for i, kind in enumerate(fenster):
        if kind.getState().contains(pyatspi.STATE_FOCUSED):
            return i
    return None


def xdotool(*argumente):
    subprocess.run(["xdotool", *argumente], check=True)


def baum(fenster):
    zeilen = [f"{fenster.getRoleName()} \"{fenster.name}\""]
    for kind in fenster:
        anzeige = text(kind)
        zeile = f"  {kind.getRoleName()} \"{kind.name.splitlines()[0] if kind.name else ''}\""
        if kind.name.count("\n"):
            zeile += f" (+{kind.name.count(chr(10))} lines)"
        if anzeige is not None and anzeige != kind.name:
            zeile += f", text \"{anzeige}\""
        for beziehung, wort in ((pyatspi.RELATION_LABELLED_BY, "labelled by"),
                                (pyatspi.RELATION_LABEL_FOR, "label for")):
            for ziel in ziele(kind, beziehung):
                zeile += f", {wort} {ziel.getRoleName()} \"{ziel.name}\""
        zeilen.append(zeile)
    return "\n".join(zeilen)


einschalten()
fehlerdatei = tempfile.TemporaryFile("w+")
prozess = subprocess.Popen([sys.argv[1]], stdout=subprocess.DEVNULL, stderr=fehlerdatei)
try:
    app = warten(lambda: anwendung(prozess.pid))
    if app is None:
        print("FAIL: the program did not appear on the accessibility bus within 60 s")
        fehler = 1
        sys.exit(1)
    fenster = app[0]
    pruefen(app.childCount == 1, "one top-level window", app.childCount)
    pruefen(fenster.getRole() == pyatspi.ROLE_FRAME and fenster.name == TITEL, "the window is a frame named by its title",
            (fenster.getRoleName(), fenster.name))

    ist = [(k.getRoleName(), k.name, text(k)) for k in fenster]
    pruefen(len(ist) == len(BAUM), "eleven controls", len(ist))
    for (rolle, name, anzeige), (istrolle, istname, istanzeige) in zip(BAUM, ist):
        fall = f"{rolle} \"{name if name is not None else istname[:20]}\""
        pruefen(istrolle == rolle, f"{fall}: role", istrolle)
        pruefen(name is None or istname == name, f"{fall}: name", istname)
        pruefen(anzeige is None or istanzeige == anzeige, f"{fall}: text", istanzeige)
    pruefen(ist[0][1].startswith(ERKLAERUNG) and ist[0][1].count("\n") == 9, "the explanation: ten lines", ist[0][1])

    for feld, beschriftung in ((EDITK1, LABELK1), (EDITK2, LABELK2)):
        pruefen(ziele(fenster[feld], pyatspi.RELATION_LABELLED_BY) == [fenster[beschriftung]],
                f"field {fenster[feld].name} is labelled by its caption")
        pruefen(ziele(fenster[beschriftung], pyatspi.RELATION_LABEL_FOR) == [fenster[feld]],
                f"caption {fenster[beschriftung].name} labels its field")
    for i in (EDITK1, EDITK2, KNOPF):
        pruefen(fenster[i].getState().contains(pyatspi.STATE_FOCUSABLE), f"{fenster[i].name} takes the focus")

    kennung = subprocess.run(["xdotool", "search", "--all", "--sync", "--onlyvisible", "--pid", str(prozess.pid),
                              "--name", "^Unterschiedswahrscheinlichkeit"], check=True,
                             capture_output=True, text=True, timeout=60).stdout.split()[0]
    xdotool("windowfocus", "--sync", kennung)
    pruefen(warten(lambda: fokussiert(fenster) == EDITK1), "the focus starts in k1", fokussiert(fenster))
    for ziel in (EDITK2, KNOPF, EDITK1):
        xdotool("key", "Tab")
        pruefen(warten(lambda: fokussiert(fenster) == ziel), f"Tab moves the focus to {fenster[ziel].name}",
                fokussiert(fenster))

    # the whole field is selected on Tab, so typing replaces the 0
    xdotool("type", "0")
    xdotool("key", "Tab")
    xdotool("type", "10")
    xdotool("key", "Tab", "space")
    pruefen(warten(lambda: text(fenster[LABELIRRTUM])), "a result appears")
    for i, erwartet in ((EDITK1, "0"), (EDITK2, "10"), (LABELP, "  99.951 %"), (LABELIRRTUM, "    0.049 %"),
                        (VORZEITIG, "")):
        pruefen(text(fenster[i]) == erwartet, f"after 0 and 10: {fenster[i].name or 'Labelvorzeitig'} shows {erwartet!r}",
                text(fenster[i]))
    pruefen(fenster[LABELP].name == "Berechnete Wahrscheinlichkeit" and fenster[KNOPF].name == "rechnen",
            "names stay after the calculation", (fenster[LABELP].name, fenster[KNOPF].name))
    print("Accessible tree after the calculation:")
    print(baum(fenster))
finally:
    prozess.terminate()
    try:
        prozess.wait(5)
    except subprocess.TimeoutExpired:
        prozess.kill()
        prozess.wait()
    if fehler:
        fehlerdatei.seek(0)
        ausgabe = fehlerdatei.read()
        print(f"--- the program's standard error:\n{ausgabe}---" if ausgabe
              else "(the program wrote nothing to standard error)")

sys.exit(fehler)
