"""The `tutorial` directive: runs a tutorial script when the site builds and shows its source,
what it printed and the matplotlib figures it made (every Figure left in its variables)."""

import contextlib
import io
import os
import runpy
from pathlib import Path

from docutils import nodes
from matplotlib.figure import Figure
from sphinx.util.docutils import SphinxDirective


class Tutorial(SphinxDirective):
    required_arguments = 1  # the script, relative to the documentation's folder

    def run(self):
        script = Path(self.env.srcdir, self.arguments[0])
        self.env.note_dependency(str(script))
        source = script.read_text(encoding="utf-8")
        printed = io.StringIO()
        here = os.getcwd()
        # The scripts are written to run from the top of the checkout.
        os.chdir(self.config.tutorial_working_directory)
        try:
            with contextlib.redirect_stdout(printed):
                variables = runpy.run_path(str(script), run_name="__main__")
        finally:
            os.chdir(here)
        result = [nodes.literal_block(source, source, language="python")]
        if printed.getvalue():
            text = printed.getvalue()
            result.append(nodes.paragraph(text="It prints:"))
            result.append(nodes.literal_block(text, text, language="text"))
        # The figures are written beside the site, and copied into it as its images.
        folder = Path(self.env.app.outdir).parent / "tutorial_figures"
        folder.mkdir(parents=True, exist_ok=True)
        page = Path(self.env.doc2path(self.env.docname)).parent
        figures = [v for v in variables.values() if isinstance(v, Figure)]
        for i, figure in enumerate(figures, 1):
            image = folder / f"{script.stem}_{i}.png"
            figure.savefig(image, dpi=80)
            result.append(nodes.image(uri=os.path.relpath(image, page), alt=f"figure {i} of {script.name}"))
        return result


def setup(app):
    app.add_config_value("tutorial_working_directory", ".", "env")
    app.add_directive("tutorial", Tutorial)
    return {"parallel_read_safe": False}
