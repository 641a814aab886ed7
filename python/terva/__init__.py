"""TERVA: analysis of a group of piles joined by a pile cap, from Python.

    >>> import terva
    >>> res = terva.run("examples/group_3d.dat")
    >>> res.cap                      # one row per run: load and displacement of the cap
    >>> res.profiles.query("group == 1 and run_kind == 'case' and run == 1")
    >>> res.cap.attrs["units"]["Fx"]
    'LBS'

`run` analyses one input data file (a path, or the text of one) with the engine in this
process, releasing the interpreter's lock while it works, and returns a `Results` whose tables
are pandas DataFrames in the units of the input (`df.attrs["units"]` maps each column to its
unit). A stop of the engine raises `InputError` (the input cannot be analysed: the message
names the section, the line and the value) or `AnalysisError`, each with the engine's
`status` and one-line `reason`.
"""

from __future__ import annotations

import os
import re
import sys
from dataclasses import dataclass, field
from typing import Callable, Optional, Union

import numpy as np
import pandas as pd

from . import _terva

__all__ = ["run", "Results", "Error", "InputError", "AnalysisError", "status_meaning", "CANCELLED",
           "read_deck", "Model", "InputWarning"]

CANCELLED = _terva.CANCELLED

# Statuses that say the input cannot be analysed as written.
INPUT_STATUSES = frozenset({102, 104, 105, 106, 107, 143})


def status_meaning(status: int) -> str:
    """The one-line meaning of an engine status."""
    return _terva.status_meaning(status)


class Error(RuntimeError):
    """A stop of the engine: `status` (its code) and `reason` (its one line). `results` holds
    what the analysis gave before it stopped."""

    def __init__(self, status: int, reason: str, results: "Results"):
        super().__init__(f"{reason} (status {status})")
        self.status = status
        self.reason = reason
        self.results = results


class InputError(Error, ValueError):
    """The input cannot be analysed: a value that does not read, a count above its table, a
    reference to nothing, a value out of range."""


class AnalysisError(Error):
    """The analysis stopped (a pile below the soil, a failed soil curve, its bound of work,
    a cancellation, a file that cannot be written)."""


# Column names of the tables.
CAP_LOAD = ["Fx", "Fy", "Fz", "Mx", "My", "Mz"]
CAP_DISP = ["ux", "uy", "uz", "rx", "ry", "rz"]
HEAD_COLUMNS = CAP_DISP + CAP_LOAD + ["stress"]
PROFILE_COLUMNS = [
    "deflection_y", "deflection_z", "moment_z", "moment_y", "shear_y", "shear_z",
    "soil_reaction_y", "soil_reaction_z", "stress", "rigidity_z", "rigidity_y",
    "bending_dc", "shear_dc",
]
# Of a run only: the slopes of the pile.
SLOPE_COLUMNS = ["slope_y", "slope_z"]
# Of an envelope only: the envelopes of the resultant deflection, moment, shear and soil reaction.
RESULTANT_COLUMNS = ["deflection", "moment", "shear", "soil_reaction"]
RUN_KEYS = ["run_kind", "run"]


def _units(force: str, length: str) -> dict:
    """The unit of every column name, in the labels of the input's units system."""
    moment = f"{force}-{length}"
    u = {"Fx": force, "Fy": force, "Fz": force, "Mx": moment, "My": moment, "Mz": moment,
         "ux": length, "uy": length, "uz": length, "rx": "RAD", "ry": "RAD", "rz": "RAD",
         "x": length, "y": length, "z": length, "length": length, "distance": length, "depth": length,
         "deflection_y": length, "deflection_z": length, "moment_z": moment, "moment_y": moment,
         "shear_y": force, "shear_z": force,
         "soil_reaction_y": f"{force}/{length}", "soil_reaction_z": f"{force}/{length}",
         "stress": f"{force}/{length}**2", "rigidity_z": f"{force}-{length}**2",
         "rigidity_y": f"{force}-{length}**2", "bending_dc": "-", "shear_dc": "-",
         "settlement": length, "load": force, "rotation": "RAD", "torque": moment,
         "p": f"{force}/{length}", "load_level": "-",
         "slope_y": "-", "slope_z": "-", "deflection": length, "moment": moment, "shear": force, "soil_reaction": f"{force}/{length}"}
    return u


def _frame(rows, columns, units) -> pd.DataFrame:
    df = pd.DataFrame(rows, columns=columns)
    df.attrs["units"] = {c: units[c] for c in columns if c in units}
    return df


@dataclass
class Results:
    """What one analysis gave. Every table is a DataFrame with its units in
    `df.attrs["units"]`; `run_kind` is "case", "combination", "case envelope" or
    "combination envelope", `run` the number of the case or combination (of an envelope: 1
    minimum, 2 maximum)."""

    status: int
    reason: str
    title: str
    units: dict
    # A two-dimensional model: the cap and the pile heads have the components Fx, Fy, Mz and
    # ux, uy, rz, and the piles bend in the y-plane only (the z columns are 0).
    two_dimensional: bool
    groups: pd.DataFrame  # group, x, y, z (head coordinates), property, length, increments
    cap: pd.DataFrame  # per run: outcome, load_level, load_steps, iterations, Fx..Mz, ux..rz
    pile_heads: pd.DataFrame  # per run, group and frame ("global" or "local" axes): ux..rz, Fx..Mz, stress
    profiles: pd.DataFrame  # per run, group and node: distance, deflection, slope, moment, shear,
    # soil reaction, stress, rigidity and demand/capacity along the pile (both bending planes)
    load_settlement: pd.DataFrame  # property, point, settlement, load
    torque_rotation: pd.DataFrame  # property, point, rotation, torque
    py_curves: pd.DataFrame  # curve, group, depth, point, y, p
    warnings: list = field(default_factory=list)
    files: dict = field(default_factory=dict)  # name: its text when held in memory, else its path

    def profile(self, group: int, run_kind: str = "case", run: int = 1) -> pd.DataFrame:
        """The profile of one pile group in one run, node by node."""
        p = self.profiles
        return p[(p.group == group) & (p.run_kind == run_kind) & (p.run == run)].reset_index(drop=True)


def _results(d: dict) -> Results:
    units = _units(d["units"]["force"], d["units"]["length"])
    groups = _frame(d["groups"], ["group", "x", "y", "z", "property", "length", "increments"], units)
    cap = _frame([(k, n, o, lvl, steps, it, *load, *disp) for k, n, o, lvl, steps, it, load, disp in d["runs"]],
                 RUN_KEYS + ["outcome", "load_level", "load_steps", "iterations"] + CAP_LOAD + CAP_DISP, units)

    keys = d["head_keys"]
    rows = []
    for i, (k, n, g) in enumerate(keys):
        rows.append((k, n, g, "global", *d["head_global"][i]))
        rows.append((k, n, g, "local", *d["head_local"][i]))
    heads = _frame(rows, RUN_KEYS + ["group", "frame"] + HEAD_COLUMNS, units)

    pkeys = pd.DataFrame(d["profile_keys"], columns=RUN_KEYS + ["group", "node", "distance"])
    values = pd.DataFrame(np.asarray(d["profile_values"]).reshape(-1, len(PROFILE_COLUMNS)), columns=PROFILE_COLUMNS)
    resultants = pd.DataFrame(np.asarray(d["profile_resultants"]).reshape(-1, 4), columns=RESULTANT_COLUMNS)
    envelope = pkeys.run_kind.str.endswith("envelope")
    resultants[~envelope] = np.nan
    slopes = pd.DataFrame(np.asarray(d["profile_slopes"]).reshape(-1, 2), columns=SLOPE_COLUMNS)
    slopes[envelope] = np.nan
    profiles = pd.concat([pkeys, values.iloc[:, :2], slopes, values.iloc[:, 2:], resultants], axis=1)
    profiles.attrs["units"] = {c: units[c] for c in profiles.columns if c in units}

    ls, tr, py = [], [], []
    for kind, number, group, depth, xs, ys in d["curves"]:
        for point, (x, y) in enumerate(zip(xs, ys), start=1):
            if kind == "load-settlement":
                ls.append((number, point, x, y))
            elif kind == "torque-rotation":
                tr.append((number, point, x, y))
            else:
                py.append((number, group, depth, point, x, y))
    units_py = dict(units, y=units["length"])
    return Results(
        status=d["status"], reason=d["reason"], title=d["title"], units=dict(d["units"]),
        two_dimensional=d["two_dimensional"],
        groups=groups, cap=cap, pile_heads=heads, profiles=profiles,
        load_settlement=_frame(ls, ["property", "point", "settlement", "load"], units),
        torque_rotation=_frame(tr, ["property", "point", "rotation", "torque"], units),
        py_curves=_frame(py, ["curve", "group", "depth", "point", "y", "p"], units_py),
        warnings=list(d["warnings"]),
        files={name: text.decode("utf-8" if d["files_are_paths"] else "latin-1") for name, text in d["files"].items()},
    )


_ITERATION = re.compile(r"STEP:\s*(\d+)\s+TCUR:\s*([-\d.]+)\s+ITERATION:\s*(\d+)")
_RUN = re.compile(r"LOAD (CASE|COMB\.)\s+(\d+)/\s*(\d+)")


class _ProgressBar:
    """A one-line progress display on a terminal: the run and its number among the runs of its
    kind, the part of its load reached (TCUR), the load step and the global iteration. The
    engine's iteration messages always name a load case; during a combination the line names
    the combination that started last."""

    def __init__(self, stream):
        self.stream = stream
        self.width = 0
        self.run = ""

    def __call__(self, message: str) -> None:
        run = _RUN.search(message)
        step = _ITERATION.search(message)
        if run and not step:
            kind = "case" if run.group(1) == "CASE" else "combination"
            self.run = f"load {kind} {run.group(2)}/{run.group(3)}"
        if not self.run:
            return
        text = f"terva: {self.run}"
        if step:
            level = float(step.group(2))
            filled = int(round(20 * min(max(level, 0.0), 1.0)))
            text += (f" [{'#' * filled}{'.' * (20 - filled)}] load {100 * level:5.1f} %"
                     f"  step {step.group(1)}  iteration {step.group(3)}")
        elif "FINISHED" in message:
            text += " finished"
        self.stream.write("\r" + text.ljust(self.width))
        self.stream.flush()
        self.width = len(text)

    def close(self) -> None:
        if self.width:
            self.stream.write("\n")
            self.stream.flush()


def run(input: Union[str, os.PathLike], out: Optional[Union[str, os.PathLike]] = None, progress: Union[bool, Callable[[str], None]] = True,
        *, clock: Optional[tuple] = None, work_bound: int = 0, cancel=None) -> Results:
    """Analyses one input data file.

    input: the path of the input data file, or its text (a string holding a line end), or a
        Model (terva.read_deck, or built in Python), analysed as the file it writes.
    out: the folder that receives the files of the run, named after the input; None keeps
        them in memory (`Results.files` maps each name to its text).
    progress: True shows a progress line on standard error when it is a terminal; a callable
        is given every progress message of the engine; False shows nothing.
    clock: (year, month, day, hour, minute, second) for the date stamp; None: the system clock.
    work_bound: the bound on the node iterations of the pile solver (0: the engine's).
    cancel: an object with is_set() (a threading.Event): the analysis stops when it is set,
        with status 109.

    Raises InputError or AnalysisError when the engine stops with a nonzero status.
    """
    if isinstance(input, Model):
        input = input.deck_text()
    text = isinstance(input, str) and "\n" in input
    input_path = "" if text else os.fspath(input)
    input_text = input if text else ""
    folder = "" if out is None else os.fspath(out)

    bar = None
    callback = None
    if callable(progress):
        callback = progress
    elif progress and sys.stderr is not None and sys.stderr.isatty():
        bar = callback = _ProgressBar(sys.stderr)
    if cancel is not None:
        inner = callback

        def callback(message, inner=inner):
            if cancel.is_set():
                raise _Cancelled()
            if inner is not None:
                inner(message)

    try:
        d = _terva.analyse(input_path, input_text, "input.dat", folder, callback,
                           tuple(clock) if clock is not None else None, int(work_bound))
    except _Cancelled:
        d = None
    finally:
        if bar is not None:
            bar.close()
    if d is None:
        raise AnalysisError(CANCELLED, status_meaning(CANCELLED), None)
    d["files_are_paths"] = bool(folder)
    results = _results(d)
    if results.status != 0:
        kind = InputError if results.status in INPUT_STATUSES else AnalysisError
        raise kind(results.status, results.reason, results)
    return results


class _Cancelled(Exception):
    pass


from . import plots  # noqa: E402  (the plots use the tables above)
from .deck import InputWarning, Model, read_deck  # noqa: E402  (the input as data)
from . import study  # noqa: E402  (parametric studies; Dask is imported when one runs)
