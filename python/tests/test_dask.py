# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The same table over a Dask DataFrame, on Dask's local cluster, as on one machine.

import numpy as np
import pandas as pd
import pytest

import plenvokat
from conftest import bitgleich


@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_dask_wie_ein_rechner():
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    n = 1_000_000
    rng = np.random.default_rng(12)
    df = pd.DataFrame({
        "kennung": np.arange(n),
        "k1": rng.integers(0, 200, n),
        "k2": rng.integers(0, 200, n),
        "t1": rng.uniform(0.5, 60.0, n),
        "t2": rng.uniform(0.5, 60.0, n),
    })
    df.loc[::1000, "t1"] = np.nan  # a missing time: NaN in its row alone
    erwartet = plenvokat.tabelle(df, t1="t1", t2="t2")
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=False, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        ddf = dd.from_pandas(df, npartitions=16)
        meta = plenvokat.tabelle(ddf._meta, t1="t1", t2="t2")
        verteilt = ddf.map_partitions(plenvokat.tabelle, t1="t1", t2="t2", kerne=2, meta=meta).compute()
        assert len(client.scheduler_info()["workers"]) == 2
    # assert_frame_equal takes a quarter of a minute on the text columns: compared column by column
    assert list(verteilt.columns) == list(erwartet.columns)
    assert verteilt.index.equals(erwartet.index)
    for name in erwartet.columns:
        assert verteilt[name].dtype == erwartet[name].dtype, name
        if erwartet[name].dtype == np.float64:
            bitgleich(verteilt[name], erwartet[name])
        else:
            assert verteilt[name].equals(erwartet[name]), name
    assert erwartet["wahrscheinlichkeit"].isna().sum() == n // 1000
