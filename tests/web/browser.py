# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Debian's headless chromium through Debian's chromedriver, and the page's server."""

import os
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

WURZEL = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(WURZEL / 'web'))
import dienen  # noqa: E402

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'


def seitenordner():
    return Path(os.environ.get('PLENVOKAT_SEITE', WURZEL / 'build-web' / 'seite'))


class Server:
    """The page on 127.0.0.1 at a free port, served from a thread of this process."""

    def __init__(self, ordner=None, art=dienen.Bearbeiter):
        self.server = dienen.server(ordner or seitenordner(), art=art)
        self.port = self.server.server_port
        self.faden = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.faden.start()

    @property
    def adresse(self):
        return f'http://127.0.0.1:{self.port}/'

    def beenden(self):
        self.server.shutdown()
        self.server.server_close()
        self.faden.join()


class Browser:
    """A headless chromium with a fresh profile, started and ended by its owner."""

    def __init__(self, sprache='de-DE', breite=800, hoehe=900, schrift=None):
        """schrift: the browser's font settings, e.g. {'minimum_font_size': 24}."""
        self.profil = tempfile.mkdtemp(prefix='plenvokat-chromium-')
        o = webdriver.ChromeOptions()
        o.binary_location = CHROMIUM
        for schalter in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                         '--disable-background-networking', '--disable-component-update',
                         '--disable-sync', '--disable-dev-shm-usage', f'--user-data-dir={self.profil}',
                         f'--lang={sprache}', f'--window-size={breite},{hoehe}',
                         '--force-device-scale-factor=1', '--hide-scrollbars'):
            o.add_argument(schalter)
        if os.geteuid() == 0:
            o.add_argument('--no-sandbox')  # chromium refuses its sandbox to root
        einstellungen = {'intl.accept_languages': sprache}
        einstellungen.update({f'webkit.webprefs.{k}': v for k, v in (schrift or {}).items()})
        o.add_experimental_option('prefs', einstellungen)
        o.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.protokolldatei = Path(self.profil).with_suffix('.chromedriver.log')
        self.dienst = Service(CHROMEDRIVER, log_path=str(self.protokolldatei))  # Debian 12's Selenium 4.8
        try:
            self.treiber = webdriver.Chrome(service=self.dienst, options=o)
        except Exception as fehler:
            protokoll = self.protokolldatei.read_text(errors='replace') if self.protokolldatei.exists() else ''
            shutil.rmtree(self.profil, ignore_errors=True)
            raise RuntimeError(f'chromium did not start; chromedriver wrote:\n{protokoll[-4000:]}') from fehler

    def beenden(self):
        try:
            self.treiber.quit()
        finally:
            shutil.rmtree(self.profil, ignore_errors=True)
            self.protokolldatei.unlink(missing_ok=True)

    def rechenzeit(self):
        """CPU seconds (user and system) that chromium's renderers, the page and its
        workers, have taken so far; from /proc, which lists every process's parent."""
        eltern, zeiten = {}, {}
        for stat in Path('/proc').glob('[0-9]*/stat'):
            try:
                felder = stat.read_text().rsplit(')', 1)[1].split()
                befehl = (stat.parent / 'cmdline').read_bytes()
            except OSError:
                continue  # ended meanwhile
            pid = int(stat.parent.name)
            eltern[pid] = int(felder[1])
            if b'--type=renderer' in befehl:
                zeiten[pid] = (int(felder[11]) + int(felder[12])) / os.sysconf('SC_CLK_TCK')

        def unter_dem_treiber(pid):
            while pid > 1:
                pid = eltern.get(pid, 0)
                if pid == self.dienst.process.pid:
                    return True
            return False
        return sum(z for pid, z in zeiten.items() if unter_dem_treiber(pid))

    def meldungen(self):
        """The console's entries since the last call."""
        return self.treiber.get_log('browser')


def warten(bedingung, was, frist=10.0):
    """Waits for bedingung() to be true; the failure says what did not arrive."""
    ende = time.monotonic() + frist
    while True:
        wert = bedingung()
        if wert:
            return wert
        if time.monotonic() > ende:
            raise AssertionError(f'within {frist} s: {was}')
        time.sleep(0.005)
