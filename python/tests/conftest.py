# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line to compare with: PLENVOKAT_RECHNEN (the build's), else the installed one.

import json
import os
import shutil
import subprocess

import numpy as np
import pytest


def _programm():
    programm = os.environ.get("PLENVOKAT_RECHNEN") or shutil.which("plenvokat-rechnen")
    if not programm:
        pytest.fail("plenvokat-rechnen not found: set PLENVOKAT_RECHNEN or install plenvokat-rechnen")
    return programm


@pytest.fixture(scope="session")
def rechnen():
    """rechnen(csv, *options, sprache="C.UTF-8"): the rows of plenvokat-rechnen --tabelle --json."""
    programm = _programm()

    def lauf(csv, *optionen, sprache="C.UTF-8"):
        umgebung = dict(os.environ, LC_ALL=sprache)
        erg = subprocess.run([programm, "--tabelle", "--json", *optionen], input=csv.encode(), env=umgebung,
                             capture_output=True, check=False)
        assert erg.returncode == 0 and not erg.stderr, f"status {erg.returncode}: {erg.stderr.decode()}"
        return [json.loads(zeile) for zeile in erg.stdout.decode().splitlines()]

    return lauf


def spalte(zeilen, name, null=np.nan):
    """One column of the command line's rows as float64; null (JSON's) as given."""
    return np.array([null if z[name] is None else float(z[name]) for z in zeilen], dtype=np.float64)


def bitgleich(a, b):
    """The same bits in every element; NaN against NaN."""
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    assert a.shape == b.shape
    verschieden = np.flatnonzero((a.view(np.int64) != b.view(np.int64)) & ~(np.isnan(a) & np.isnan(b)))
    if verschieden.size:
        i = verschieden[0]
        pytest.fail(f"{verschieden.size} of {a.size} differ, the first at {i}: {a.flat[i]!r} != {b.flat[i]!r}")
