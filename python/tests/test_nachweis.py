# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# nachweis, planen and tabelle(nachweis=True) against plenvokat-rechnen --nachweis and
# --planen, bit for bit.

import json
import math
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

import plenvokat
from conftest import _programm, bitgleich, spalte

FELDER = list(plenvokat.Nachweis._fields)


def _befehl(*argumente):
    """The one JSON object that plenvokat-rechnen --json writes for these arguments."""
    erg = subprocess.run([_programm(), "--json", *argumente], env=dict(os.environ, LC_ALL="C.UTF-8"),
                         capture_output=True, check=False)
    assert erg.returncode == 0 and not erg.stderr, f"status {erg.returncode}: {erg.stderr.decode()}"
    return json.loads(erg.stdout)


def _wie_json(n, objekt):
    """A Nachweis of scalars against the command line's members: null is NaN."""
    assert list(n._fields) == [name for name in objekt if name in FELDER]
    for name in FELDER:
        if name == "erkannt":
            assert n.erkannt is objekt["erkannt"]
        else:
            bitgleich(getattr(n, name), np.nan if objekt[name] is None else float(objekt[name]))


# Each: the module's keywords, the command line's options.
VORGABEN = [
    ({}, []),
    (dict(alpha=0.01, beta=0.1, ueberdeckung=0.9), ["--alpha", "0.01", "--beta", "0.1", "--ueberdeckung", "0.9"]),
    (dict(kalibrierung=11.111, kalibrierung_unsicherheit=0.19909),
     ["--kalibrierung", "11.111", "--kalibrierung-unsicherheit", "0.19909"]),
    # k_(1-beta) u_rel(w) >= 1: no detection limit
    (dict(kalibrierung=2.5, kalibrierung_unsicherheit=0.7), ["--kalibrierung", "2.5", "--kalibrierung-unsicherheit", "0.7"]),
]
VORGABENNAMEN = ["vorgaben", "alpha beta ueberdeckung", "kalibrierung", "keine nachweisgrenze"]


@pytest.mark.parametrize("k1,k2,zeiten", [
    (0, 0, None),
    (12, 30, None),
    (30, 12, None),
    (41782, 2591, (7200.0, 360.0)),  # alpha activity in a liquid, the standard's example
    (0, 5, (1e-3, 60.0)),
    (10_000_000, 9_990_000, None),
])
@pytest.mark.parametrize("vorgaben,optionen", VORGABEN, ids=VORGABENNAMEN)
def test_paar_wie_die_befehlszeile(k1, k2, zeiten, vorgaben, optionen):
    zeitoptionen = [] if zeiten is None else ["--zeiten", repr(zeiten[0]), repr(zeiten[1])]
    objekt = _befehl("--nachweis", *optionen, *zeitoptionen, str(k1), str(k2))
    n = plenvokat.nachweis(k1, k2, *(zeiten or ()), **vorgaben)
    _wie_json(n, objekt)
    if vorgaben.get("kalibrierung_unsicherheit") == 0.7:
        assert np.isnan(n.nachweisgrenze) and objekt["nachweisgrenze"] is None


def test_iso_beispiel():
    # the standard's example rounds both quantiles to 1.645
    stufe = math.erfc(1.645 / math.sqrt(2)) / 2
    n = plenvokat.nachweis(41782, 2591, 7200, 360, alpha=stufe, beta=stufe, kalibrierung=1 / (0.5 * 0.3 * 0.6),
                           kalibrierung_unsicherheit=0.19909)
    figures = [n.nettowert, n.unsicherheit, n.erkennungsgrenze, n.nachweisgrenze]
    np.testing.assert_allclose(figures, [15.4907, 3.4755, 2.3779, 5.4208], rtol=5e-5)
    assert n.erkannt is True


def _tabellenpaare():
    rng = np.random.default_rng(27)
    k1 = np.concatenate([[0, 0, 1, 12, 30, 41782], rng.integers(0, 40, 150), rng.integers(0, 5000, 60)])
    k2 = np.concatenate([[0, 1, 0, 30, 12, 2591], rng.integers(0, 40, 150), rng.integers(0, 5000, 60)])
    t1 = 10.0 ** rng.uniform(-1, 3, k1.size)
    t2 = 10.0 ** rng.uniform(-1, 3, k1.size)
    t1[7], t2[7] = 1e-227, 1e10  # k1/t1^2 overflows: the command line writes null
    return k1, k2, t1, t2


@pytest.mark.parametrize("vorgaben,optionen", VORGABEN, ids=VORGABENNAMEN)
@pytest.mark.parametrize("mitzeiten", [False, True], ids=["ohne zeiten", "mit zeiten"])
def test_tabelle_wie_die_befehlszeile(rechnen, vorgaben, optionen, mitzeiten):
    k1, k2, t1, t2 = _tabellenpaare()
    spalten = {"k1": k1, "k2": k2, "t1": t1, "t2": t2} if mitzeiten else {"k1": k1, "k2": k2}
    csv = "\n".join([",".join(spalten)] + [",".join(map(repr, map(float, z))) if mitzeiten else f"{z[0]},{z[1]}"
                                           for z in zip(*spalten.values())]) + "\n"
    zeilen = rechnen(csv, "--nachweis", *optionen)
    zeiten = (t1, t2) if mitzeiten else ()
    n = plenvokat.nachweis(k1, k2, *zeiten, **vorgaben)
    namen = dict(t1="t1", t2="t2") if mitzeiten else {}
    df = plenvokat.tabelle(pd.DataFrame(spalten), nachweis=True, **namen, **vorgaben)
    assert list(df.columns) == list(zeilen[0])
    for name in FELDER:
        if name == "erkannt":
            erwartet = [z[name] for z in zeilen]
            assert list(n.erkannt) == erwartet
            assert n.erkannt.dtype == bool and df[name].dtype == "boolean" and list(df[name]) == erwartet
        else:
            # JSON has neither inf nor NaN
            endlich = lambda a: np.where(np.isfinite(a), a, np.nan)
            bitgleich(endlich(getattr(n, name)), spalte(zeilen, name))
            bitgleich(endlich(df[name].to_numpy()), spalte(zeilen, name))
    if mitzeiten:
        assert zeilen[7]["unsicherheit"] is None and not np.isfinite(n.unsicherheit[7])
    if vorgaben.get("kalibrierung_unsicherheit") == 0.7:
        assert np.isnan(n.nachweisgrenze).all()


@pytest.mark.parametrize("k2,t2,nullrate", [(30, 10.0, 2.0), (0, 1.0, 0.0), (0, 60.0, 0.5), (5000, 3600.0, 1.25)])
def test_nullrate_wie_die_befehlszeile(k2, t2, nullrate):
    objekt = _befehl("--nachweis", "--nullrate", repr(nullrate), "--zeit2", repr(t2), str(k2))
    _wie_json(plenvokat.nachweis(None, k2, t2=t2, nullrate=nullrate), objekt)
    if t2 == 1.0:
        _wie_json(plenvokat.nachweis(None, k2, nullrate=nullrate), objekt)


def test_gebreitet_nan_und_kerne():
    k1 = np.array([[0], [12], [400]])
    k2 = np.array([0.0, 30.0, np.nan, 900.0])
    ganz = plenvokat.nachweis(k1, k2, 60.0, [60.0, 30.0, 1.0, 10.0])
    assert ganz.nettowert.shape == (3, 4) and ganz.erkannt.shape == (3, 4)
    einzeln = plenvokat.nachweis(12, 900, 60, 10)
    for name in FELDER:
        assert getattr(ganz, name)[1, 3] == getattr(einzeln, name), name
    assert np.isnan(ganz.nettowert[:, 2]).all() and not ganz.erkannt[:, 2].any()
    assert not np.isnan(ganz.nettowert[:, [0, 1, 3]]).any()
    rng = np.random.default_rng(3)
    a = rng.integers(0, 2000, 3000)
    b = rng.integers(0, 2000, 3000)
    eins = plenvokat.nachweis(a, b, kerne=1)
    sieben = plenvokat.nachweis(a, b, kerne=7)
    for name in FELDER:
        bitgleich(getattr(eins, name), getattr(sieben, name))


@pytest.mark.parametrize("raten,optionen,vorgaben", [
    ((10, 13), [], {}),
    ((2, 3), ["--zeit1", "60"], dict(zeit1=60)),
    ((2, 3), ["--zeit1", "60", "--richtwert", "1"], dict(zeit1=60, richtwert=1)),
    ((10, 13), ["--richtwert", "2", "--alpha", "0.01", "--beta", "0.1", "--kalibrierung", "3",
                "--kalibrierung-unsicherheit", "0.1"],
     dict(richtwert=2, alpha=0.01, beta=0.1, kalibrierung=3, kalibrierung_unsicherheit=0.1)),
    ((10, 13), ["--macht", "0.9"], dict(macht=0.9)),
    ((10, 13), ["--planen=exact"], dict(regel="exact")),
    ((10, 13), ["--planen=mid-p", "--zeit1", "40"], dict(regel="mid-p", zeit1=40)),
    ((0.5, 2), ["--richtwert", "1e-4"], dict(richtwert=1e-4)),
    ((2, 3), ["--zeit1", "60", "--richtwert", "0.5"], dict(zeit1=60, richtwert=0.5)),  # below the floor
], ids=["gleiche zeiten", "zeit1", "richtwert", "vorgaben", "macht", "exact", "mid-p", "richtwert unerreicht",
    "richtwert unter dem boden"])
def test_planen_wie_die_befehlszeile(raten, optionen, vorgaben):
    planen = [] if any(o.startswith("--planen=") for o in optionen) else ["--planen"]
    objekt = _befehl(*planen, *optionen, "--raten", *map(str, raten))
    plan = plenvokat.planen(*raten, **vorgaben)
    if vorgaben.get("richtwert", 1) < 1:  # the two cases that no time reaches
        assert np.isnan(plan.zeit_fuer_richtwert)
    for name in plenvokat.Plan._fields:
        wert = getattr(plan, name)
        if name not in objekt:
            assert wert is None, name
        else:
            bitgleich(wert, np.nan if objekt[name] is None else float(objekt[name]))


def test_planen_beispiele():
    plan = plenvokat.planen(10, 13)
    assert (plan.zeit1, plan.zeit2) == (15.8, 15.8) and plan.macht >= 0.8 and plan.fehlalarm <= 0.05
    assert plan.zeit_beides is None and plan.zeit_fuer_richtwert is None
    plan = plenvokat.planen(2, 3, zeit1=60)
    assert (plan.zeit1, plan.zeit2) == (60.0, 19.6) and plan.macht >= 0.8
    assert plan.fehlalarm > 0.05 and plan.zeit_beides > plan.zeit2


@pytest.mark.parametrize("aufruf,meldung", [
    (lambda: plenvokat.nachweis(1, 2, alpha=1.5), "alpha needs a probability above 0 and below 1, such as 0.05, not 1.5"),
    (lambda: plenvokat.nachweis(1, 2, beta=0), "beta needs a probability above 0 and below 1, such as 0.05, not 0"),
    (lambda: plenvokat.nachweis(1, 2, ueberdeckung=np.nan),
     "ueberdeckung needs a level above 0 and below 1, such as 0.95, not nan"),
    (lambda: plenvokat.nachweis(1, 2, kalibrierung=0), "kalibrierung needs a factor above 0, such as 11.11, not 0"),
    (lambda: plenvokat.nachweis(1, 2, kalibrierung=np.inf), "kalibrierung needs a factor above 0, such as 11.11, not inf"),
    (lambda: plenvokat.nachweis(1, 2, kalibrierung_unsicherheit=-0.1),
     "kalibrierung_unsicherheit needs a relative uncertainty of 0 or more, such as 0.2, not -0.1"),
    (lambda: plenvokat.nachweis([1, 2, -3], 2), 'index 2: k1 is a negative count: "-3"'),
    (lambda: plenvokat.nachweis(None, 2, nullrate=-1), "nullrate needs a known background rate of 0 or more, not -1"),
    (lambda: plenvokat.nachweis(None, 2, t2=0, nullrate=1), 't2 must be a positive number: "0"'),
    (lambda: plenvokat.nachweis(3, 2, nullrate=1), "nullrate takes the place of k1 and t1: give them as None"),
    (lambda: plenvokat.tabelle(pd.DataFrame({"k1": [1], "k2": [2]}), nachweis=True, alpha=1),
     "alpha needs a probability above 0 and below 1, such as 0.05, not 1"),
    (lambda: plenvokat.planen(0, 3), "r1 needs a rate above 0, not 0"),
    (lambda: plenvokat.planen(3, np.inf), "r2 needs a rate above 0, not inf"),
    (lambda: plenvokat.planen(5, 3), "the sample's rate r2 must exceed the background's r1, not 3 against 5"),
    (lambda: plenvokat.planen(1, 3, macht=1), "macht needs a power above 0 and below 1, such as 0.8, not 1"),
    (lambda: plenvokat.planen(1, 3, zeit1=-1), "zeit1 needs a time above 0, not -1"),
    (lambda: plenvokat.planen(1, 3, richtwert=0), "richtwert needs a guideline value above 0, not 0"),
    (lambda: plenvokat.planen(1, 3, regel="bayes"), 'regel takes probability (the default), exact or mid-p, not "bayes"'),
    (lambda: plenvokat.planen(1, 1.0001), "planen: the power 0.8 needs more than 10^9 time units"),
    (lambda: plenvokat.planen(2, 3, zeit1=1, macht=0.99), "planen: with zeit1 1 no sample time reaches the power 0.99"),
])
def test_fehler(aufruf, meldung):
    with pytest.raises(ValueError) as fehler:
        aufruf()
    assert str(fehler.value).startswith(meldung)
