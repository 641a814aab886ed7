"""Runs per second of a parametric study on local clusters of 1, 4 and all cores: 200 analyses
of the battered 2 x 3 group under varied vertical and lateral loads (20 x 10). Each cluster is
started, and the package loaded on its workers, before the clock runs; every study runs in a
fresh folder, so that every run is analysed.

    PYTHONPATH=build/python /usr/bin/python3 bench/study_bench.py [WORKERS ...]

The speed-up of N workers is the rate of N over the rate of one; the machine's load average
(others may share it) is printed beside the rates.
"""

import os
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from distributed import Client, LocalCluster

from terva.study import Study

ROOT = Path(__file__).resolve().parents[1]
DECK = ROOT / "examples" / "group_2x3_battered.dat"
AXIAL, LATERAL = "1200000.0 0.0 0.0", "0.0 40000.0 0.0"


def apply(deck, axial, lateral):
    return deck.replace(AXIAL, f"{axial:.1f} 0.0 0.0").replace(LATERAL, f"0.0 {lateral:.1f} 0.0")


def study(folder):
    return Study(DECK, {"axial": np.linspace(0.8e6, 1.6e6, 20), "lateral": np.linspace(1.0e4, 6.0e4, 10)},
                 apply, folder)


def main(argv):
    counts = [int(a) for a in argv] or [1, 4, os.cpu_count()]
    rates = {}
    for n in counts:
        cluster = LocalCluster(n_workers=n, threads_per_worker=1, processes=True, dashboard_address=":0")
        client = Client(cluster)
        client.wait_for_workers(n)
        client.run(lambda: __import__("terva.study"))  # every worker has the package loaded
        with tempfile.TemporaryDirectory() as tmp:
            s = study(tmp)
            start = time.perf_counter()
            table = s.run(client, progress=False)
            seconds = time.perf_counter() - start
        client.close()
        cluster.close()
        failed = int((table.status != 0).sum())
        rates[n] = len(table) / seconds
        load = ", ".join(f"{x:.1f}" for x in os.getloadavg())
        speedup = rates[n] / rates[counts[0]] * counts[0] if counts[0] == 1 else float("nan")
        # The mean time of one analysis on its worker: above that of one worker, the cores were
        # shared with other work. The part of the workers' time spent in analyses: the rest is
        # the cluster's (scheduling, transfers, the last runs' tail).
        busy = table.seconds.sum() / (n * seconds)
        print(f"{n:3d} workers: {len(table)} runs ({failed} failed) in {seconds:6.1f} s, {rates[n]:6.2f} runs/s, "
              f"speed-up {speedup:5.2f} ({speedup / n:4.2f} of the workers), {table.seconds.mean():.3f} s per analysis, "
              f"workers {100 * busy:.0f} % busy; load average {load}", flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
