"""The report of a study: one HTML file that needs nothing else (no network, no other file),
with the table of the runs, the plots of the chosen results against each parameter as inline
SVG, and links to the files of each run by relative path. The plots draw only the runs that
completed; a run that stopped, or whose worst outcome is not a completed analysis, stays in the
table with its status, reason and outcome text, and every plot says how many runs it leaves
out."""

from __future__ import annotations

import html
import io
import math
import os
import time
from numbers import Real
from pathlib import Path

import numpy as np
import pandas as pd
from matplotlib import rc_context
from matplotlib.cm import ScalarMappable
from matplotlib.colors import Normalize
from matplotlib.figure import Figure

# At most this many lines in one panel, one per combination of the other parameters; beyond
# it the runs are drawn as points.
MAX_LINES = 8

# The files of a run that the table links, by extension.
_LINKS = [(".dat", "deck"), (".out", "report"), (".sum", "summary"), (".res", "results")]

_STYLE = """
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.5em; }
figure { margin: 1em 0; } figure svg { max-width: 100%; height: auto; }
figcaption { font-size: 0.9em; color: #555; }
table { border-collapse: collapse; font-size: 0.85em; }
th, td { border: 1px solid #ccc; padding: 2px 6px; text-align: right; white-space: nowrap; }
th { background: #eee; cursor: pointer; position: sticky; top: 0; }
td.text { text-align: left; white-space: normal; min-width: 6em; }
td.reason:not(:empty) { min-width: 24em; }
div.scroll { overflow-x: auto; }
tr.failed td { background: #fde2e2; }
tr.incomplete td { background: #fdf5d8; }
"""

# Sorting of the table by a click on a column's heading (again: the other way round).
_SCRIPT = """
document.querySelectorAll("#runs th").forEach(function (th, column) {
  th.addEventListener("click", function () {
    var body = document.querySelector("#runs tbody");
    var rows = Array.from(body.rows);
    var up = th.dataset.order !== "up";
    th.dataset.order = up ? "up" : "down";
    function key(row) {
      var v = row.cells[column].dataset.v;
      var x = parseFloat(v);
      return isNaN(x) ? v : x;
    }
    rows.sort(function (a, b) {
      var x = key(a), y = key(b);
      var c = typeof x === typeof y ? (x < y ? -1 : x > y ? 1 : 0) : (typeof x === "number" ? -1 : 1);
      return up ? c : -c;
    });
    rows.forEach(function (r) { body.appendChild(r); });
  });
});
"""


def _is_number(v) -> bool:
    return isinstance(v, Real) and not isinstance(v, bool)


def _label(name: str, units: dict) -> str:
    unit = units.get(name)
    return f"{name} [{unit}]" if unit and unit != "-" else name


def completed(table: pd.DataFrame) -> pd.Series:
    """The runs that completed: no stop, and every load case and combination completed."""
    from .study import COMPLETED

    done = table.status == 0
    return done & (table.outcome == COMPLETED) if "outcome" in table else done


def _plotted(table: pd.DataFrame) -> list:
    """The results worth a panel: numbers, not all missing or zero among the completed runs."""
    ok = table[completed(table)]
    out = []
    for c in table.attrs.get("results", []):
        if c in ("outcome", "outcome_text"):
            continue
        v = pd.to_numeric(ok[c], errors="coerce")
        if v.notna().any() and (v.fillna(0) != 0).any():
            out.append(c)
    return out


def _svg(fig: Figure, salt: str) -> str:
    buf = io.StringIO()
    # Text as text (no glyphs to embed) and ids of their own in every figure of the page.
    with rc_context({"svg.fonttype": "none", "svg.hashsalt": salt}):
        fig.savefig(buf, format="svg")
    text = buf.getvalue()
    return text[text.index("<svg"):]


def parameter_figure(table: pd.DataFrame, parameter: str) -> Figure:
    """One panel per chosen result against `parameter`: a line for every combination of the
    other parameters, in the colours of a scale when one other parameter has many values,
    points when several others have; only the runs that completed are drawn."""
    units = table.attrs.get("units", {})
    names = table.attrs.get("parameters", [])
    descriptions = table.attrs.get("descriptions", {})
    results = _plotted(table)
    ok = table[completed(table)]
    others = [n for n in names if n != parameter and ok[n].nunique(dropna=False) > 1]
    numeric = all(_is_number(v) for v in ok[parameter])
    # Categories along the axis, in the order of the runs.
    positions = {} if numeric else {c: i for i, c in enumerate(dict.fromkeys(map(str, ok[parameter])))}
    x_of = (lambda s: s.astype(float)) if numeric else (lambda s: s.astype(str).map(positions))
    if not others:
        groups = [((), ok)]
    else:
        groups = [(k if isinstance(k, tuple) else (k,), g)
                  for k, g in ok.groupby(others if len(others) > 1 else others[0], sort=False)]
    scale = None
    if len(groups) > MAX_LINES and len(others) == 1 and all(_is_number(k[0]) for k, _ in groups):
        values = [float(k[0]) for k, _ in groups]
        scale = ScalarMappable(Normalize(min(values), max(values)), "viridis")
    as_lines = len(groups) <= MAX_LINES or scale is not None

    columns = min(3, max(len(results), 1))
    rows = max(1, math.ceil(len(results) / columns))
    fig = Figure(figsize=(4.2 * columns, 3.0 * rows), constrained_layout=True)
    axes = fig.subplots(rows, columns, squeeze=False).ravel()
    for ax, name in zip(axes, results):
        for key, g in groups:
            g = g.assign(_x=x_of(g[parameter])).sort_values("_x")
            y = pd.to_numeric(g[name], errors="coerce")
            if scale is not None:
                ax.plot(g._x, y, marker="o", markersize=2, linewidth=1, color=scale.to_rgba(float(key[0])))
            elif as_lines:
                label = ", ".join(f"{n} = {v}" for n, v in zip(others, key)) or None
                ax.plot(g._x, y, marker="o", markersize=3, label=label)
            else:
                ax.plot(g._x, y, linestyle="none", marker="o", markersize=3, color="C0")
        ax.set_xlabel(_label(parameter, units))
        ax.set_ylabel(_label(name, units))
        ax.set_title(descriptions.get(name, name), fontsize=9)
        if not numeric:
            ax.set_xticks(range(len(positions)), list(positions))
        ax.grid(True, alpha=0.3)
    for ax in axes[len(results):]:
        ax.set_visible(False)
    if scale is not None and results:
        fig.colorbar(scale, ax=list(axes[:len(results)]), label=_label(others[0], units), shrink=0.6)
    elif as_lines and others and results:
        axes[0].legend(fontsize=7)
    return fig


def _cell(v, exact: bool = False) -> str:
    """A cell of the table; `data-v` holds the value that sorting uses. A float is shown with
    four digits (all of them in its tooltip) unless `exact` (a parameter, as given)."""
    if _is_number(v) and not isinstance(v, (int, np.integer)) and not exact:
        if math.isnan(v):
            return '<td data-v=""></td>'
        return f'<td data-v="{v!r}" title="{v!r}">{v:.4g}</td>'
    if isinstance(v, (int, np.integer, bool, np.bool_)):
        return f'<td data-v="{int(v)}">{html.escape(str(v))}</td>'
    if _is_number(v):
        return f'<td data-v="{v!r}">{html.escape(str(v))}</td>'
    text = html.escape("" if v is None else str(v))
    return f'<td class="text" data-v="{text}">{text}</td>'


def _outcome(r) -> str:
    """The text of a run's worst outcome record ("" when it has none)."""
    text = r.get("outcome_text")
    return text if isinstance(text, str) else ""


def _outcome_cell(r) -> str:
    """The outcome of a run as its record's text, sorted by its code."""
    code = r.get("outcome")
    key = "" if code is None or code != code else f"{int(code)}"
    return f'<td class="text" data-v="{key}">{html.escape(_outcome(r))}</td>'


def _links(root: Path, report_dir: Path, folder) -> str:
    if not isinstance(folder, str) or not folder:  # a run whose deck could not be made
        return '<td class="text"></td>'
    run = root / folder
    links = []
    for ext, what in _LINKS:
        found = sorted(run.glob(f"*{ext}"))
        if found:
            href = Path(os.path.relpath(found[0], report_dir)).as_posix()
            links.append(f'<a href="{html.escape(href)}">{what}</a>')
    href = Path(os.path.relpath(run, report_dir)).as_posix()
    links.append(f'<a href="{html.escape(href)}/">folder</a>')
    return '<td class="text">' + " ".join(links) + "</td>"


def write_report(table: pd.DataFrame, path, root) -> Path:
    """Writes the report of a study's `table` to `path`; `root` is the study's folder, to
    which the table's `folder` column is relative."""
    path, root = Path(path), Path(root)
    path.parent.mkdir(parents=True, exist_ok=True)
    units = table.attrs.get("units", {})
    names = table.attrs.get("parameters", [])
    results = table.attrs.get("results", [])
    descriptions = table.attrs.get("descriptions", {})
    title = table.attrs.get("title", "study")
    done = completed(table)
    stopped = table.status != 0
    incomplete = ~done & ~stopped
    left_out = len(table) - int(done.sum())

    counts = ", ".join(f"{html.escape(n)} ({table[n].nunique()} values)" for n in names)
    parts = [
        "<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
        f"<title>Study: {html.escape(title)}</title><style>{_STYLE}</style></head><body>",
        f"<h1>Study: {html.escape(title)}</h1>",
        f'<p id="summary">{len(table)} runs: {int(done.sum())} completed, {left_out} failed '
        f"({int(incomplete.sum())} with a load case or combination that did not complete, "
        f"{int(stopped.sum())} stopped); "
        f"parameters: {counts or 'none'}. Written {time.strftime('%Y-%m-%d %H:%M')}.</p>",
    ]
    if left_out:
        parts.append('<ul id="failures">')
        for run, r in table[~done].iterrows():
            if r.status != 0:
                parts.append(f"<li>run {run}: status {r.status}: {html.escape(str(r.reason))}</li>")
            else:
                parts.append(f"<li>run {run}: {html.escape(_outcome(r) or 'no load case or combination')}</li>")
        parts.append("</ul>")

    # What every plot leaves out: the same runs in each, those that did not complete.
    omitted = (f"{left_out} of the {len(table)} runs left out: {int(stopped.sum())} stopped, "
               f"{int(incomplete.sum())} did not complete" if left_out else "no run left out")
    plotted = _plotted(table)
    if plotted and names and done.any():
        parts.append("<h2>Results against each parameter</h2>")
        for i, n in enumerate(names):
            fig = parameter_figure(table, n)
            parts.append(f'<figure class="plot" id="plot-{i + 1}">{_svg(fig, f"p{i + 1}")}'
                         f"<figcaption>The results of the {int(done.sum())} completed runs against {html.escape(n)}; "
                         f"{omitted}.</figcaption></figure>")
    elif names:
        parts.append(f'<p id="no-plots">No plots: no run completed ({omitted}).</p>')

    parts.append("<h2>Runs</h2>")
    shown = [c for c in results if c not in ("outcome", "outcome_text")]
    header = ["run"] + names + ["status", "reason"] + (["outcome"] if "outcome" in table else []) + shown + ["seconds", "reports"]
    parts.append('<div class="scroll"><table id="runs"><thead><tr>')
    for h in header:
        tip = descriptions.get(h)
        tip = f' title="{html.escape(tip)}"' if tip else ""
        parts.append(f"<th{tip}>{html.escape(_label(h, units))}</th>")
    parts.append("</tr></thead><tbody>")
    for run, r in table.iterrows():
        # A stop of the analysis, or a load case or combination that did not complete.
        cls = ' class="failed"' if r.status != 0 else ("" if done[run] else ' class="incomplete"')
        cells = ([_cell(run)] + [_cell(r[c], exact=True) for c in names]
                 + [_cell(r.status), _cell(r.reason).replace('class="text"', 'class="text reason"')]
                 + ([_outcome_cell(r)] if "outcome" in table else [])
                 + [_cell(r[c]) for c in shown + ["seconds"]])
        parts.append(f"<tr{cls}>" + "".join(cells) + _links(root, path.parent, r.folder) + "</tr>")
    parts.append("</tbody></table></div>")
    parts.append(f"<script>{_SCRIPT}</script></body></html>")
    path.write_text("\n".join(parts), encoding="utf-8")
    return path
