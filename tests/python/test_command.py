"""python3 -m terva INPUT -o OUT --plots DIR: the files of the run and every figure in PNG and SVG."""

import subprocess
import sys

from conftest import EXAMPLES, PACKAGE_PATH

GROUP_3D = next(p for p in EXAMPLES if p.stem == "group_3d")


def test_the_command_writes_the_files_and_the_figures(tmp_path):
    env = {"PYTHONPATH": PACKAGE_PATH, "PATH": "/usr/bin:/bin"}
    done = subprocess.run([sys.executable, "-m", "terva", str(GROUP_3D), "-o", str(tmp_path / "out"),
                           "--plots", str(tmp_path / "plots")], capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "out" / "group_3d.out").is_file()
    figures = sorted(p.name for p in (tmp_path / "plots").iterdir())
    # Two load cases and one combination: profiles and a plan each; the three curve figures.
    stems = [f"{kind}_{run}" for kind, run in (("case", 1), ("case", 2), ("combination", 1))]
    expected = [f"{what}_{s}" for s in stems for what in ("plan", "profiles")] + ["load_settlement", "py_curves",
                                                                               "torque_rotation"]
    assert figures == sorted(f"{n}.{ext}" for n in expected for ext in ("png", "svg"))
    assert all((tmp_path / "plots" / f).stat().st_size > 0 for f in figures)


def test_a_stop_gives_exit_code_1_and_the_reason(tmp_path):
    bad = tmp_path / "bad.dat"
    bad.write_text(GROUP_3D.read_text().replace("120.0 120.0 36.0", "120.0 1x0.0 36.0"))
    env = {"PYTHONPATH": PACKAGE_PATH, "PATH": "/usr/bin:/bin"}
    done = subprocess.run([sys.executable, "-m", "terva", str(bad), "-o", str(tmp_path / "out")],
                          capture_output=True, text=True, env=env)
    assert done.returncode == 1
    assert "status 104" in done.stderr and "found '1x0.0'" in done.stderr
