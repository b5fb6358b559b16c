# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests need of the accessibility bus: switching it on as a screen
reader does, waiting for a condition, finding the program's application."""
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402


def einschalten():
    """Starts the accessibility bus and marks a screen reader as running. Qt reads
    this once, when it first sees the bus: it must hold before the program starts."""
    status = Gio.DBusProxy.new_for_bus_sync(Gio.BusType.SESSION, Gio.DBusProxyFlags.NONE, None, "org.a11y.Bus",
                                            "/org/a11y/bus", "org.freedesktop.DBus.Properties", None)
    for eigenschaft in ("IsEnabled", "ScreenReaderEnabled"):
        status.call_sync("Set", GLib.Variant("(ssv)", ("org.a11y.Status", eigenschaft, GLib.Variant("b", True))),
                         Gio.DBusCallFlags.NONE, -1, None)
    pyatspi.setCacheLevel(None)


def warten(bedingung, sekunden=60.0):
    """The condition's value once it is true, or its last value after the deadline,
    which is long enough for a loaded 2-core machine under the sanitizers."""
    ende = time.monotonic() + sekunden
    while True:
        wert = bedingung()
        if wert or time.monotonic() > ende:
            return wert
        time.sleep(0.05)


def anwendung(pid):
    """The program's application on the bus, once it shows its window."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except Exception:  # an application that left the bus meanwhile
            pass
    return None


if __name__ == "__main__":
    einschalten()
