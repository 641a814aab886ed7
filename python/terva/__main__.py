"""python3 -m terva INPUT [-o OUT] [--plots DIR]: one analysis, its files and its figures;
python3 -m terva study STUDY.py [--workers N] [--scheduler ADDRESS]: a parametric study."""

from __future__ import annotations

import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")  # figures are written to files; no display is needed

from . import AnalysisError, Error, plots, run  # noqa: E402


def write_figure(fig, folder: str, name: str, written: list) -> None:
    for ext in ("png", "svg"):
        path = os.path.join(folder, f"{name}.{ext}")
        fig.savefig(path)
        written.append(path)


def main(argv=None) -> int:
    argv = sys.argv[1:] if argv is None else list(argv)
    if argv[:1] == ["study"]:  # python3 -m terva study STUDY.py: a parametric study
        from .study import main as study_main

        return study_main(argv[1:])
    parser = argparse.ArgumentParser(prog="python3 -m terva", description="Runs the pile-group analysis engine on one input data file.")
    parser.add_argument("input", help="input data file")
    parser.add_argument("-o", "--output", help="output folder (default: INPUT-results in the current folder)")
    parser.add_argument("--plots", metavar="DIR", help="write the figures as PNG and SVG into DIR")
    parser.add_argument("--groups", help="pile groups of the profile figures, e.g. 1,3 (default: all, at most 12)")
    parser.add_argument("-q", "--quiet", action="store_true", help="do not show the progress")
    args = parser.parse_args(argv)

    out = args.output or os.path.basename(args.input) + "-results"
    try:
        res = run(args.input, out=out, progress=not args.quiet)
    except Error as e:
        print(f"terva: status {e.status}: {e.reason}", file=sys.stderr)
        return 1
    print(f"terva: status 0: {len(res.cap)} runs; files in {out}")
    for w in res.warnings:
        print("  warning: " + w.replace("\n", " ").replace("*", "").strip())

    if args.plots:
        os.makedirs(args.plots, exist_ok=True)
        written: list = []
        groups = [int(g) for g in args.groups.split(",")] if args.groups else sorted(res.groups.group)[:12]
        # The runs that carried a load (completed, or at part of the load).
        cap = res.cap
        runs = cap[cap.run_kind.isin(["case", "combination"]) & cap.outcome.isin([1, 2])]
        for row in runs.itertuples(index=False):
            kind = row.run_kind.replace(" ", "_")
            fig = plots.profiles(res, groups=groups, runs=[(row.run_kind, row.run)])
            write_figure(fig, args.plots, f"profiles_{kind}_{row.run}", written)
            write_figure(plots.pile_plan(res, row.run_kind, row.run), args.plots, f"plan_{kind}_{row.run}", written)
        if not res.py_curves.empty:
            write_figure(plots.py_curves(res), args.plots, "py_curves", written)
        if not res.load_settlement.empty:
            write_figure(plots.load_settlement(res), args.plots, "load_settlement", written)
        if not res.torque_rotation.empty:
            write_figure(plots.torque_rotation(res), args.plots, "torque_rotation", written)
        print(f"terva: {len(written)} figure files in {args.plots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
