"""The figures, inspected as objects: what is drawn, where, and with which labels and units."""

import warnings

import numpy as np
import pytest

import terva
from terva import plots
from conftest import CLOCK, EXAMPLES, failing_battered


def _example(stem):
    return next(p for p in EXAMPLES if p.stem == stem)


def _analysed(deck):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", terva.OutcomeWarning)
        return terva.run(deck, progress=False, clock=CLOCK), terva.read_deck(deck)


@pytest.fixture(scope="module")
def group_3d():
    return _analysed(_example("group_3d"))


@pytest.fixture(scope="module")
def pier_2d():
    return _analysed(_example("pier_footing_2d"))


@pytest.fixture(scope="module")
def two_cases():
    # Case 1 is a vertical load on a vertical pile: it bends by rounding noise only.
    return _analysed(_example("driver_two_cases"))


def _heads(res, kind, run, frame):
    h = res.pile_heads
    return h[(h.run_kind == kind) & (h.run == run) & (h["frame"] == frame)].set_index("group").sort_index()


def test_the_plan_holds_every_arrow_and_colours_the_heads_by_axial_force(group_3d):
    res, model = group_3d
    ax = plots.pile_plan(res, "case", 1, model=model).get_axes()[0]
    heads, arrows = ax.collections
    # Every arrow tip inside the limits: tip = tail + (U, V) / scale in data units.
    tips = arrows.XY + np.column_stack([arrows.U, arrows.V]) / arrows.scale
    (x0, x1), (y0, y1) = ax.get_xlim(), ax.get_ylim()
    assert ((tips[:, 0] > x0) & (tips[:, 0] < x1) & (tips[:, 1] > y0) & (tips[:, 1] < y1)).all()
    forces = _heads(res, "case", 1, "global")
    assert list(arrows.U) == pytest.approx(list(forces.Fy)) and list(arrows.V) == pytest.approx(list(forces.Fz))
    # Colours: the axial head force on a scale centred on zero, named with its unit.
    assert list(heads.get_array()) == pytest.approx(list(_heads(res, "case", 1, "local").Fx))
    assert heads.norm.vmin == pytest.approx(-heads.norm.vmax)
    assert heads.colorbar.ax.get_ylabel() == "Axial head force (+ compression, - tension) [LBS]"
    # The cap of the model (120 x 120) around the heads, and the run named with its title.
    assert [p.get_label() for p in ax.patches] == ["pile cap 120 x 120"]
    assert "load case 1: " + model.load_cases[0].name.strip() in ax.get_title()
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("Y [IN]", "Z [IN]")


def test_without_the_model_the_outline_is_the_heads_extent_and_says_so(group_3d):
    res, _ = group_3d
    ax = plots.pile_plan(res, "case", 1).get_axes()[0]
    assert [p.get_label() for p in ax.patches] == ["extent of the pile heads + margin (cap size not given)"]


def test_the_governing_piles_are_labelled_and_profiled(group_3d):
    res, _ = group_3d
    for kind, run in (("case", 1), ("case", 2)):
        p = res.profiles[(res.profiles.run_kind == kind) & (res.profiles.run == run)]
        moment = np.hypot(p.moment_z, p.moment_y).groupby(p.group).max().idxmax()
        deflection = np.hypot(p.deflection_y, p.deflection_z).groupby(p.group).max().idxmax()
        axial = _heads(res, kind, run, "local").Fx
        expected = sorted({moment, deflection, axial.abs().idxmax()})
        fig = plots.profiles(res, runs=[(kind, run)])
        drawn = sorted({int(line.get_label().split()[1]) for line in fig.get_axes()[0].get_lines()
                        if line.get_label().startswith("pile")})
        assert drawn == expected, (kind, run)
        texts = {t.get_text() for t in plots.pile_plan(res, kind, run).get_axes()[0].texts}
        assert any(t.startswith(f"{axial.idxmax()}: ") and "max compression" in t for t in texts), texts
        if (axial < 0).any():
            assert any(t.startswith(f"{axial.idxmin()}: ") and "max tension" in t for t in texts), texts


def test_profiles_label_both_planes_with_the_columns_they_draw(group_3d):
    res, model = group_3d
    fig = plots.profiles(res, groups=[1, 3], runs=[("case", 1), ("case", 2), ("combination", 1)], model=model)
    axes = fig.get_axes()
    assert [a.get_xlabel() for a in axes[:10]] == [
        "Deflection y [IN]", "Slope dy/dx [-]", "Moment in the y-plane (Mz) [LBS-IN]", "Shear y [LBS]",
        "Soil reaction y [LBS/IN]",
        "Deflection z [IN]", "Slope dz/dx [-]", "Moment in the z-plane (My) [LBS-IN]", "Shear z [LBS]",
        "Soil reaction z [LBS/IN]"]
    assert axes[0].get_ylabel() == "Distance from pile head [IN]"
    # The y-plane moment panel draws the column moment_z, from the head to the tip.
    line = axes[2].get_lines()[0]
    rows = res.profile(1, "case", 1)
    assert list(line.get_xdata()) == pytest.approx(list(rows.moment_z))
    assert line.get_ydata()[0] == 0.0 and line.get_ydata()[-1] == pytest.approx(rows.distance.iloc[-1])
    # The moment capacity of pile 1's section (the model's 9.94e6) and the ratio of the
    # largest moment drawn to it.
    drawn = max(np.abs(ln.get_xdata()).max() for ln in axes[2].get_lines() if ln.get_label().startswith("pile"))
    assert [t.get_text() for t in axes[2].texts] == [
        f"moment capacity (pile 1) 9.94e+06 LBS-IN\nlargest |M| drawn / capacity {drawn / 9.94e6:.3f}"]
    # Six piles and runs, no two alike; the title names every run with its name.
    looks = [(ln.get_color(), ln.get_linestyle()) for ln in axes[0].get_lines() if ln.get_label().startswith("pile")]
    assert len(looks) == 6 == len(set(looks))
    title = fig._suptitle.get_text()
    assert "load case 2: " + model.load_cases[1].name.strip() in title and "combination 1" in title


def test_line_looks_do_not_repeat_after_ten():
    looks = [tuple(str(v) for v in plots.line_style(i).values()) for i in range(200)]
    assert len(set(looks)) == 200


def test_a_vertical_only_case_draws_no_noise(two_cases):
    res, model = two_cases
    axes = plots.profiles(res, groups=[1], runs=[("case", 1)], model=model).get_axes()
    assert axes and all(not a.get_lines() for a in axes)
    assert all([t.get_text() for t in a.texts] == [plots.NOISE_TEXT] for a in axes)
    # The lateral case is drawn, in its one loaded plane only (nothing acts along Z).
    axes = plots.profiles(res, groups=[1], runs=[("case", 2)], model=model).get_axes()
    assert len(axes) == 5 and all(a.get_lines() for a in axes)
    assert axes[0].get_xlabel() == "Deflection y [L]"


def test_a_two_dimensional_model_gets_an_elevation_with_its_batter(pier_2d):
    res, model = pier_2d
    ax = plots.pile_plan(res, "case", 2, model=model).get_axes()[0]
    assert "Elevation" in ax.get_title()
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("Y [IN]", "X (down) [IN]")
    assert ax.get_ylim()[0] > ax.get_ylim()[1]  # X grows downward
    rows = [ln for ln in ax.get_lines()]
    assert len(rows) == len(model.pile_groups) == 3
    g = res.groups.set_index("group")
    for i, (line, row) in enumerate(zip(rows, model.pile_groups), start=1):
        a = np.radians(row.alpha)
        tip = (g.y[i] + g.length[i] * np.sin(a), g.x[i] + g.length[i] * np.cos(a))
        assert (line.get_xdata()[1], line.get_ydata()[1]) == pytest.approx(tip)
    assert sorted(t.get_text() for t in ax.texts) == [f"row {i} ({row.pile_count} piles)"
                                                      for i, row in enumerate(model.pile_groups, start=1)]
    # Only the y-plane: a bent bends in its plane.
    assert len(plots.profiles(res, runs=[("case", 2)]).get_axes()) == 5


def test_a_run_that_did_not_complete_is_not_drawn():
    res, model = _analysed(failing_battered())
    assert res.outcomes.set_index(["run_kind", "run"]).outcome[("case", 1)] == 4
    fig = plots.pile_plan(res, "case", 1, model=model)
    (ax,) = fig.get_axes()
    assert not ax.collections and not ax.get_lines()
    assert "NOT COMPLETED: 4 PILE FAILURE IN AXIAL OR TORSION" in ax.texts[0].get_text()
    fig = plots.profiles(res, groups=[1], runs=[("case", 1), ("case", 2)], model=model)
    labels = {ln.get_label() for a in fig.get_axes() for ln in a.get_lines() if ln.get_label().startswith("pile")}
    assert labels == {"pile 1"}  # one run drawn: case 2
    assert "not drawn, did not complete: load case 1" in fig._suptitle.get_text()


@pytest.mark.parametrize(
    "draw, xlabel, ylabel, lines",
    [
        (lambda r: plots.py_curves(r), "Deflection y [IN]", "Soil resistance p [LBS/IN]", "py_curves"),
        (lambda r: plots.load_settlement(r), "Settlement [IN]", "Axial load [LBS]", "load_settlement"),
        (lambda r: plots.torque_rotation(r), "Rotation [RAD]", "Torque [LBS-IN]", "torque_rotation"),
    ],
    ids=["p-y", "load-settlement", "torque-rotation"],
)
def test_curve_figures_draw_one_line_per_curve(group_3d, draw, xlabel, ylabel, lines):
    res, _ = group_3d
    ax = draw(res).get_axes()[0]
    assert (ax.get_xlabel(), ax.get_ylabel()) == (xlabel, ylabel)
    table = getattr(res, lines)
    key = "curve" if lines == "py_curves" else "property"
    assert len(ax.get_lines()) == table[key].nunique() >= 1
