# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's types, for editors and type checkers; the docstrings are in __init__.py.

from typing import Literal, NamedTuple, Optional, Tuple, Union, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

Zahl = Union[int, float, np.integer, np.floating]
Werte = Union[Zahl, npt.ArrayLike]
Alternative = Literal["greater", "less", "two-sided"]
Regel = Literal["probability", "exact", "mid-p"]
Feld = Union[float, npt.NDArray[np.float64]]

hoechstzaehlwert: int

class Auswertung(NamedTuple):
    wahrscheinlichkeit: Union[float, npt.NDArray[np.float64]]
    irrtum: Union[float, npt.NDArray[np.float64]]
    verhaeltnis: Union[float, npt.NDArray[np.float64]]
    verhaeltnis_unten: Union[float, npt.NDArray[np.float64]]
    verhaeltnis_oben: Union[float, npt.NDArray[np.float64]]
    p_exakt: Union[float, npt.NDArray[np.float64]]
    p_mitte: Union[float, npt.NDArray[np.float64]]
    konfidenz_unten: Union[float, npt.NDArray[np.float64]]
    konfidenz_oben: Union[float, npt.NDArray[np.float64]]

class Nachweis(NamedTuple):
    nettowert: Feld
    unsicherheit: Feld
    erkennungsgrenze: Feld
    nachweisgrenze: Feld
    schaetzwert: Feld
    schaetzwert_unsicherheit: Feld
    ueberdeckung_unten: Feld
    ueberdeckung_oben: Feld
    erkannt: Union[bool, npt.NDArray[np.bool_]]
    erkennungsgrenze_exakt: Feld
    erkennungszahl_exakt: Feld
    erkennungsgrenze_test: Feld
    erkennungszahl_test: Feld
    nachweisgrenze_exakt: Feld

class Plan(NamedTuple):
    zeit1: float
    zeit2: float
    macht: float
    fehlalarm: float
    zeit_beides: Optional[float]
    zeit_fuer_richtwert: Optional[float]

@overload
def wahrscheinlichkeit(k1: Zahl, k2: Zahl, t1: Optional[Zahl] = ..., t2: Optional[Zahl] = ..., *,
                       kerne: Optional[int] = ...) -> float: ...
@overload
def wahrscheinlichkeit(k1: Werte, k2: Werte, t1: Optional[Werte] = ..., t2: Optional[Werte] = ..., *,
                       kerne: Optional[int] = ...) -> Union[float, npt.NDArray[np.float64]]: ...
@overload
def irrtum(k1: Zahl, k2: Zahl, t1: Optional[Zahl] = ..., t2: Optional[Zahl] = ..., *,
           kerne: Optional[int] = ...) -> float: ...
@overload
def irrtum(k1: Werte, k2: Werte, t1: Optional[Werte] = ..., t2: Optional[Werte] = ..., *,
           kerne: Optional[int] = ...) -> Union[float, npt.NDArray[np.float64]]: ...
@overload
def reihe(k1: Zahl, k2: Zahl, *, kerne: Optional[int] = ...) -> float: ...
@overload
def reihe(k1: Werte, k2: Werte, *, kerne: Optional[int] = ...) -> Union[float, npt.NDArray[np.float64]]: ...
@overload
def texte(k1: Zahl, k2: Zahl, t1: Optional[Zahl] = ..., t2: Optional[Zahl] = ..., *,
          trenner: Optional[str] = ..., kerne: Optional[int] = ...) -> Tuple[str, str]: ...
@overload
def texte(k1: Werte, k2: Werte, t1: Optional[Werte] = ..., t2: Optional[Werte] = ..., *,
          trenner: Optional[str] = ..., kerne: Optional[int] = ...
          ) -> Union[Tuple[str, str], Tuple[npt.NDArray[np.object_], npt.NDArray[np.object_]]]: ...
def auswerten(k1: Werte, k2: Werte, t1: Optional[Werte] = ..., t2: Optional[Werte] = ..., *,
              intervall: float = ..., konfidenz: float = ..., alternative: Alternative = ...,
              verhaeltnis: float = ..., kerne: Optional[int] = ...) -> Auswertung: ...
def nachweis(k1: Optional[Werte], k2: Werte, t1: Optional[Werte] = ..., t2: Optional[Werte] = ..., *,
             alpha: float = ..., beta: float = ..., ueberdeckung: float = ..., kalibrierung: float = ...,
             kalibrierung_unsicherheit: float = ..., nullrate: Optional[float] = ...,
             kerne: Optional[int] = ...) -> Nachweis: ...
def planen(r1: float, r2: float, *, macht: float = ..., alpha: float = ..., regel: Regel = ...,
           zeit1: Optional[float] = ..., richtwert: Optional[float] = ..., beta: float = ...,
           kalibrierung: float = ..., kalibrierung_unsicherheit: float = ...) -> Plan: ...
def tabelle(df: pd.DataFrame, k1: str = ..., k2: str = ..., t1: Optional[str] = ..., t2: Optional[str] = ..., *,
            trenner: Optional[str] = ..., intervall: Union[None, bool, float] = ..., test: bool = ...,
            konfidenz: float = ..., alternative: Alternative = ..., verhaeltnis: float = ...,
            nachweis: bool = ..., alpha: float = ..., beta: float = ..., ueberdeckung: float = ...,
            kalibrierung: float = ..., kalibrierung_unsicherheit: float = ...,
            kerne: Optional[int] = ...) -> pd.DataFrame: ...
