"""Every figure has labelled axes in the input's units and one line per thing drawn."""

import pytest

import terva
from terva import plots
from conftest import CLOCK, EXAMPLES

GROUP_3D = next(p for p in EXAMPLES if p.stem == "group_3d")


@pytest.fixture(scope="module")
def res():
    return terva.run(GROUP_3D, progress=False, clock=CLOCK)


def test_profiles_draw_one_line_per_pile_and_run_in_four_labelled_panels(res):
    fig = plots.profiles(res, groups=[1, 3], runs=[("case", 1), ("case", 2), ("combination", 1)])
    axes = fig.get_axes()
    assert [a.get_xlabel() for a in axes] == ["Deflection y [IN]", "Moment y [LBS-IN]", "Shear y [LBS]",
                                              "Soil reaction y [LBS/IN]"]
    assert axes[0].get_ylabel() == "Depth below pile head [IN]"
    assert [len(a.get_lines()) for a in axes] == [6, 6, 6, 6]
    # Each line runs from the head (depth 0) to the tip of its pile.
    length = res.groups.set_index("group").length[1]
    depths = axes[0].get_lines()[0].get_ydata()
    assert depths[0] == 0.0 and depths[-1] == pytest.approx(length)


@pytest.mark.parametrize(
    "draw, xlabel, ylabel, lines",
    [
        (lambda r: plots.py_curves(r), "Deflection y [IN]", "Soil resistance p [LBS/IN]", "py_curves"),
        (lambda r: plots.load_settlement(r), "Settlement [IN]", "Axial load [LBS]", "load_settlement"),
        (lambda r: plots.torque_rotation(r), "Rotation [RAD]", "Torque [LBS-IN]", "torque_rotation"),
    ],
    ids=["p-y", "load-settlement", "torque-rotation"],
)
def test_curve_figures_draw_one_line_per_curve(res, draw, xlabel, ylabel, lines):
    ax = draw(res).get_axes()[0]
    assert (ax.get_xlabel(), ax.get_ylabel()) == (xlabel, ylabel)
    table = getattr(res, lines)
    key = "curve" if lines == "py_curves" else "property"
    assert len(ax.get_lines()) == table[key].nunique() >= 1


def test_the_pile_plan_marks_every_head_and_its_force(res):
    ax = plots.pile_plan(res, "case", 1).get_axes()[0]
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("Y [IN]", "Z [IN]")
    heads, arrows = ax.collections
    assert len(heads.get_offsets()) == len(res.groups) == 4
    assert sorted(t.get_text() for t in ax.texts) == ["1", "2", "3", "4"]
    # One arrow per head, drawn from the head along the horizontal head force of the run.
    h = res.pile_heads
    forces = h[(h.run_kind == "case") & (h.run == 1) & (h["frame"] == "global")].sort_values("group")
    assert list(arrows.U) == pytest.approx(list(forces.Fy)) and list(arrows.V) == pytest.approx(list(forces.Fz))
    assert max(abs(forces.Fy)) > 0.0
