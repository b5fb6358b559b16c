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
def tabelle(df: pd.DataFrame, k1: str = ..., k2: str = ..., t1: Optional[str] = ..., t2: Optional[str] = ..., *,
            trenner: Optional[str] = ..., intervall: Union[None, bool, float] = ..., test: bool = ...,
            konfidenz: float = ..., alternative: Alternative = ..., verhaeltnis: float = ...,
            kerne: Optional[int] = ...) -> pd.DataFrame: ...
