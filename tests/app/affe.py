#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Monkey test: a seeded random stream of user actions on the real program.

Runs the program on a private X server and reads the window back over the
accessibility bus, as a screen reader would. After every action: the process
lives and handles a key within 100 ms, the result labels are empty or valid,
and at rest a shown result is the engine's for the numbers in the fields.
Then 10,000 calculations, and the resident memory must stay put.
It runs itself again on a private session bus, which brings up the accessibility bus.
"""

import argparse
import ctypes
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ANTWORTZEIT = 0.100       # a key must be handled within this (--antwortzeit)
HAENGER = 1.0             # a key not handled within this is a hang, retries or not
VERSUCHE = 3              # key probes per check; one within ANTWORTZEIT suffices
RUHEGRENZE = 120.0        # longest wait for the calculations to end
SPEICHERGRENZE_KB = 1024

# Environment of a program start, and the separators the window must use under it.
# Qt on X11 reads the locale from the environment once: its xcb plugin posts no locale
# change and XSETTINGS carries none, so the locale changes between starts.
GEBIETE = [
    ({"LC_ALL": "C"}, ".", ","),
    ({"LC_ALL": "en_US.UTF-8"}, ".", ","),
    ({"LC_ALL": "de_DE.UTF-8"}, ",", "."),
    ({"LC_ALL": "fr_FR.UTF-8"}, ",", " "),   # U+202F counts as a blank
    ({"LC_ALL": "de_CH.UTF-8"}, ".", ","),   # U+2019 is not mapped: the default
    ({"LANG": "de_DE.UTF-8"}, ",", "."),
    ({"LANG": "C", "LC_NUMERIC": "fr_FR.UTF-8"}, ",", " "),
]

# Field texts to paste: valid ones, ones the click rejects, and ones it empties.
KORPUS = [
    "0", "7", "42", " 42", "\t9", "+7", "007", "-5", "-0", "$1F", "0x10", "X1a", "%101", "&17",
    "$FFFFFFFF", "$80000000", "123456789", "10000000", "10000001", "9999999", "5000000",
    "-99999999", "2000", "1000", "100",
    "42 ", "12a", "-", "+", "$", "0x", "1e3", "1.5", "1,5", "--1", "%2", "&9", "0x1G", "٣",
    "ä", "ääääää", "1234567890", "           1", "",
]

BERICHT = re.compile(
    r'^"(?P<text>[^\r\n]*)" is an invalid (?P<art>integer|float)\.\r?\n\r?\n'
    r'Press OK to ignore and risk data corruption\.\r?\nPress Abort to kill the program\.$')

libc = ctypes.CDLL(None, use_errno=True)


class Fehlschlag(Exception):
    pass


def prozenttext(dez):
    d = re.escape(dez)
    return re.compile(rf"^(100 %|  [1-9][0-9]({d}[0-9]+)? %|    [0-9]({d}[0-9]+)? %"
                      rf"|    [1-9]({d}[0-9]+)?E-?[0-9]+ %)$")


class Sollwerte:
    """The test helper that asks the engine itself."""

    def __init__(self, pfad):
        self.prozess = subprocess.Popen([pfad], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, encoding="utf-8")
        self.gemerkt = {}

    def _frage(self, *teile):
        if teile not in self.gemerkt:
            self.prozess.stdin.write("\t".join(str(t) for t in teile) + "\n")
            self.prozess.stdin.flush()
            self.gemerkt[teile] = self.prozess.stdout.readline().rstrip("\n").split("\t")
        return self.gemerkt[teile]

    def ergebnis(self, k1, k2, dez, tau):
        """(Labelp, LabelIrrtum, Labelvorzeitig) as the window should show them."""
        antwort = self._frage("e", k1, k2, dez, tau)
        if antwort[0] == "v":
            return ("", "", "vorzeitiger Abbruch")
        if antwort[0] != "p":
            return ("", "", "")   # the result text does not read back: a report, no result
        return (antwort[1], antwort[2], "")

    def irrtum(self, p, dez, tau):
        antwort = self._frage("i", dez, tau, p)
        return antwort[1] if antwort[0] == "i" else None

    def ende(self):
        self.prozess.stdin.close()
        self.prozess.wait(timeout=10)


class XEreignis(ctypes.Union):
    class Nachricht(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
    _fields_ = [("xclient", Nachricht), ("platz", ctypes.c_long * 24)]


class Anzeige:
    """Straight to the X server, where xdotool is too slow or has no command."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.POINTER(XEreignis)]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.anzeige = self.x11.XOpenDisplay(None)
        if not self.anzeige:
            raise Fehlschlag("XOpenDisplay failed")

    def klicken(self, anzahl, abstand):
        """Clicks by XTest: xdotool needs milliseconds for each. Key presses would not do:
        Qt takes a release and a press in the same millisecond for auto-repeat."""
        for _ in range(anzahl):
            self.xtst.XTestFakeButtonEvent(self.anzeige, 1, 1, 0)
            self.xtst.XTestFakeButtonEvent(self.anzeige, 1, 0, 0)
            self.x11.XFlush(self.anzeige)
            time.sleep(abstand)

    def schliessen(self, fenster):
        """A close request, as a window manager sends it for the close box."""
        ereignis = XEreignis()
        ereignis.xclient.type = 33   # ClientMessage
        ereignis.xclient.window = fenster
        ereignis.xclient.message_type = self.x11.XInternAtom(self.anzeige, b"WM_PROTOCOLS", 0)
        ereignis.xclient.format = 32
        ereignis.xclient.l[0] = self.x11.XInternAtom(self.anzeige, b"WM_DELETE_WINDOW", 0)
        self.x11.XSendEvent(self.anzeige, fenster, 0, 0, ctypes.byref(ereignis))
        self.x11.XFlush(self.anzeige)

    def ende(self):
        self.x11.XCloseDisplay(self.anzeige)


def xdotool(*argumente):
    subprocess.run(["xdotool", *[str(a) for a in argumente]], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Programm:
    """One run of the program, its controls as the accessibility bus shows them."""

    def __init__(self, pfad, umgebung, protokoll):
        self.gebiet, self.dez, self.tau = umgebung
        env = {k: v for k, v in os.environ.items()
               if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE"))}
        env.update(self.gebiet)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("WAYLAND_DISPLAY", None)
        self.protokoll = protokoll
        self.prozess = subprocess.Popen([pfad], env=env, stdout=protokoll, stderr=protokoll)
        self.pid = self.prozess.pid
        uhr = ctypes.c_int()
        if libc.clock_getcpuclockid(self.pid, ctypes.byref(uhr)) != 0:
            raise Fehlschlag("no CPU clock for the program")
        self.uhr = uhr.value
        self._finden()

    def _finden(self):
        def gefunden():
            self.lebt_oder_fehler()
            return zugang.anwendung(self.pid)
        self.app = zugang.warten(gefunden)
        if self.app is None:
            raise Fehlschlag("the window did not appear on the accessibility bus within 60 s")
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.fenster = self.app.getChildAtIndex(0)
        if not self.fenster.name.startswith("Unterschiedswahrscheinlichkeit"):
            raise Fehlschlag(f"unexpected window {self.fenster.name!r}")
        fx, fy, fb = self.ort(self.fenster)[:3]
        kinder = [self.fenster.getChildAtIndex(i) for i in range(self.fenster.childCount)]
        felder = [k for k in kinder if k.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)]
        knoepfe = [k for k in kinder if k.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        # The result labels start right of the captions' end, at 208 of 506 pixels.
        werte = [k for k in kinder if k.getRole() == pyatspi.ROLE_LABEL
                 and self.ort(k)[0] - fx > 0.39 * fb]
        if len(felder) != 2 or len(knoepfe) != 1 or len(werte) != 3:
            raise Fehlschlag(f"controls not recognised: {len(felder)} fields, "
                             f"{len(knoepfe)} buttons, {len(werte)} result labels")
        self.felder = sorted(felder, key=lambda k: self.ort(k)[0])
        self.knopf = knoepfe[0]
        irrtum = max(werte, key=lambda k: self.ort(k)[1])
        p, vorzeitig = sorted((w for w in werte if w is not irrtum), key=lambda k: self.ort(k)[0])
        self.werte = [p, irrtum, vorzeitig]
        self.feldquellen = [self.textquelle(f) for f in self.felder]
        self.wertquellen = [self.textquelle(w) for w in self.werte]
        self.fokusfolge = [self.felder[0], self.felder[1], self.knopf]
        self.xfenster = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.pid),
             "--name", "^Unterschiedswahrscheinlichkeit"],
            capture_output=True, text=True, timeout=30).stdout.split()[0]
        xdotool("windowfocus", "--sync", self.xfenster)

    @staticmethod
    def ort(objekt):
        e = objekt.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def mitte(self, objekt):
        x, y, b, h = self.ort(objekt)
        return (x + b // 2, y + h // 2)

    def lebt(self):
        return self.prozess.poll() is None

    def lebt_oder_fehler(self):
        if not self.lebt():
            raise Fehlschlag(f"the program ended with exit code {self.prozess.returncode}")

    @staticmethod
    def textquelle(objekt):
        """Reads what a control shows: its text, or its name while it offers no text."""
        if "Text" in objekt.get_interfaces():
            text = objekt.queryText()
            return lambda: text.getText(0, -1)
        return lambda: objekt.name

    def feldtexte(self):
        return tuple(lesen() for lesen in self.feldquellen)

    def labeltexte(self):
        return tuple(lesen() for lesen in self.wertquellen)

    def beschriftung(self):
        return self.knopf.name

    def fokus(self):
        for nummer, objekt in enumerate(self.fokusfolge):
            if objekt.getState().contains(pyatspi.STATE_FOCUSED):
                return nummer
        return None

    def bericht(self):
        """The error report when one is open."""
        if self.app.childCount < 2:
            return None
        for i in range(self.app.childCount):
            kind = self.app.getChildAtIndex(i)
            if kind is not None and kind.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                return kind
        return None

    def rechenzeit(self):
        return time.clock_gettime(self.uhr)

    def rss_kb(self):
        with open(f"/proc/{self.pid}/status", encoding="ascii") as status:
            for zeile in status:
                if zeile.startswith("VmRSS:"):
                    return int(zeile.split()[1])
        raise Fehlschlag("no VmRSS")

    def beenden(self):
        if self.lebt():
            self.prozess.kill()
        self.prozess.wait()


class Affe:
    def __init__(self, args):
        self.args = args
        self.samen = args.samen
        self.wurf = random.Random(self.samen)            # the action stream
        self.reaktion = random.Random(self.samen + 1)    # how the monkey answers a report
        self.liste = []
        self.programm = None
        self.xclip = None
        self.start = time.monotonic()
        self.zaehler = {"actions": 0, "checked results": 0, "reports": 0, "restarts": 0}
        self.antwortzeiten = []
        self.protokoll = tempfile.TemporaryFile(mode="w+")
        self.sollwerte = Sollwerte(args.sollwerte)
        self.stoss = args.stoss

    # --- bookkeeping for the result check ------------------------------------
    def neu_gestartet(self):
        self.angezeigt = ("", "", "")
        self.klick = False           # a click since the last rest
        self.felder_unsicher = False  # fields edited while a click may not have read them
        self.bericht_gesehen = False
        self.felder_vorher = None     # typed non-digits must leave these unchanged

    def geklickt(self):
        self.klick = True

    def feld_geaendert(self):
        if self.klick:
            self.felder_unsicher = True

    def notiere(self, text, nummer=None):
        marke = "     " if nummer is None else f"#{nummer:<4d}"
        self.liste.append(f"{marke}{time.monotonic() - self.start:7.2f}s {text}")

    # --- the program -----------------------------------------------------------
    def starten(self, gebiet):
        self.protokoll.seek(0)
        self.protokoll.truncate()
        self.programm = Programm(self.args.programm, gebiet, self.protokoll)
        self.neu_gestartet()
        p = self.programm
        if p.feldtexte() != ("0", "0") or p.labeltexte() != ("", "", "") or p.beschriftung() != "rechnen":
            raise Fehlschlag(f"unexpected start: fields {p.feldtexte()}, labels {p.labeltexte()}, "
                             f"button {p.beschriftung()!r}")
        self.fokus = self.fokus_abwarten()
        if self.fokus != 0:
            raise Fehlschlag("the focus is not in k1 at start")

    def escape_beenden(self):
        p = self.programm
        xdotool("key", "--delay", "0", "Escape")
        gesendet = time.monotonic()
        try:
            code = p.prozess.wait(timeout=HAENGER)
        except subprocess.TimeoutExpired:
            raise Fehlschlag(f"Escape did not end the program within {HAENGER * 1000:.0f} ms")
        dauer = time.monotonic() - gesendet
        self.notiere(f"  ended after {dauer * 1000:.0f} ms")
        if code != 0:
            raise Fehlschlag(f"Escape ended the program with exit code {code}")
        self.programm = None

    def schliessen_beenden(self):
        """A close request ends the program once the running calculations are done."""
        p = self.programm
        anzeige = Anzeige()
        try:
            anzeige.schliessen(int(p.xfenster))
        finally:
            anzeige.ende()
        try:
            code = p.prozess.wait(timeout=RUHEGRENZE)
        except subprocess.TimeoutExpired:
            raise Fehlschlag(f"a close request did not end the program within {RUHEGRENZE:.0f} s")
        self.notiere(f"  ended with exit code {code}")
        if code != 0:
            raise Fehlschlag(f"a close request ended the program with exit code {code}")
        self.programm = None

    def zwischenablage(self, text):
        if self.xclip is not None:
            self.xclip.kill()
            self.xclip.wait()
        self.xclip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"],
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        self.xclip.stdin.write(text.encode("utf-8"))
        self.xclip.stdin.close()
        ende = time.monotonic() + 5
        while time.monotonic() < ende:
            gelesen = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True)
            if gelesen.returncode == 0 and gelesen.stdout == text.encode("utf-8"):
                return
            time.sleep(0.01)
        raise Fehlschlag("xclip did not take the clipboard")

    # --- checks after every action ---------------------------------------------
    def bericht_schliessen(self, bericht):
        p = self.programm
        texte = [bericht.getChildAtIndex(i) for i in range(bericht.childCount)]
        meldung = next((t.name for t in texte if t.getRole() == pyatspi.ROLE_LABEL and t.name), "")
        gefunden = BERICHT.match(meldung)
        felder = p.feldtexte()
        self.zaehler["reports"] += 1
        self.notiere(f"  report: {meldung.splitlines()[0] if meldung else '?'}  (fields {felder})")
        if bericht.name != "plenvokat":
            raise Fehlschlag(f"report title {bericht.name!r}")
        if gefunden is None:
            raise Fehlschlag(f"unexpected report text {meldung!r}")
        if gefunden["art"] == "integer" and gefunden["text"] not in felder:
            raise Fehlschlag(f"the report quotes {gefunden['text']!r}, which is in neither field {felder}")
        if gefunden["art"] == "float" and p.tau != " ":
            raise Fehlschlag("a result text did not read back, with no blank as thousands separator")
        if not self.klick:
            raise Fehlschlag("an error report without a click")
        self.bericht_gesehen = True
        knoepfe = []

        def sammeln(o):
            for i in range(o.childCount):
                k = o.getChildAtIndex(i)
                if k.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                    knoepfe.append(k)
                sammeln(k)
        sammeln(bericht)
        ok = next((k for k in knoepfe if k.name.replace("&", "") == "OK"), None)
        if ok is None or not any(k.name == "Abort" for k in knoepfe):
            raise Fehlschlag(f"report buttons {[k.name for k in knoepfe]}")
        weg = self.reaktion.choice(["Escape", "Return", "klick"])
        if weg == "Return" and not ok.getState().contains(pyatspi.STATE_FOCUSED):
            weg = "Escape"       # Return presses whatever button has the focus
        self.notiere(f"  closing the report with {weg}")
        if weg == "klick":
            x, y = p.mitte(ok)
            xdotool("mousemove", x, y, "click", "1")
        else:
            xdotool("key", "--delay", "0", weg)
        # Gone, or replaced by the report of a click that was waiting.
        ende = time.monotonic() + 5
        while (offen := p.bericht()) is not None and offen.path == bericht.path:
            p.lebt_oder_fehler()
            if time.monotonic() > ende:
                raise Fehlschlag("the report did not close")
            time.sleep(0.01)
        p.lebt_oder_fehler()
        if offen is None:
            self.fokus = self.fokus_abwarten()

    def fokus_abwarten(self):
        """The control that has the focus once the window has it again."""
        p = self.programm
        for versuch in range(2):
            ende = time.monotonic() + 1
            while time.monotonic() < ende:
                fokus = p.fokus()
                if fokus is not None:
                    return fokus
                time.sleep(0.01)
            xdotool("windowfocus", "--sync", p.xfenster)
        raise Fehlschlag("no control has the focus")

    def berichte_schliessen(self):
        while True:
            bericht = self.programm.bericht()
            if bericht is None:
                return
            self.bericht_schliessen(bericht)

    def taste_messen(self, taste, ziel):
        """Seconds from the key's delivery until the focus reached ziel; None on a report.

        A slow key while the program kept the CPU busy is a stall and fails at once;
        a slow key while it hardly ran was the machine's doing, and may be tried again."""
        p = self.programm
        vorher = self.fokus
        xdotool("key", "--delay", "0", taste)
        gesendet = time.monotonic()
        rechenzeit = p.rechenzeit()
        runde = 0
        while True:
            if p.fokusfolge[ziel].getState().contains(pyatspi.STATE_FOCUSED):
                self.fokus = ziel
                dauer = time.monotonic() - gesendet
                beschaeftigt = p.rechenzeit() - rechenzeit
                if dauer > ANTWORTZEIT and beschaeftigt > dauer / 2:
                    raise Fehlschlag(f"{taste} took {dauer * 1000:.0f} ms while the program used "
                                     f"{beschaeftigt * 1000:.0f} ms of CPU")
                return dauer
            runde += 1
            if runde % 8 == 0:
                p.lebt_oder_fehler()
                if p.bericht() is not None:
                    return None
            if time.monotonic() - gesendet > HAENGER:
                p.lebt_oder_fehler()
                if p.bericht() is not None:
                    return None
                namen = ["k1", "k2", "the button", "nothing"]
                jetzt = p.fokus()
                raise Fehlschlag(f"{taste} was not handled within {HAENGER * 1000:.0f} ms: the focus should "
                                 f"have gone from {namen[vorher]} to {namen[ziel]}, "
                                 f"it is on {namen[3 if jetzt is None else jetzt]}")

    def antwortet(self):
        """Tab or Shift+Tab must move the focus within ANTWORTZEIT; the focus ends where it was.

        The focus the earlier actions left is known from them: reading it now could
        overtake keys still on their way. A handled probe key also shows that every
        earlier key and click has been handled."""
        for _ in range(3):
            self.berichte_schliessen()
            vorher = self.fokus
            zeiten = []
            jetzt = vorher
            while len(zeiten) < VERSUCHE and (not zeiten or min(zeiten) > ANTWORTZEIT or jetzt != vorher):
                vor = jetzt == vorher
                ziel = (jetzt + 1) % 3 if vor else (jetzt + 2) % 3
                dauer = self.taste_messen("Tab" if vor else "shift+Tab", ziel)
                if dauer is None:
                    break
                zeiten.append(dauer)
                jetzt = ziel
            else:
                self.antwortzeiten.extend(zeiten)
                if min(zeiten) > ANTWORTZEIT:
                    raise Fehlschlag(f"no key handled within {ANTWORTZEIT * 1000:.0f} ms: "
                                     + ", ".join(f"{z * 1000:.0f} ms" for z in zeiten))
                if jetzt != vorher:
                    self.taste_messen("shift+Tab", vorher)
                return
        raise Fehlschlag("reports keep appearing")

    def labels_pruefen(self):
        p = self.programm
        # The labels are read one by one; a calculation may end between two reads.
        stand = p.labeltexte()
        for _ in range(20):
            vorher, stand = stand, p.labeltexte()
            if stand == vorher:
                break
        else:
            raise Fehlschlag(f"the labels never stood still: {stand}")
        wp, wi, wv = stand
        muster = prozenttext(p.dez)
        for name, text in (("Labelp", wp), ("LabelIrrtum", wi)):
            if text and not muster.match(text):
                raise Fehlschlag(f"{name} shows {text!r}")
        if wv not in ("", "vorzeitiger Abbruch"):
            raise Fehlschlag(f"Labelvorzeitig shows {wv!r}")
        if bool(wp) != bool(wi) or (wp and wv):
            raise Fehlschlag(f"labels do not fit together: {(wp, wi, wv)}")
        if wp and self.sollwerte.irrtum(wp, p.dez, p.tau) != wi:
            raise Fehlschlag(f"LabelIrrtum {wi!r} is not the error probability of {wp!r}")
        return (wp, wi, wv)

    def in_ruhe(self, warten):
        """True once no calculation runs: the program uses no CPU for 60 ms."""
        p = self.programm
        ende = time.monotonic() + (RUHEGRENZE if warten else 0.1)
        while True:
            self.berichte_schliessen()
            vorher = p.rechenzeit()
            time.sleep(0.06)
            if p.rechenzeit() - vorher < 0.006:
                return True
            p.lebt_oder_fehler()
            if time.monotonic() > ende:
                if warten:
                    raise Fehlschlag(f"still calculating after {RUHEGRENZE:.0f} s")
                return False

    def ergebnis_pruefen(self):
        """At rest: a shown result is the engine's for the numbers in the fields."""
        p = self.programm
        felder = p.feldtexte()
        labels = self.labels_pruefen()
        if p.beschriftung() != "rechnen":
            raise Fehlschlag(f"at rest the button reads {p.beschriftung()!r}")
        if p.bericht() is not None:
            return
        if not self.klick:
            if labels != self.angezeigt:
                raise Fehlschlag(f"labels changed without a click: {self.angezeigt} -> {labels}")
        elif not self.felder_unsicher:
            # A click leaves the fields normalised, or they hold the text the report quoted.
            normiert = all(re.fullmatch(r"0|-?[1-9][0-9]*", t) and int(t) <= 10_000_000 for t in felder)
            erlaubt = []
            if self.bericht_gesehen:
                erlaubt.append(self.angezeigt)
            if normiert:
                soll = self.sollwerte.ergebnis(int(felder[0]), int(felder[1]), p.dez, p.tau)
                if not self.bericht_gesehen or soll == ("", "", ""):
                    erlaubt.append(soll)
            if not erlaubt:
                raise Fehlschlag(f"after a click the fields show {felder}")
            if labels not in erlaubt:
                raise Fehlschlag(f"for the fields {felder} the labels show {labels}, expected "
                                 + " or ".join(str(e) for e in erlaubt))
            self.zaehler["checked results"] += 1
        self.angezeigt = labels
        self.klick = False
        self.felder_unsicher = False
        self.bericht_gesehen = False

    def pruefen(self, warten=False):
        p = self.programm
        p.lebt_oder_fehler()
        if warten:
            self.in_ruhe(True)
        self.antwortet()
        if self.felder_vorher is not None:
            getippt, vorher = self.felder_vorher
            self.felder_vorher = None
            if p.feldtexte() != vorher:
                raise Fehlschlag(f"{getippt!r} in a field changed the fields: {vorher} -> {p.feldtexte()}")
        labels = self.labels_pruefen()
        if not self.klick and not warten:
            # No click since the last rest: nothing may have changed them.
            if labels != self.angezeigt:
                raise Fehlschlag(f"labels changed without a click: {self.angezeigt} -> {labels}")
        elif (warten or p.beschriftung() == "rechnen") and self.in_ruhe(warten):
            self.ergebnis_pruefen()

    # --- the actions -------------------------------------------------------------
    def aktion(self):
        """The next action from the seeded stream, as a list of words."""
        w = self.wurf
        art = w.choices(
            ["ziffern", "zeichen", "einfuegen", "klick", "stoss", "lang", "taste", "feld", "warten", "ruhe",
             "eingabe"],
            weights=[12, 5, 12, 10, 5, 5, 16, 6, 3, 4, 10])[0]
        if art == "ziffern":
            return [art, "".join(w.choice("0123456789") for _ in range(w.randint(1, 4)))]
        if art == "zeichen":
            return [art, "".join(w.choice("abxyzäöüß+-.,%$&#") for _ in range(w.randint(1, 3)))]
        if art == "einfuegen":
            return [art, w.choice(KORPUS), w.choice(["ersetzen", "einfuegen"])]
        if art == "stoss":
            # Counts typed first for half of them: small ones, or ones whose calculations take
            # tens of milliseconds, so that clicks nest down to the depth bound and wait there.
            zahlen = w.choice([[], [], [w.randint(0, 200), w.randint(0, 200)],
                               [w.randint(300_000, 999_999), w.randint(0, 999_999)]])
            return [art, str(w.randint(2, self.stoss))] + [str(z) for z in zahlen]
        if art == "lang":
            return [art, str(w.randint(1_000_000, 10_000_000)), str(w.randint(0, 10_000_000)),
                    str(w.randint(0, 4)), str(w.randint(0, 150))]
        if art == "taste":
            return [art, w.choices(["Tab", "shift+Tab", "Return", "KP_Enter", "space", "BackSpace", "Delete",
                                    "ctrl+a BackSpace"],
                                   weights=[4, 3, 2, 1, 3, 2, 1, 2])[0]]
        if art == "feld":
            return [art, str(w.randint(0, 1))]
        if art == "eingabe":
            # What a user does most: a new count in one field, then a click.
            return [art, str(w.randint(0, 1)), w.choice(["", w.choice(KORPUS), str(w.randint(0, 3000))])]
        if art == "warten":
            return [art, str(w.randint(0, 300))]
        return [art]

    def tippen(self, text):
        xdotool("type", "--delay", "2", "--", text)

    def knopf_klicken(self, anzahl=1):
        p = self.programm
        x, y = p.mitte(p.knopf)
        xdotool("mousemove", x, y)
        if anzahl == 1:
            xdotool("click", "1")
        else:
            # One click a millisecond, as fast as a mouse reports: all at once would queue
            # up and hold back the key behind them for as long as the window needs for
            # each click in turn.
            anzeige = Anzeige()
            try:
                anzeige.klicken(anzahl, 0.001)
            finally:
                anzeige.ende()
        self.geklickt()

    def ausfuehren(self, aktion):
        """Sends one action and keeps self.fokus and the click bookkeeping up to date."""
        p = self.programm
        art = aktion[0]
        fokus = self.fokus
        if art in ("ziffern", "zeichen", "einfuegen"):
            if art == "zeichen" and not self.klick and fokus in (0, 1):
                self.felder_vorher = (aktion[1], p.feldtexte())
            if art == "einfuegen":
                self.zwischenablage(aktion[1])
                xdotool("key", "--delay", "0", *(["ctrl+a", "ctrl+v"] if aktion[2] == "ersetzen" else ["ctrl+v"]))
            else:
                self.tippen(aktion[1])
            if fokus in (0, 1):
                self.feld_geaendert()
        elif art == "klick":
            self.knopf_klicken()
        elif art == "stoss":
            # Every click of a burst runs a whole calculation: few of them on large counts.
            anzahl = int(aktion[1])
            for nummer, zahl in enumerate(aktion[2:]):
                x, y = p.mitte(p.felder[nummer])
                xdotool("mousemove", x, y, "click", "1", "key", "--delay", "0", "ctrl+a")
                self.tippen(zahl)
                self.feld_geaendert()
            felder = p.feldtexte()
            grenze = (self.stoss if all(re.fullmatch(r"[0-9]{1,4}", t) for t in felder)
                      else 100 if all(re.fullmatch(r"[0-9]{1,6}", t) for t in felder) else 3)
            if anzahl > grenze:
                anzahl = grenze
                self.notiere(f"  {grenze} clicks only: the counts may be large")
            self.knopf_klicken(anzahl)
        elif art == "lang":
            # Large counts: the following actions come during the calculation.
            for nummer, zahl in ((0, aktion[1]), (1, aktion[2])):
                x, y = p.mitte(p.felder[nummer])
                xdotool("mousemove", x, y, "click", "1")
                xdotool("key", "--delay", "0", "ctrl+a")
                self.tippen(zahl)
            self.feld_geaendert()
            self.knopf_klicken()
            for _ in range(int(aktion[3])):
                time.sleep(int(aktion[4]) / 1000)
                self.knopf_klicken()
        elif art == "taste":
            if aktion[1] in ("space", "Return", "KP_Enter") and not self.klick and fokus in (0, 1):
                self.felder_vorher = (aktion[1], p.feldtexte())   # neither types nor clicks
            xdotool("key", "--delay", "0", *aktion[1].split())
            if fokus in (0, 1) and ("BackSpace" in aktion[1] or aktion[1] == "Delete"):
                self.feld_geaendert()
            if aktion[1] == "Tab":
                self.fokus = (fokus + 1) % 3
            elif aktion[1] == "shift+Tab":
                self.fokus = (fokus + 2) % 3
            elif fokus == 2 and aktion[1] in ("space", "Return", "KP_Enter"):
                self.geklickt()
        elif art == "feld":
            x, y = p.mitte(p.felder[int(aktion[1])])
            xdotool("mousemove", x, y, "click", "1")
            self.fokus = int(aktion[1])
        elif art == "eingabe":
            x, y = p.mitte(p.felder[int(aktion[1])])
            xdotool("mousemove", x, y, "click", "1", "key", "--delay", "0", "ctrl+a", "BackSpace")
            if aktion[2]:
                self.zwischenablage(aktion[2])
                xdotool("key", "--delay", "0", "ctrl+v")
            self.feld_geaendert()
            self.knopf_klicken()
        elif art == "warten":
            time.sleep(int(aktion[1]) / 1000)
        if art in ("klick", "stoss", "lang", "eingabe"):
            self.fokus = 2

    # --- the run -----------------------------------------------------------------
    def lauf(self):
        ende = self.start + self.args.zeit
        bis_neustart = 0
        while True:
            nummer = self.zaehler["actions"]
            if self.args.anzahl is not None and nummer >= self.args.anzahl:
                break
            if self.args.anzahl is None and time.monotonic() > ende:
                break
            if bis_neustart == 0:
                gebiet = GEBIETE[self.wurf.randrange(len(GEBIETE))]
                bis_neustart = self.wurf.randint(10, 40)
                namen = " ".join(f"{k}={v}" for k, v in gebiet[0].items())
                if self.programm is not None:
                    if self.wurf.random() < 0.7:
                        self.notiere(f"Escape, restart under {namen}")
                        self.escape_beenden()
                    else:
                        self.notiere(f"close request, restart under {namen}")
                        self.schliessen_beenden()
                    self.zaehler["restarts"] += 1
                else:
                    self.notiere(f"start under {namen}")
                self.starten(gebiet)
                self.pruefen()
            aktion = self.aktion()
            bis_neustart -= 1
            self.zaehler["actions"] += 1
            self.berichte_schliessen()
            fokus = self.fokus
            self.notiere(" ".join(repr(a) if a != a.strip() or not a else a for a in aktion)
                         + f"   (focus {['k1', 'k2', 'button'][fokus]})", nummer + 1)
            self.ausfuehren(aktion)
            self.pruefen(warten=aktion[0] == "ruhe")
        if self.programm is not None:
            self.pruefen(warten=True)
            self.notiere("Escape at the end")
            self.escape_beenden()

    def speicher(self):
        """10,000 quick calculations by clicks on the button; RSS after 100 and after all."""
        self.notiere("memory: start under LC_ALL=C, clicks on the button")
        self.starten(GEBIETE[0])
        p = self.programm
        x, y = p.mitte(p.knopf)
        xdotool("mousemove", x, y)
        self.pruefen()
        gemessen = {}
        erledigt = 0
        maus = Anzeige()
        rechenzeit = p.rechenzeit()
        try:
            for ziel in [100] + list(range(1000, 10_001, 1000)):
                # Paced so that clicks seldom nest: each level of nesting keeps stack
                # pages resident, which would hide what a leak adds.
                maus.klicken(ziel - erledigt, 0.001)
                self.fokus = 2
                erledigt = ziel
                self.geklickt()
                self.pruefen(warten=True)
                gemessen[ziel] = p.rss_kb()
                self.notiere(f"  {ziel} calculations: RSS {gemessen[ziel]} kB")
        finally:
            maus.ende()
        self.notiere(f"  {(p.rechenzeit() - rechenzeit) / 10_000 * 1e6:.0f} µs CPU per click")
        zuwachs = gemessen[10_000] - gemessen[100]
        print("memory: RSS in kB after " + ", ".join(f"{k}: {v}" for k, v in gemessen.items()))
        if self.args.bereinigt:
            print(f"memory: RSS {gemessen[100]} kB after 100, {gemessen[10_000]} kB after 10,000 calculations;"
                  " not compared, a sanitizer build's RSS says nothing about leaks")
        else:
            print(f"memory: RSS {gemessen[100]} kB after 100, {gemessen[10_000]} kB after 10,000 calculations"
                  f" ({zuwachs:+d} kB)")
            if zuwachs > SPEICHERGRENZE_KB:
                raise Fehlschlag(f"RSS grew by {zuwachs} kB from 100 to 10,000 calculations")
        self.escape_beenden()

    def aufraeumen(self):
        if self.programm is not None:
            self.programm.beenden()
            self.programm = None
        if self.xclip is not None:
            self.xclip.kill()
            self.xclip.wait()
            self.xclip = None
        self.sollwerte.ende()

    def programmausgabe(self):
        self.protokoll.flush()
        self.protokoll.seek(0)
        return self.protokoll.read()[-4000:]


class XServer:
    def __init__(self):
        lesen, schreiben = os.pipe()
        self.prozess = subprocess.Popen(
            ["Xvfb", "-displayfd", str(schreiben), "-screen", "0", "1280x800x24", "-noreset",
             "-nolisten", "tcp"], pass_fds=(schreiben,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(schreiben)
        with os.fdopen(lesen) as nummer:
            anzeige = nummer.readline().strip()
        if not anzeige:
            self.prozess.kill()
            self.prozess.wait()
            raise Fehlschlag("Xvfb did not start")
        os.environ["DISPLAY"] = f":{anzeige}"
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=b"Xft.dpi: 96\n", check=True)

    def ende(self):
        self.prozess.terminate()
        try:
            self.prozess.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.prozess.kill()
            self.prozess.wait()


def aussen():
    """Runs the test on a private session bus and reaps what that bus started: the
    accessibility bus and its registry outlive their parents for a moment."""
    libc.prctl(36, 1, 0, 0, 0)   # PR_SET_CHILD_SUBREAPER
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory() as laufzeit:
        env = {k: v for k, v in os.environ.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
        env["XDG_RUNTIME_DIR"] = laufzeit
        innen = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                                  "--innen", *sys.argv[1:]], env=env)
        try:
            code = innen.wait()
        finally:
            if innen.poll() is None:
                innen.terminate()
                innen.wait()
            ende = time.monotonic() + 10
            while True:
                try:
                    pid, _ = os.waitpid(-1, os.WNOHANG)
                except ChildProcessError:
                    break
                if pid == 0:
                    if time.monotonic() > ende:
                        for kind in os.listdir("/proc"):
                            try:
                                with open(f"/proc/{kind}/stat", encoding="ascii") as stat:
                                    if int(stat.read().rsplit(")", 1)[1].split()[1]) == os.getpid():
                                        os.kill(int(kind), signal.SIGKILL)
                            except (OSError, ValueError):
                                pass
                    time.sleep(0.05)
    return code


UEBERSPRUNGEN = 77   # ctest's "skipped"


def main():
    if "--innen" not in sys.argv:
        for werkzeug in ("Xvfb", "xdotool", "xclip", "xrdb", "dbus-run-session"):
            if shutil.which(werkzeug) is None:
                print(f"SKIP: {werkzeug} is not installed")
                return UEBERSPRUNGEN
        return aussen()
    global pyatspi, Atspi, zugang, ANTWORTZEIT, HAENGER
    import zugang
    from zugang import pyatspi
    from gi.repository import Atspi
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programm", required=True)
    parser.add_argument("--sollwerte", required=True)
    parser.add_argument("--zeit", type=float, default=float(os.environ.get("PLENVOKAT_AFFENZEIT", "15")),
                        help="seconds of random actions (PLENVOKAT_AFFENZEIT, default 15)")
    parser.add_argument("--samen", type=int, default=None, help="seed; replays a run")
    parser.add_argument("--anzahl", type=int, default=None, help="exactly this many actions, whatever the time")
    parser.add_argument("--stoss", type=int, default=500,
                        help="most clicks in one burst")
    parser.add_argument("--bereinigt", action="store_true", help="sanitizer build: RSS is not compared")
    parser.add_argument("--antwortzeit", type=float, default=ANTWORTZEIT,
                        help="seconds within which a key must be handled")
    parser.add_argument("--ohne-speicher", action="store_true", help="skip the 10,000 calculations")
    parser.add_argument("--liste", action="store_true", help="print the actions also when all is well")
    parser.add_argument("--innen", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.samen is None:
        args.samen = random.SystemRandom().randrange(2**32)
    ANTWORTZEIT = args.antwortzeit
    HAENGER = max(HAENGER, 3 * ANTWORTZEIT)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    def zu_lang(*_):
        raise Fehlschlag("the whole run took too long")
    signal.signal(signal.SIGALRM, zu_lang)
    signal.alarm(int(args.zeit) + 600)
    Atspi.Accessible.set_cache_mask(pyatspi.Registry.getDesktop(0), Atspi.Cache.NONE)

    print(f"monkey: seed {args.samen}, {args.zeit:.0f} s" if args.anzahl is None
          else f"monkey: seed {args.samen}, {args.anzahl} actions", flush=True)
    xserver = XServer()
    affe = None
    try:
        affe = Affe(args)
        affe.lauf()
        if not args.ohne_speicher:
            affe.speicher()
    except (Fehlschlag, subprocess.SubprocessError, OSError, Exception) as fehler:
        print(f"FAIL: {fehler}")
        bild = os.path.join(tempfile.gettempdir(), f"affe-{args.samen}.xwd")
        if shutil.which("xwd") and subprocess.run(["xwd", "-root", "-silent", "-out", bild]).returncode == 0:
            print(f"screen at the failure: {bild}")
        if affe is not None:
            print("actions:")
            print("\n".join(affe.liste))
            ausgabe = affe.programmausgabe()
            if ausgabe.strip():
                print("program output:\n" + ausgabe)
            nummer = affe.zaehler["actions"]
            print(f"FAIL: seed {args.samen} at action #{nummer}; replay with: {os.path.abspath(sys.argv[0])} --programm "
                  f"{args.programm} --sollwerte {args.sollwerte} --samen {args.samen} --anzahl {nummer} --stoss {args.stoss}"
                  f" --antwortzeit {args.antwortzeit}"
                  + (" --bereinigt" if args.bereinigt else ""))
        return 1
    finally:
        if affe is not None:
            affe.aufraeumen()
        xserver.ende()
    if args.liste:
        print("\n".join(affe.liste))
    z = affe.zaehler
    zeiten = sorted(affe.antwortzeiten)
    print(f"PASS: seed {args.samen}: {z['actions']} actions, {z['restarts']} restarts, "
          f"{z['checked results']} results checked against the engine, {z['reports']} error reports; "
          f"key handled in {zeiten[len(zeiten) // 2] * 1000:.0f} ms median, {zeiten[-1] * 1000:.0f} ms at most")
    return 0


if __name__ == "__main__":
    sys.exit(main())
