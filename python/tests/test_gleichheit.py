# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Every function against plenvokat-rechnen --tabelle --json on the same rows, bit for bit.

import numpy as np
import pytest

import plenvokat
from conftest import bitgleich, spalte

GRENZE = plenvokat.hoechstzaehlwert


def _paare():
    """Some thousand pairs: zeros, small and large counts, the bound, subnormal tails."""
    rng = np.random.default_rng(30)
    teile = [
        [(0, 0), (0, 1), (1, 0), (12, 30), (30, 12), (0, 2000), (2000, 0), (100, 0)],
        [(0, k) for k in range(0, 60)] + [(k, 0) for k in range(0, 60)],
        # 2^-(k+1): from k = 1022 on in the subnormals, down to the smallest
        [(0, k) for k in range(1015, 1080)] + [(k, 0) for k in range(1015, 1080)],
        [(GRENZE, GRENZE), (0, GRENZE), (GRENZE, 0), (GRENZE - 4000, GRENZE), (9_999_999, 9_998_000)],
        list(zip(rng.integers(0, 20, 800), rng.integers(0, 20, 800))),
        list(zip(rng.integers(0, 1000, 1200), rng.integers(0, 1000, 1200))),
        list(zip(rng.integers(0, 100_000, 300), rng.integers(0, 100_000, 300))),
    ]
    paare = np.array([p for teil in teile for p in teil], dtype=np.int64)
    return paare[:, 0], paare[:, 1]


def _zeiten(n):
    """Unequal times, from near 1 to ratios of 1e12, and extremes of the doubles' range."""
    rng = np.random.default_rng(31)
    t1 = 10.0 ** rng.uniform(-3, 3, n)
    t2 = 10.0 ** rng.uniform(-3, 3, n)
    t1[:40] = 1e-298
    t2[20:60] = 1e298
    t1[60:80] = 1e-10  # with k1 = 0 an error probability in the subnormals
    t2[80:100] = 1e12
    return t1, t2


def _csv(spalten):
    namen = list(spalten)
    zeilen = [",".join(namen)]
    zeilen += [",".join(repr(float(x)) if isinstance(x, float) else str(x) for x in werte)
               for werte in zip(*spalten.values())]
    return "\n".join(zeilen) + "\n"


@pytest.fixture(scope="module")
def ohnezeiten(rechnen):
    k1, k2 = _paare()
    return k1, k2, rechnen(_csv({"k1": k1, "k2": k2}), "--intervall", "--test")


@pytest.fixture(scope="module")
def mitzeiten(rechnen):
    k1, k2 = _paare()
    t1, t2 = _zeiten(k1.size)
    csv = _csv({"k1": k1, "k2": k2, "t1": [float(t) for t in t1], "t2": [float(t) for t in t2]})
    return k1, k2, t1, t2, rechnen(csv, "--intervall", "--test")


# JSON has no infinity: the command line writes an unbounded limit as null.
UNBEGRENZT = {"verhaeltnis", "verhaeltnis_unten", "verhaeltnis_oben", "p_exakt", "p_mitte",
              "konfidenz_unten", "konfidenz_oben"}


def _vergleichen(zeilen, werte):
    for name, wert in werte.items():
        if name in ("wahrscheinlichkeitstext", "irrtumstext"):
            assert list(wert) == [z[name] for z in zeilen], name
        elif name == "vorzeitig":
            assert list(np.asarray(wert, dtype=bool)) == [z[name] for z in zeilen]
        else:
            bitgleich(wert, spalte(zeilen, name, np.inf if name in UNBEGRENZT else np.nan))


@pytest.mark.parametrize("zeiten", [False, True], ids=["ohne zeiten", "mit zeiten"])
def test_jede_funktion_wie_die_befehlszeile(zeiten, ohnezeiten, mitzeiten):
    if zeiten:
        k1, k2, t1, t2, zeilen = mitzeiten
    else:
        (k1, k2, zeilen), t1, t2 = ohnezeiten, None, None
    assert len(zeilen) == k1.size
    a = plenvokat.auswerten(k1, k2, t1, t2)
    t, i = plenvokat.texte(k1, k2, t1, t2, trenner=".")
    werte = dict(a._asdict(), wahrscheinlichkeitstext=t, irrtumstext=i)
    werte["wahrscheinlichkeit"] = plenvokat.wahrscheinlichkeit(k1, k2, t1, t2)
    werte["irrtum"] = plenvokat.irrtum(k1, k2, t1, t2)
    _vergleichen(zeilen, werte)
    bitgleich(a.wahrscheinlichkeit, werte["wahrscheinlichkeit"])
    bitgleich(a.irrtum, werte["irrtum"])
    if not zeiten:
        _vergleichen(zeilen, {"reihe": plenvokat.reihe(k1, k2)})
    # the subnormal tails are there
    beide = np.concatenate([werte["wahrscheinlichkeit"], werte["irrtum"]])
    assert np.count_nonzero((beide > 0) & (beide < np.finfo(np.float64).tiny)) >= 5


def test_tabelle_wie_die_befehlszeile(ohnezeiten, mitzeiten):
    import pandas as pd

    k1, k2, zeilen = ohnezeiten
    ergebnis = plenvokat.tabelle(pd.DataFrame({"k1": k1, "k2": k2}), intervall=True, test=True)
    assert list(ergebnis.columns) == list(zeilen[0])
    _vergleichen(zeilen, {name: ergebnis[name].to_numpy() for name in list(zeilen[0])[2:]})
    k1, k2, t1, t2, zeilen = mitzeiten
    ergebnis = plenvokat.tabelle(pd.DataFrame({"k1": k1, "k2": k2, "t1": t1, "t2": t2}), t1="t1", t2="t2",
                                 intervall=True, test=True)
    assert list(ergebnis.columns) == list(zeilen[0])
    _vergleichen(zeilen, {name: ergebnis[name].to_numpy() for name in list(zeilen[0])[4:]})


@pytest.mark.parametrize("optionen,vorgaben", [
    (["--intervall=0.9", "--test", "--konfidenz", "0.99", "--alternative", "two-sided", "--verhaeltnis", "2"],
     dict(intervall=0.9, konfidenz=0.99, alternative="two-sided", verhaeltnis=2.0)),
    (["--intervall=0.5", "--test", "--alternative", "less", "--verhaeltnis", "0.25"],
     dict(intervall=0.5, alternative="less", verhaeltnis=0.25)),
])
def test_auswerten_mit_vorgaben(rechnen, optionen, vorgaben):
    k1, k2 = _paare()
    k1, k2 = k1[::7], k2[::7]
    zeilen = rechnen(_csv({"k1": k1, "k2": k2}), *optionen)
    _vergleichen(zeilen, plenvokat.auswerten(k1, k2, **vorgaben)._asdict())


def test_texte_mit_komma(rechnen):
    k1, k2 = _paare()
    k1, k2 = k1[:400], k2[:400]
    zeilen = rechnen(_csv({"k1": k1, "k2": k2}), sprache="de_DE.UTF-8")
    t, i = plenvokat.texte(k1, k2, trenner=",")
    assert list(t) == [z["wahrscheinlichkeitstext"] for z in zeilen]
    assert list(i) == [z["irrtumstext"] for z in zeilen]
    assert plenvokat.texte(12, 30, trenner=",") == ("99,73 %", "0,27 %")
