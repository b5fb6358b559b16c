# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Enters two counts and presses "rechnen" through AT-SPI, as assistive technology
can, where no keyboard is at hand (a headless compositor). Prints the two result
texts. Arguments: the program's process id, k1, k2."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402


def warten(bedingung, sekunden=15.0):
    ende = time.monotonic() + sekunden
    while True:
        wert = bedingung()
        if wert or time.monotonic() > ende:
            return wert
        time.sleep(0.05)


def anwendung(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid and app.childCount > 0:
            return app
    return None


def kind(fenster, rolle, name):
    return next(k for k in fenster if k.getRole() == rolle and k.name == name)


pid, k1, k2 = int(sys.argv[1]), sys.argv[2], sys.argv[3]
status = Gio.DBusProxy.new_for_bus_sync(Gio.BusType.SESSION, Gio.DBusProxyFlags.NONE, None, "org.a11y.Bus",
                                        "/org/a11y/bus", "org.freedesktop.DBus.Properties", None)
status.call_sync("Set", GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                 Gio.DBusCallFlags.NONE, -1, None)
pyatspi.setCacheLevel(None)
app = warten(lambda: anwendung(pid))
if app is None:
    sys.exit("the program does not appear on the accessibility bus")
fenster = app[0]
kind(fenster, pyatspi.ROLE_TEXT, "k1").queryEditableText().setTextContents(k1)
kind(fenster, pyatspi.ROLE_TEXT, "k2").queryEditableText().setTextContents(k2)
knopf = kind(fenster, pyatspi.ROLE_PUSH_BUTTON, "rechnen")
aktionen = knopf.queryAction()
aktionen.doAction(next(i for i in range(aktionen.nActions) if aktionen.getName(i) == "Press"))
ergebnisse = [kind(fenster, pyatspi.ROLE_LABEL, n).queryText()
              for n in ("Berechnete Wahrscheinlichkeit", "Irrtumswahrscheinlichkeit")]
if not warten(lambda: ergebnisse[1].getText(0, -1)):
    sys.exit("no result")
for text in ergebnisse:
    print(text.getText(0, -1))
