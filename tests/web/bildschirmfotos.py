#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Screenshots of the page after a calculation of (12, 30) with its limits and a plan
for the rates 10 and 13 in the section "Nachweis und Messzeit", from headless chromium at
100 % zoom: at the width of a desktop (1280 px), at 360 px as a phone shows it, and at
360 px in the dark scheme.

    tests/web/bildschirmfotos.py [FOLDER]    (default: build-web/)
"""

import base64
import sys
from pathlib import Path

import browser
from seite_test import Seite


def foto(seite, datei, breite, mobil, dunkel=False):
    d = seite.d
    seite.schema(dunkel)
    d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                      {'width': breite, 'height': 600, 'deviceScaleFactor': 1, 'mobile': mobil})
    seite.laden()
    seite.rechnen('12', '30')
    seite.nachweis()
    seite.planen({'PlanR1': '10', 'PlanR2': '13'})
    d.execute_script('document.activeElement.blur()')
    hoehe = d.execute_script('return document.documentElement.scrollHeight')
    d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                      {'width': breite, 'height': hoehe, 'deviceScaleFactor': 1, 'mobile': mobil})
    bild = d.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})
    Path(datei).write_bytes(base64.b64decode(bild['data']))
    print(f'{datei}: {breite} x {hoehe}')


def main():
    ordner = Path(sys.argv[1] if len(sys.argv) > 1 else browser.WURZEL / 'build-web')
    server = browser.Server()
    seite = Seite(server)
    try:
        foto(seite, ordner / 'web-breit.png', 1280, False)
        foto(seite, ordner / 'web-360.png', 360, True)
        foto(seite, ordner / 'web-dunkel.png', 360, True, dunkel=True)
    finally:
        seite.beenden()
        server.beenden()
    return 0


if __name__ == '__main__':
    sys.exit(main())
