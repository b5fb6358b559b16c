# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plenvokat for Python: how probable it is that the second of two Poisson sources is
the stronger, from two counts k1 and k2 (background included) and, when given, their
measurement times t1 and t2.

The numbers are those of ``plenvokat-rechnen``, bit for bit, from the same C++ code.
Every function takes scalars or numpy arrays, broadcast against each other, and gives
a float (or a tuple of them) for scalars and arrays of the broadcast shape otherwise.
Counts are whole numbers from 0 to 10000000: integer arrays, or floats that are whole;
times are finite numbers above 0, in any one unit. A NaN in a row gives NaN (texts:
None) in that row alone; any other bad value raises ValueError with the command line's
message. The computations release the GIL and run long arrays on all cores
(``kerne=`` chooses how many threads).
"""

from __future__ import annotations

import collections
import locale
import operator
import os

import numpy as np

from . import _kern

__all__ = [
    "Auswertung",
    "Nachweis",
    "Plan",
    "auswerten",
    "hoechstzaehlwert",
    "irrtum",
    "nachweis",
    "planen",
    "reihe",
    "tabelle",
    "texte",
    "wahrscheinlichkeit",
]

hoechstzaehlwert: int = _kern.hoechstzaehlwert

Auswertung = collections.namedtuple(
    "Auswertung",
    [
        "wahrscheinlichkeit",
        "irrtum",
        "verhaeltnis",
        "verhaeltnis_unten",
        "verhaeltnis_oben",
        "p_exakt",
        "p_mitte",
        "konfidenz_unten",
        "konfidenz_oben",
    ],
)
Auswertung.__doc__ = """What auswerten gives, each a float or an array:

wahrscheinlichkeit: P(lambda2/t2 > lambda1/t1) with flat priors, I_x(k1+1, k2+1).
irrtum: 1 - wahrscheinlichkeit, computed as its own tail.
verhaeltnis: the posterior median of the rate ratio rho = (lambda2/t2)/(lambda1/t1).
verhaeltnis_unten, verhaeltnis_oben: its equal-tailed credible interval (intervall).
p_exakt, p_mitte: the exact conditional test's p-value and mid-p, as R's
    poisson.test(c(k2, k1), c(t2, t1), r = verhaeltnis).
konfidenz_unten, konfidenz_oben: its conditional (Clopper-Pearson) confidence
    interval of rho (konfidenz); inf where unbounded."""


Nachweis = collections.namedtuple(
    "Nachweis",
    [
        "nettowert",
        "unsicherheit",
        "erkennungsgrenze",
        "nachweisgrenze",
        "schaetzwert",
        "schaetzwert_unsicherheit",
        "ueberdeckung_unten",
        "ueberdeckung_oben",
        "erkannt",
        "erkennungsgrenze_exakt",
        "erkennungszahl_exakt",
        "erkennungsgrenze_test",
        "erkennungszahl_test",
        "nachweisgrenze_exakt",
    ],
)
Nachweis.__doc__ = """What nachweis gives, each a float (erkannt: bool) or an array; the
members of plenvokat-rechnen --nachweis --json, NaN where it writes null for want of a
value (inf where a value overflows, as for times below 1e-150; JSON has null). Quantities
are the calibration factor w times a rate (w = 1: counts per time unit).

nettowert, unsicherheit: y = w (k2/t2 - k1/t1) and its standard uncertainty u(y).
erkennungsgrenze: the decision threshold y* of DIN ISO 11929.
nachweisgrenze: the detection limit y#; NaN where none exists (k_(1-beta) u_rel(w) >= 1).
schaetzwert, schaetzwert_unsicherheit: the best estimate, at least 0, and its uncertainty.
ueberdeckung_unten, ueberdeckung_oben: the probabilistically symmetric coverage interval.
erkannt: y > y*, a contribution of the sample is recognised (False in a row with a NaN).
erkennungsgrenze_exakt, erkennungszahl_exakt: the smallest gross count k2 with
    P(lambda2/t2 > lambda1/t1) > 1 - alpha, and the net value it stands for.
erkennungsgrenze_test, erkennungszahl_test: the same for the exact one-sided test, p < alpha.
nachweisgrenze_exakt: the smallest true net value recognised by the first rule with
    probability 1 - beta, summed over both Poisson counts; NaN where the search finds none.
The exact limits ignore kalibrierung_unsicherheit."""

Plan = collections.namedtuple(
    "Plan", ["zeit1", "zeit2", "macht", "fehlalarm", "zeit_beides", "zeit_fuer_richtwert"])
Plan.__doc__ = """What planen gives: the members of plenvokat-rechnen --planen --json.

zeit1, zeit2: the counting times, equal unless zeit1 was given; zeit2 to 3 significant
    digits, rounded up, from which on the exact power stays at or above macht.
macht: the exact power at these times.
fehlalarm: the rule's probability of recognising a sample as strong as the background.
zeit_beides: where fehlalarm exceeds alpha, the time from which on both the power and
    fehlalarm <= alpha hold (NaN: none); otherwise None.
zeit_fuer_richtwert: with richtwert, the counting time at which the ISO detection limit
    falls to it (NaN: none up to 10^9); otherwise None."""


def _kernzahl(kerne: int | None) -> int:
    if kerne is None:
        return max(1, len(os.sched_getaffinity(0)))
    try:
        zahl = operator.index(kerne)
    except TypeError:
        zahl = 0
    if isinstance(kerne, bool) or zahl < 1:
        raise ValueError(f"kerne needs a number of threads of at least 1, not {kerne!r}")
    return zahl


def _alsnumpy(x):
    """x as a numpy array; pandas' nullable columns with NaN for their missing values."""
    art = getattr(x, "dtype", None)
    if art is not None and not isinstance(art, np.dtype) and hasattr(x, "to_numpy"):
        if getattr(art, "kind", "") in "iu" and not x.isna().any():
            return x.to_numpy(dtype=np.int64)
        return x.to_numpy(dtype=np.float64, na_value=np.nan)
    return np.asarray(x)


def _flach(name: str, a: np.ndarray) -> np.ndarray:
    """The values as a flat contiguous int64 or float64 array."""
    art = a.dtype.kind
    if art == "b":
        raise TypeError(f"{name} must be counts or times, not booleans")
    if art == "i":
        return np.ascontiguousarray(a, dtype=np.int64).reshape(-1)
    if art == "u":
        if a.size and a.max() > np.iinfo(np.int64).max:
            return np.ascontiguousarray(a, dtype=np.float64).reshape(-1)
        return np.ascontiguousarray(a, dtype=np.int64).reshape(-1)
    if art in "fO":
        try:
            return np.ascontiguousarray(a, dtype=np.float64).reshape(-1)
        except (TypeError, ValueError) as fehler:
            raise TypeError(f"{name} must be numbers: {fehler}") from None
    raise TypeError(f"{name} must be numbers, not {a.dtype}")


def _eingaben(k1, k2, t1, t2):
    """The broadcast shape and the flat arrays of the inputs (times None when not given)."""
    if (t1 is None) != (t2 is None):
        gegeben, fehlt = ("t1", "t2") if t2 is None else ("t2", "t1")
        raise ValueError(f"{gegeben} is given, but {fehlt} is not: give both times or neither")
    namen = ["k1", "k2"] + ([] if t1 is None else ["t1", "t2"])
    werte = [_alsnumpy(x) for x in ([k1, k2] if t1 is None else [k1, k2, t1, t2])]
    gebreitet = np.broadcast_arrays(*werte)
    form = gebreitet[0].shape
    flach = [_flach(name, a) for name, a in zip(namen, gebreitet)]
    if t1 is None:
        flach += [None, None]
    return form, flach


def _form(a: np.ndarray, form: tuple):
    """A result in the inputs' shape: a float for scalars."""
    return float(a[0]) if form == () else a.reshape(form)


def _textform(liste: list, form: tuple):
    if form == ():
        return liste[0]
    a = np.empty(len(liste), dtype=object)
    a[:] = liste
    return a.reshape(form)


def _wahrscheinlichkeiten(k1, k2, t1, t2, kerne):
    form, (a1, a2, z1, z2) = _eingaben(k1, k2, t1, t2)
    p = np.empty(a1.size)
    q = np.empty(a1.size)
    _kern.wahrscheinlichkeiten(a1, a2, z1, z2, p, q, _kernzahl(kerne))
    return form, p, q


def wahrscheinlichkeit(k1, k2, t1=None, t2=None, *, kerne=None):
    """P(lambda2/t2 > lambda1/t1) with flat priors: I_x(k1+1, k2+1), x = t1/(t1+t2).

    How sure one may be, after these counts, that the second source is the stronger;
    never above 1. Without times both are 1. The column wahrscheinlichkeit of
    plenvokat-rechnen --tabelle, bit for bit.

    >>> wahrscheinlichkeit(12, 30)
    0.9972992136727044
    """
    form, p, _ = _wahrscheinlichkeiten(k1, k2, t1, t2, kerne)
    return _form(p, form)


def irrtum(k1, k2, t1=None, t2=None, *, kerne=None):
    """1 - wahrscheinlichkeit(k1, k2, t1, t2), computed as its own tail.

    The probability that the first source is at least as strong; it keeps its digits
    where wahrscheinlichkeit is near 1: irrtum(0, 60) is 4.3e-19, not 0.

    >>> irrtum(12, 30)
    0.0027007863272956456
    """
    form, _, q = _wahrscheinlichkeiten(k1, k2, t1, t2, kerne)
    return _form(q, form)


def reihe(k1, k2, *, kerne=None):
    """The window's series for equal times, summed as the window sums it, bit for bit.

    The window's texts come from it. Its rounding grows with the counts (up to 2e-12
    for counts of 10^7) and may take it above 1: reihe(0, 2000) is 1.0000000000000075.
    Compute with wahrscheinlichkeit. NaN where the series stops at its bound.

    >>> reihe(12, 30)
    0.9972992136727042
    """
    form, (a1, a2, _, _) = _eingaben(k1, k2, None, None)
    r = np.empty(a1.size)
    _kern.reihe(a1, a2, r, _kernzahl(kerne))
    return _form(r, form)


def _trenner(trenner: str | None) -> tuple[str, str]:
    """The decimal and thousands separator settings that the window's rule maps to characters."""
    if trenner is None:
        einstellungen = locale.localeconv()
        return str(einstellungen["decimal_point"]), str(einstellungen["thousands_sep"])
    if not isinstance(trenner, str) or len(trenner) != 1:
        raise ValueError(f"trenner needs one character, such as ',' or '.', not {trenner!r}")
    return trenner, "." if trenner == "," else ","


def _stufe(name: str, wert) -> float:
    if isinstance(wert, bool) or not isinstance(wert, (int, float, np.floating, np.integer)):
        raise ValueError(f"{name} needs a level above 0 and below 1, such as 0.95, not {wert!r}")
    return float(wert)


def _spalten(k1, k2, t1, t2, trenner, intervall, test, konfidenz, alternative, verhaeltnis, kerne,
             nachweis=False, grenzvorgaben=(0.05, 0.05, 0.95, 1.0, 0.0)):
    """The table's computed columns: (form, [(name, values)]), texts as lists."""
    dezimal, tausender = _trenner(trenner)
    mitintervall = intervall is not None and intervall is not False
    glaubwuerdigkeit = 0.95 if intervall is None or isinstance(intervall, bool) else _stufe("intervall", intervall)
    form, (a1, a2, z1, z2) = _eingaben(k1, k2, t1, t2)
    namen = _kern.spaltennamen(mitintervall, bool(test), bool(nachweis))
    zahlen = [np.empty(a1.size) for _, text in namen if not text]
    texte = _kern.spalten(a1, a2, z1, z2, dezimal, tausender, mitintervall, glaubwuerdigkeit, bool(test),
                          _stufe("konfidenz", konfidenz), str(alternative), float(verhaeltnis), bool(nachweis),
                          list(grenzvorgaben), zahlen, _kernzahl(kerne))
    zahlen.reverse()
    texte.reverse()
    return form, [(name, texte.pop() if text else zahlen.pop()) for name, text in namen]


def texte(k1, k2, t1=None, t2=None, *, trenner=None, kerne=None):
    """The window's two texts: the probability and the error probability in percent.

    As plenvokat-rechnen writes them, without the window's alignment blanks: from the
    series for equal times, from wahrscheinlichkeit with times; both empty where the
    series stops at its bound. trenner is the decimal separator; without it, the one
    of the current LC_NUMERIC (locale.setlocale), by the window's rule. For scalars a
    tuple of two str, otherwise of two object arrays (None in a row with a NaN).

    >>> texte(12, 30, trenner=",")
    ('99,73 %', '0,27 %')
    """
    form, spalten = _spalten(k1, k2, t1, t2, trenner, None, False, 0.95, "greater", 1.0, kerne)
    werte = dict(spalten)
    return (_textform(werte["wahrscheinlichkeitstext"], form), _textform(werte["irrtumstext"], form))


def auswerten(k1, k2, t1=None, t2=None, *, intervall=0.95, konfidenz=0.95, alternative="greater",
              verhaeltnis=1.0, kerne=None):
    """Every number for the pairs: an Auswertung of floats, or of arrays.

    The probability and its complement; the rate ratio rho = (lambda2/t2)/(lambda1/t1)
    under the same flat priors, its posterior median and equal-tailed credible
    interval of level intervall; and the exact conditional test of rho against
    verhaeltnis (alternative 'greater', 'less' or 'two-sided') as R's
    poisson.test(c(k2, k1), c(t2, t1), r = verhaeltnis) computes it, with its
    confidence interval of level konfidenz (inf where unbounded). The columns of
    plenvokat-rechnen --tabelle --intervall=LEVEL --test.

    >>> auswerten(12, 30).p_exakt
    0.003957948667448363
    """
    glaubwuerdigkeit = _stufe("intervall", intervall)
    stufe = _stufe("konfidenz", konfidenz)
    if not isinstance(alternative, str):
        raise ValueError(f"alternative needs greater, less or two-sided, not {alternative!r}")
    form, (a1, a2, z1, z2) = _eingaben(k1, k2, t1, t2)
    aus = [np.empty(a1.size) for _ in Auswertung._fields]
    _kern.auswerten(a1, a2, z1, z2, glaubwuerdigkeit, stufe, alternative, float(verhaeltnis), aus,
                    _kernzahl(kerne))
    return Auswertung(*(_form(a, form) for a in aus))


def _vorgabe(name: str, wert) -> float:
    """A setting of the limits as a float; its range is checked with the command line's message."""
    if isinstance(wert, bool) or not isinstance(wert, (int, float, np.floating, np.integer)):
        raise ValueError(f"{name} needs a number, not {wert!r}")
    return float(wert)


def _nachweisvorgaben(alpha, beta, ueberdeckung, kalibrierung, kalibrierung_unsicherheit):
    return [_vorgabe("alpha", alpha), _vorgabe("beta", beta), _vorgabe("ueberdeckung", ueberdeckung),
            _vorgabe("kalibrierung", kalibrierung),
            _vorgabe("kalibrierung_unsicherheit", kalibrierung_unsicherheit)]


def nachweis(k1, k2, t1=None, t2=None, *, alpha=0.05, beta=0.05, ueberdeckung=0.95, kalibrierung=1.0,
             kalibrierung_unsicherheit=0.0, nullrate=None, kerne=None):
    """The characteristic limits of DIN ISO 11929 and their exact counterparts: a Nachweis.

    The elementary model with preset times, y = w (k2/t2 - k1/t1): the net value and its
    uncertainty, the decision threshold and the detection limit (alpha, beta), the best
    estimate and the coverage interval of probability ueberdeckung; w is kalibrierung,
    its relative standard uncertainty kalibrierung_unsicherheit. Then the exact
    counterparts, which ignore that uncertainty. With nullrate, a background rate known
    without uncertainty (from long records) takes the place of k1 and t1, which must be
    None; t2 defaults to 1. The members of plenvokat-rechnen --nachweis --json (with
    --alpha, --beta, --ueberdeckung, --kalibrierung, --kalibrierung-unsicherheit,
    --nullrate R0 --zeit2 T2), bit for bit.

    >>> nachweis(12, 30).erkennungsgrenze
    8.058104175194678
    """
    vorgaben = _nachweisvorgaben(alpha, beta, ueberdeckung, kalibrierung, kalibrierung_unsicherheit)
    rate = None
    if nullrate is not None:
        if k1 is not None or t1 is not None:
            raise ValueError("nullrate takes the place of k1 and t1: give them as None")
        rate = _vorgabe("nullrate", nullrate)
        k1 = 0
        if t2 is not None:
            t1 = 1.0
    form, (a1, a2, z1, z2) = _eingaben(k1, k2, t1, t2)
    aus = [np.empty(a1.size) for _ in Nachweis._fields]
    _kern.nachweis(a1, a2, z1, z2, *vorgaben, rate, aus, _kernzahl(kerne))
    felder = dict(zip(Nachweis._fields, aus))
    felder["erkannt"] = felder["erkannt"] == 1.0
    if form == ():
        return Nachweis(*(bool(a[0]) if a.dtype == bool else float(a[0]) for a in felder.values()))
    return Nachweis(*(a.reshape(form) for a in felder.values()))


def planen(r1, r2, *, macht=0.8, alpha=0.05, regel="probability", zeit1=None, richtwert=None, beta=0.05,
           kalibrierung=1.0, kalibrierung_unsicherheit=0.0):
    """The counting time for expected rates r1 (background) and r2 (sample): a Plan.

    The smallest time from which on the rule recognises the sample with at least the
    probability macht, summed exactly over both Poisson counts: both times equal, or
    the sample's with the background's fixed at zeit1. regel: 'probability' (P > 1 -
    alpha), 'exact' or 'mid-p' (the one-sided conditional test's p-value or mid-p below
    alpha). With richtwert also the time at which the ISO detection limit (beta,
    kalibrierung, kalibrierung_unsicherheit) falls to that guideline value. As
    plenvokat-rechnen --planen=REGEL --raten R1 R2 --json, bit for bit; ValueError
    with its message where no plan exists.

    >>> planen(10, 13).zeit2
    15.8
    """
    if not isinstance(regel, str):
        raise ValueError(f"regel takes probability (the default), exact or mid-p, not {regel!r}")
    zahlen = [_vorgabe(name, wert) for name, wert in
              (("r1", r1), ("r2", r2), ("macht", macht), ("alpha", alpha))]
    wahl = [None if wert is None else _vorgabe(name, wert) for name, wert in (("zeit1", zeit1), ("richtwert", richtwert))]
    plan = _kern.planen(*zahlen, regel, *wahl, _vorgabe("beta", beta), _vorgabe("kalibrierung", kalibrierung),
                        _vorgabe("kalibrierung_unsicherheit", kalibrierung_unsicherheit))
    return Plan(**{name: plan.get(name) for name in Plan._fields})


def tabelle(df, k1="k1", k2="k2", t1=None, t2=None, *, trenner=None, intervall=None, test=False,
            konfidenz=0.95, alternative="greater", verhaeltnis=1.0, nachweis=False, alpha=0.05, beta=0.05,
            ueberdeckung=0.95, kalibrierung=1.0, kalibrierung_unsicherheit=0.0, kerne=None):
    """A pandas DataFrame with the columns of plenvokat-rechnen --tabelle added.

    k1, k2 (and t1, t2 when given) name the DataFrame's columns of counts and times.
    Returns a new DataFrame: every column of df, then wahrscheinlichkeit,
    wahrscheinlichkeitstext, irrtumstext, vorzeitig, irrtum, reihe, with the command
    line's values (reihe NaN where it writes nothing: rows with times, or after a
    premature stop); with intervall (True, or a level) also verhaeltnis,
    verhaeltnis_unten, verhaeltnis_oben; with test also p_exakt, p_mitte,
    konfidenz_unten, konfidenz_oben; with nachweis the columns of --nachweis, nettowert
    to nachweisgrenze_exakt, as nachweis() gives them (the settings alpha to
    kalibrierung_unsicherheit as there; erkannt nullable boolean, NaN where the
    command line writes nothing). A row with a NaN (or a missing value) in its
    counts or times gets NaN, None and <NA> in its computed columns. Texts as in
    texte(); vorzeitig is pandas' nullable boolean. Works on each partition of a Dask
    DataFrame: ddf.map_partitions(plenvokat.tabelle).
    """
    import pandas as pd

    if (t1 is None) != (t2 is None):
        gegeben, fehlt = ("t1", "t2") if t2 is None else ("t2", "t1")
        raise ValueError(f"{gegeben} is given, but {fehlt} is not: give both times or neither")

    def spalte(name):
        if name not in df.columns:
            raise ValueError(f"no column {name!r} (the DataFrame has {', '.join(map(repr, df.columns))})")
        return _alsnumpy(df[name])

    zeiten = (None, None) if t1 is None else (spalte(t1), spalte(t2))
    grenzvorgaben = _nachweisvorgaben(alpha, beta, ueberdeckung, kalibrierung, kalibrierung_unsicherheit)
    _, spalten = _spalten(spalte(k1), spalte(k2), *zeiten, trenner, intervall, test, konfidenz, alternative,
                          verhaeltnis, kerne, nachweis, grenzvorgaben)
    belegt = [name for name, _ in spalten if name in df.columns]
    if belegt:
        raise ValueError(f"the result would have two columns named {belegt[0]!r}; rename the DataFrame's")
    # Column by column into a copy: a new frame from all of them at once would copy them twice.
    ergebnis = df.copy()
    for name, werte in spalten:
        if name in ("vorzeitig", "erkannt"):
            wahr = pd.array(werte == 1.0, dtype="boolean")
            wahr[np.isnan(werte)] = pd.NA
            ergebnis[name] = wahr
        elif isinstance(werte, list):
            ergebnis[name] = _textform(werte, (len(werte),))
        else:
            ergebnis[name] = werte
    return ergebnis
