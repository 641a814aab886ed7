"""Figures of the results of an analysis, with matplotlib.

Every function returns a matplotlib Figure (made without pyplot, so it works in any thread and
without a display) whose axes are labelled in the units of the input; save it with
`fig.savefig("name.png")` or show it in a notebook.
"""

from __future__ import annotations

from typing import Iterable, Optional, Sequence

import numpy as np
from matplotlib.figure import Figure

# The four quantities along a pile that `profiles` draws, by bending plane.
_PROFILE_PANELS = [("deflection", "Deflection"), ("moment", "Moment"), ("shear", "Shear"),
                   ("soil_reaction", "Soil reaction")]
# The moment of the y-plane is about the pile's z axis, and the other way round.
_MOMENT_OF_PLANE = {"y": "moment_z", "z": "moment_y"}


def _label(name: str, unit: str) -> str:
    return f"{name} [{unit}]" if unit else name


def _runs_of(results, runs):
    if runs is None:
        keys = results.profiles[["run_kind", "run"]].drop_duplicates()
        return [tuple(k) for k in keys.itertuples(index=False)][:1]
    return [(r, 1) if isinstance(r, str) else (("case", r) if isinstance(r, int) else tuple(r)) for r in runs]


def profiles(results, groups: Optional[Iterable[int]] = None, runs: Optional[Sequence] = None,
             plane: str = "y") -> Figure:
    """Deflection, moment, shear and soil reaction against depth (the distance from the pile
    head) for the chosen pile groups (default: all) and runs (default: the first run with
    results; a run is ("case", 1), ("combination", 2), ("case envelope", 2) or a case
    number), in the bending plane `plane` ("y" or "z"). One line per pile group and run in
    each of the four panels."""
    if plane not in _MOMENT_OF_PLANE:
        raise ValueError("plane must be 'y' or 'z'")
    p = results.profiles
    units = p.attrs.get("units", {})
    chosen_runs = _runs_of(results, runs)
    chosen_groups = sorted(set(p.group)) if groups is None else list(groups)
    fig = Figure(figsize=(12, 6), constrained_layout=True)
    axes = fig.subplots(1, 4, sharey=True)
    for ax, (quantity, title) in zip(axes, _PROFILE_PANELS):
        column = _MOMENT_OF_PLANE[plane] if quantity == "moment" else f"{quantity}_{plane}"
        for kind, number in chosen_runs:
            for g in chosen_groups:
                rows = p[(p.group == g) & (p.run_kind == kind) & (p.run == number)]
                ax.plot(rows[column], rows["distance"], label=f"pile {g}, {kind} {number}")
        ax.set_xlabel(_label(f"{title} {plane}", units.get(column, "")))
        ax.set_title(title)
        ax.grid(True, linewidth=0.3)
        ax.ticklabel_format(axis="x", style="sci", scilimits=(-3, 4))
    axes[0].set_ylabel(_label("Depth below pile head", units.get("distance", "")))
    axes[0].invert_yaxis()
    if len(chosen_runs) * len(chosen_groups) <= 12:
        axes[-1].legend(fontsize="small")
    fig.suptitle(results.title)
    return fig


def pile_plan(results, run_kind: str = "case", run: int = 1, frame: str = "global") -> Figure:
    """The pile heads in plan (Y, Z) with the horizontal head forces (Fy, Fz) of one run as
    arrows (in the global axes, or with frame "local" in each pile's axes) and the group
    numbers beside them."""
    g = results.groups
    units = g.attrs.get("units", {})
    h = results.pile_heads
    h = h[(h.run_kind == run_kind) & (h.run == run) & (h["frame"] == frame)].set_index("group")
    fig = Figure(figsize=(7, 6), constrained_layout=True)
    ax = fig.subplots()
    ax.scatter(g.y, g.z, marker="o", color="k", label="pile head")
    forces = g.join(h[["Fy", "Fz"]], on="group").fillna(0.0)
    # The largest force is drawn a quarter of the plan's extent long.
    extent = max(float(g.y.max() - g.y.min()), float(g.z.max() - g.z.min()), 1e-12)
    largest = float(np.hypot(forces.Fy, forces.Fz).max())
    scale = largest / (0.25 * extent) if largest > 0.0 else 1.0
    ax.quiver(forces.y, forces.z, forces.Fy, forces.Fz, color="tab:red", label="head force (Fy, Fz)",
              angles="xy", scale_units="xy", scale=scale)
    for row in g.itertuples(index=False):
        ax.annotate(str(row.group), (row.y, row.z), textcoords="offset points", xytext=(4, 4), fontsize="small")
    ax.set_xlabel(_label("Y", units.get("y", "")))
    ax.set_ylabel(_label("Z", units.get("z", "")))
    ax.set_aspect("equal", adjustable="datalim")
    ax.set_title(f"Pile plan, {run_kind} {run}, head forces in {h.attrs.get('units', {}).get('Fy', '')}")
    ax.legend(fontsize="small")
    return fig


def py_curves(results, curves: Optional[Iterable[int]] = None) -> Figure:
    """The printed p-y curves (soil resistance p against deflection y), one line per curve."""
    c = results.py_curves
    units = c.attrs.get("units", {})
    fig = Figure(figsize=(7, 5), constrained_layout=True)
    ax = fig.subplots()
    for number in (sorted(set(c.curve)) if curves is None else list(curves)):
        rows = c[c.curve == number]
        if rows.empty:
            continue
        ax.plot(rows.y, rows.p, marker=".", label=f"curve {number}: pile {rows.group.iloc[0]}, depth {rows.depth.iloc[0]:g}")
    ax.set_xlabel(_label("Deflection y", units.get("y", "")))
    ax.set_ylabel(_label("Soil resistance p", units.get("p", "")))
    ax.set_title("p-y curves")
    if ax.lines:
        ax.legend(fontsize="small")
    return fig


def load_settlement(results, properties: Optional[Iterable[int]] = None) -> Figure:
    """The generated load-settlement curves, one line per pile property."""
    return _axial(results.load_settlement, "settlement", "load", "Settlement", "Axial load",
                  "Load-settlement curves", properties)


def torque_rotation(results, properties: Optional[Iterable[int]] = None) -> Figure:
    """The generated torque-rotation curves, one line per pile property."""
    return _axial(results.torque_rotation, "rotation", "torque", "Rotation", "Torque",
                  "Torque-rotation curves", properties)


def _axial(c, x, y, x_name, y_name, title, properties) -> Figure:
    units = c.attrs.get("units", {})
    fig = Figure(figsize=(7, 5), constrained_layout=True)
    ax = fig.subplots()
    for number in (sorted(set(c.property)) if properties is None else list(properties)):
        rows = c[c.property == number]
        ax.plot(rows[x], rows[y], marker=".", label=f"pile property {number}")
    ax.set_xlabel(_label(x_name, units.get(x, "")))
    ax.set_ylabel(_label(y_name, units.get(y, "")))
    ax.grid(True, linewidth=0.3)
    ax.set_title(title)
    if ax.lines:
        ax.legend(fontsize="small")
    return fig
