"""A three-dimensional pile group: run it, check its outcomes, look at its results."""
import terva
from terva import plots

res = terva.run("examples/group_3d.dat", progress=False)
print("every run completed:", res.ok)
print(res.outcomes)

units = res.cap.attrs["units"]
print(f"cap displacement (ux, uy in {units['ux']}):")
print(res.cap[["run_kind", "run", "outcome", "Fx", "ux", "uy"]])

heads = res.pile_heads.query("run_kind == 'case' and run == 1 and frame == 'global'")
print(heads[["group", "Fx", "Fy", "Mz"]])

fig = plots.profiles(res, groups=[1, 2], runs=[("case", 1)])
