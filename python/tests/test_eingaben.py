# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Shapes, types, missing values, errors and threads of the package's functions.

import locale
import threading
import time

import numpy as np
import pandas as pd
import pytest

import plenvokat
from conftest import bitgleich

ZAHLFUNKTIONEN = [plenvokat.wahrscheinlichkeit, plenvokat.irrtum, plenvokat.reihe,
                  lambda k1, k2, **o: plenvokat.auswerten(k1, k2, **o).p_mitte]


@pytest.mark.parametrize("f", ZAHLFUNKTIONEN, ids=["wahrscheinlichkeit", "irrtum", "reihe", "auswerten"])
def test_gebreitet_wie_einzeln(f):
    k1 = np.array([[0], [3], [17]])
    k2 = [0, 1, 30, 250]
    ganz = f(k1, k2)
    assert ganz.shape == (3, 4) and ganz.dtype == np.float64
    einzeln = [[f(int(a), b) for b in k2] for a in k1[:, 0]]
    assert all(isinstance(x, float) for zeile in einzeln for x in zeile)
    bitgleich(ganz, einzeln)
    bitgleich(f(np.int64(3), np.array(30)), f(3, 30))  # 0-d arrays give floats too


def test_zeiten_gebreitet():
    w = plenvokat.wahrscheinlichkeit([120, 12], 35, 60, [10, 60])
    bitgleich(w, [plenvokat.wahrscheinlichkeit(120, 35, 60, 10), plenvokat.wahrscheinlichkeit(12, 35, 60, 60)])
    t, i = plenvokat.texte(120, 35, 60.0, 10.0, trenner=",")
    assert (t, i) == ("99,78 %", "0,22 %")
    with pytest.raises(ValueError, match="shape mismatch"):
        plenvokat.wahrscheinlichkeit([1, 2], [1, 2, 3])


@pytest.mark.parametrize("typ", [np.int8, np.int32, np.int64, np.uint8, np.uint16, np.uint64, np.float32,
                                 np.float64, "Int64"])
def test_zaehltypen(typ):
    werte = [0, 12, 30, 255 if typ != np.int8 else 100]
    erwartet = plenvokat.wahrscheinlichkeit(np.array(werte), 30)
    bitgleich(plenvokat.wahrscheinlichkeit(pd.array(werte, dtype=typ) if typ == "Int64"
                                           else np.array(werte, dtype=typ), 30), erwartet)
    bitgleich(plenvokat.wahrscheinlichkeit(30, np.array(werte, dtype=np.float64)),
              plenvokat.wahrscheinlichkeit(30, werte))


@pytest.mark.parametrize("aufruf,meldung", [
    (lambda: plenvokat.wahrscheinlichkeit(12.5, 3), 'k1 is not a whole number: "12.5"'),
    (lambda: plenvokat.wahrscheinlichkeit([1.0, 2.0, 2.5], 3), 'index 2: k1 is not a whole number: "2.5"'),
    (lambda: plenvokat.irrtum(3, -1), 'k2 is a negative count: "-1"'),
    (lambda: plenvokat.reihe(3, [5, -1.0]), 'index 1: k2 is a negative count: "-1"'),
    (lambda: plenvokat.texte(12_000_000, 3), 'k1 is a count above 10000000: "12000000"'),
    (lambda: plenvokat.wahrscheinlichkeit(np.uint64(2**64 - 1), 3), 'k1 is a count above 10000000: "18446744073709551616"'),
    (lambda: plenvokat.wahrscheinlichkeit(np.int64(-2**63), 3), 'k1 is a negative count: "-9223372036854775808"'),
    # as the command line shows a field: cut after 40 characters
    (lambda: plenvokat.wahrscheinlichkeit(1e300, 3), 'k1 is a count above 10000000: "1000000000000000052504760255204420248704..."'),
    (lambda: plenvokat.wahrscheinlichkeit(np.inf, 3), 'k1 is not a whole number: "inf"'),
    (lambda: plenvokat.wahrscheinlichkeit(1, 2, 0, 1), 't1 must be a positive number: "0"'),
    (lambda: plenvokat.auswerten(1, 2, 1, -2.5), 't2 must be a positive number: "-2.5"'),
    (lambda: plenvokat.wahrscheinlichkeit(1, 2, 1, np.inf), 't2 must be a positive number: "inf"'),
    (lambda: plenvokat.wahrscheinlichkeit(1, 2, 1), "t1 is given, but t2 is not: give both times or neither"),
    (lambda: plenvokat.auswerten(1, 2, intervall=1), "intervall needs a level above 0 and below 1, such as 0.95, not 1"),
    (lambda: plenvokat.auswerten(1, 2, konfidenz=0), "konfidenz needs a level above 0 and below 1, such as 0.95, not 0"),
    (lambda: plenvokat.auswerten(1, 2, konfidenz=np.nan), "konfidenz needs a level above 0 and below 1, such as 0.95, not nan"),
    (lambda: plenvokat.auswerten(1, 2, alternative="bigger"), 'alternative needs greater, less or two-sided, not "bigger"'),
    (lambda: plenvokat.auswerten(1, 2, verhaeltnis=0), "verhaeltnis needs a ratio above 0, such as 2, not 0"),
    (lambda: plenvokat.auswerten(1, 2, verhaeltnis=np.inf), "verhaeltnis needs a ratio above 0, such as 2, not inf"),
    (lambda: plenvokat.texte(1, 2, trenner=",."), "trenner needs one character"),
    (lambda: plenvokat.wahrscheinlichkeit(1, 2, kerne=0), "kerne needs a number of threads of at least 1, not 0"),
])
def test_fehler_mit_der_meldung_der_befehlszeile(aufruf, meldung):
    with pytest.raises(ValueError) as fehler:
        aufruf()
    assert str(fehler.value).startswith(meldung)


def test_wahrheitswerte_und_texte_sind_keine_zaehlungen():
    with pytest.raises(TypeError):
        plenvokat.wahrscheinlichkeit(np.array([True, False]), 3)
    with pytest.raises(TypeError):
        plenvokat.wahrscheinlichkeit(["12"], 3)


def test_leere_felder():
    for form in [(0,), (0, 3)]:
        leer = np.zeros(form, dtype=np.int64)
        for f in ZAHLFUNKTIONEN:
            assert f(leer, leer).shape == form
        t, i = plenvokat.texte(leer, 3)
        assert t.shape == i.shape == form and t.dtype == object
    ergebnis = plenvokat.tabelle(pd.DataFrame({"k1": pd.Series([], dtype=np.int64), "k2": pd.Series([], dtype=np.int64)}))
    assert len(ergebnis) == 0 and "reihe" in ergebnis.columns


def test_nan_nur_in_seiner_zeile():
    k1 = np.array([12.0, np.nan, 0.0, 5.0, 7.0])
    k2 = np.array([30.0, 3.0, 10.0, np.nan, 8.0])
    t1 = np.array([1.0, 1.0, 1.0, 1.0, np.nan])
    heil = [0, 2]
    w = plenvokat.wahrscheinlichkeit(k1, k2, t1, 1.0)
    assert np.isnan(w[[1, 3, 4]]).all()
    bitgleich(w[heil], plenvokat.wahrscheinlichkeit(k1[heil], k2[heil], 1.0, 1.0))
    a = plenvokat.auswerten(k1, k2)
    assert all(np.isnan(feld[[1, 3]]).all() for feld in a)
    bitgleich(a.verhaeltnis[[0, 2, 4]], plenvokat.auswerten(k1[[0, 2, 4]], k2[[0, 2, 4]]).verhaeltnis)
    t, i = plenvokat.texte(k1, k2, trenner=".")
    assert list(t) == ["99.73 %", None, "99.951 %", None, plenvokat.texte(7, 8, trenner=".")[0]]
    # a fault elsewhere still raises, NaN or not
    with pytest.raises(ValueError, match="index 2: k1 is a negative count"):
        plenvokat.wahrscheinlichkeit([np.nan, 1, -1], 3)


def test_trenner_aus_lc_numeric():
    alt = locale.setlocale(locale.LC_NUMERIC)
    try:
        assert plenvokat.texte(0, 10) == ("99.951 %", "0.049 %")
        locale.setlocale(locale.LC_NUMERIC, "de_DE.UTF-8")
        assert plenvokat.texte(0, 10) == ("99,951 %", "0,049 %")
        assert plenvokat.texte(0, 10, trenner=".") == ("99.951 %", "0.049 %")
    finally:
        locale.setlocale(locale.LC_NUMERIC, alt)


def test_kerne_aendern_kein_bit():
    rng = np.random.default_rng(5)
    k1 = rng.integers(0, 3000, 20_000)
    k2 = rng.integers(0, 3000, 20_000)
    k2[::997] = 300_000  # rows that take long, so that blocks end out of order
    for f in [plenvokat.wahrscheinlichkeit, plenvokat.reihe]:
        bitgleich(f(k1, k2, kerne=1), f(k1, k2, kerne=7))
    eins = plenvokat.texte(k1, k2, kerne=1)
    sieben = plenvokat.texte(k1, k2, kerne=7)
    assert all((a == b).all() for a, b in zip(eins, sieben))


@pytest.mark.parametrize("f,zeilen", [
    (plenvokat.reihe, 2000),
    (plenvokat.texte, 2000),
    (plenvokat.wahrscheinlichkeit, 40_000),
    (plenvokat.auswerten, 10_000),
    (plenvokat.nachweis, 200),
], ids=["reihe", "texte", "wahrscheinlichkeit", "auswerten", "nachweis"])
def test_gil_frei_waehrend_der_rechnung(f, zeilen):
    # One thread computes a long array on one core (1-3 s here); this one must keep running meanwhile.
    k = np.full(zeilen, 40_000)
    dauer = []

    def rechnen():
        anfang = time.monotonic()
        f(k, k, kerne=1)
        dauer.append(time.monotonic() - anfang)

    faden = threading.Thread(target=rechnen)
    zeiten = [time.monotonic()]  # from the start on: a thread that never ran until the end has one gap
    faden.start()
    while faden.is_alive():
        zeiten.append(time.monotonic())
    faden.join()
    zeiten.append(time.monotonic())
    assert dauer[0] > 0.1, f"the computation took only {dauer[0]:.3f} s; make it longer"
    luecke = max(np.diff(zeiten))
    assert luecke < dauer[0] / 2, f"this thread stood still for {luecke:.3f} s of {dauer[0]:.3f} s"


def test_tabelle_mit_durchgereichten_spalten(rechnen):
    df = pd.DataFrame({
        "kennung": ["A7", "B 2", "C,3", 'D"4'],
        "Hintergrund": [12, 0, 120, 7],
        "ort": ["Halle", "Kiel", "Ulm", "Jena"],
        "Probe": [30, 10, 35, 7],
        "minuten": [1.0, 1.0, 60.0, 1.0],
        "dauer": [1.0, 1.0, 10.0, 1.0],
    }, index=[10, 20, 30, 40])
    alt = df.copy()
    ergebnis = plenvokat.tabelle(df, k1="Hintergrund", k2="Probe", t1="minuten", t2="dauer")
    pd.testing.assert_frame_equal(df, alt)
    pd.testing.assert_frame_equal(ergebnis[list(df.columns)], df)
    zeilen = rechnen(df.to_csv(index=False), "--k1", "Hintergrund", "--k2", "Probe", "--t1", "minuten",
                     "--t2", "dauer")
    berechnet = list(zeilen[0])[len(df.columns):]
    assert list(ergebnis.columns) == list(df.columns) + berechnet
    for name in berechnet:
        erwartet = [z[name] for z in zeilen]
        if name in ("wahrscheinlichkeitstext", "irrtumstext", "vorzeitig"):
            assert list(ergebnis[name]) == erwartet, name
        else:
            bitgleich(ergebnis[name], [np.nan if x is None else x for x in erwartet])
    assert ergebnis.loc[30, "wahrscheinlichkeitstext"] == "99.78 %"


def test_fehlende_werte_in_pandas_spalten():
    k1 = pd.Series(pd.array([12, None, 0], dtype="Int64"))
    w = plenvokat.wahrscheinlichkeit(k1, pd.Series([30.0, 3.0, np.nan], dtype="Float64"))
    assert np.isnan(w[1:]).all()
    bitgleich(w[0], plenvokat.wahrscheinlichkeit(12, 30))
    bitgleich(plenvokat.reihe(k1.fillna(5), 30, kerne=np.int64(2)), plenvokat.reihe([12, 5, 0], 30))


def test_tabelle_mit_fehlenden_werten():
    df = pd.DataFrame({"k1": pd.array([12, None, 0], dtype="Int64"), "k2": [30, 3, 10]})
    ergebnis = plenvokat.tabelle(df, trenner=",")
    assert list(ergebnis["wahrscheinlichkeitstext"]) == ["99,73 %", None, "99,951 %"]
    assert ergebnis["vorzeitig"].isna().tolist() == [False, True, False]
    assert np.isnan(ergebnis.loc[1, "irrtum"])
    bitgleich(ergebnis["reihe"][[0, 2]], plenvokat.reihe([12, 0], [30, 10]))


@pytest.mark.parametrize("df,optionen,meldung", [
    (pd.DataFrame({"k1": [1], "zwei": [2]}), {}, "no column 'k2'"),
    (pd.DataFrame({"k1": [1], "k2": [2], "irrtum": [0.5]}), {}, "the result would have two columns named 'irrtum'"),
    (pd.DataFrame({"k1": [1], "k2": [2], "t1": [1.0]}), {"t1": "t1"}, "t1 is given, but t2 is not"),
    (pd.DataFrame({"k1": [1, 2], "k2": [2, 2.5]}), {}, 'index 1: k2 is not a whole number: "2.5"'),
])
def test_tabelle_fehler(df, optionen, meldung):
    with pytest.raises(ValueError, match=meldung):
        plenvokat.tabelle(df, **optionen)


def test_beispiele_der_hilfe():
    import doctest

    fehler, versuche = doctest.testmod(plenvokat, optionflags=doctest.ELLIPSIS)
    assert versuche >= 5 and fehler == 0


def test_texte_aus_zwei_faeden_mit_zwei_trennern():
    # The separators are the engine's, one for the process: each call keeps its own.
    rng = np.random.default_rng(8)
    k1 = rng.integers(0, 50, 20_000)
    k2 = rng.integers(0, 50, 20_000)
    erwartet = {t: plenvokat.texte(k1, k2, trenner=t) for t in ".,"}
    falsch = []

    def rechnen(trenner):
        for _ in range(5):
            gefunden = plenvokat.texte(k1, k2, trenner=trenner, kerne=3)
            falsch.extend(trenner for a, b in zip(gefunden, erwartet[trenner]) if not (a == b).all())

    faeden = [threading.Thread(target=rechnen, args=(t,)) for t in ".,"]
    for f in faeden:
        f.start()
    for f in faeden:
        f.join()
    assert not falsch
    assert any("," in t for t in erwartet[","][0])


def test_typangaben_wie_die_funktionen():
    # Editors show the stub's parameters: they must be the functions' own, in order and kind.
    import ast
    import inspect
    from pathlib import Path

    baum = ast.parse((Path(plenvokat.__file__).parent / "__init__.pyi").read_text())
    gesehen = set()
    for knoten in baum.body:
        if isinstance(knoten, ast.FunctionDef):
            a = knoten.args
            stub = [(p.arg, "POSITIONAL_OR_KEYWORD") for p in a.args] + [(p.arg, "KEYWORD_ONLY") for p in a.kwonlyargs]
            echt = [(p.name, p.kind.name) for p in inspect.signature(getattr(plenvokat, knoten.name)).parameters.values()]
            assert stub == echt, knoten.name
            gesehen.add(knoten.name)
    assert gesehen == {n for n in plenvokat.__all__ if inspect.isfunction(getattr(plenvokat, n))}
    assert list(plenvokat.Auswertung._fields) == [
        k.target.id for k in next(k for k in baum.body if isinstance(k, ast.ClassDef)).body]
