#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Serves the built page on the loopback address, with the types the page needs."""

import argparse
import functools
import http.server
import sys
import urllib.parse

TYPEN = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',  # streaming compilation refuses any other type
    '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
}


class Bearbeiter(http.server.SimpleHTTPRequestHandler):
    extensions_map = TYPEN

    def end_headers(self):
        # The service worker keeps the page; the browser's own cache must not keep
        # an old build beside it.
        self.send_header('Cache-Control', 'no-cache')
        # The page's service worker may also serve the page's folder without its final
        # slash (.../plenvokat beside .../plenvokat/), so that it opens offline too.
        pfad = urllib.parse.urlsplit(self.path).path
        if pfad.endswith('/dienst.js'):
            self.send_header('Service-Worker-Allowed', pfad.removesuffix('/dienst.js') or '/')
        super().end_headers()

    def log_message(self, *args):
        if self.server.protokoll:
            super().log_message(*args)


def server(verzeichnis, port=0, protokoll=False, art=Bearbeiter):
    """A server on 127.0.0.1 (port 0: any free one), not yet serving."""
    bearbeiter = functools.partial(art, directory=str(verzeichnis))
    s = http.server.ThreadingHTTPServer(('127.0.0.1', port), bearbeiter)
    s.daemon_threads = True
    s.protokoll = protokoll
    return s


def main():
    teile = argparse.ArgumentParser(description=__doc__)
    teile.add_argument('verzeichnis')
    teile.add_argument('--port', type=int, default=8000)
    o = teile.parse_args()
    s = server(o.verzeichnis, o.port, protokoll=True)
    print(f'Serving {o.verzeichnis} on http://127.0.0.1:{s.server_port}/ (Ctrl+C ends)', flush=True)
    try:
        s.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
