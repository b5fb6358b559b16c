#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What the key tests need of X beyond xdotool:
#   schliessen WINDOW  sends the close request a window manager would send (WM_DELETE_WINDOW)
#   escape PID         presses Escape and prints the milliseconds until process PID has ended
import os
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event

anzeige = display.Display()
befehl, ziel = sys.argv[1], int(sys.argv[2])
if befehl == "schliessen":
    fenster = anzeige.create_resource_object("window", ziel)
    nachricht = event.ClientMessage(window=fenster, client_type=anzeige.intern_atom("WM_PROTOCOLS"),
                                    data=(32, [anzeige.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    fenster.send_event(nachricht, event_mask=X.NoEventMask)
    anzeige.flush()
elif befehl == "escape":
    taste = anzeige.keysym_to_keycode(XK.string_to_keysym("Escape"))
    xtest.fake_input(anzeige, X.KeyPress, taste)
    anzeige.flush()
    anfang = time.monotonic()
    while os.path.exists(f"/proc/{ziel}") and not open(f"/proc/{ziel}/stat").read().split()[2] == "Z":
        if time.monotonic() - anfang > 30:
            break
        time.sleep(0.001)
    print(round((time.monotonic() - anfang) * 1000))
    xtest.fake_input(anzeige, X.KeyRelease, taste)
    anzeige.flush()
else:
    sys.exit(f"unknown command {befehl}")
