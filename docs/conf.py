# The documentation site of TERVA, built by the `docs` target of the build (offline, with
# warnings as errors): `cmake --build --preset default --target docs` writes build/docs/html.
import os
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]

# The Python package is the one the build made; the build passes its folder.
package_path = os.environ.get("TERVA_PYTHON_PATH")
if not package_path:
    raise RuntimeError("TERVA_PYTHON_PATH must name the folder of the built package (build/python); "
                       "build the site with the docs target")
sys.path.insert(0, package_path)
sys.path.insert(0, str(ROOT / "docs" / "_ext"))

import terva  # noqa: E402

project = "TERVA"
author = "the TERVA developers"
copyright = "the TERVA developers"
version = release = terva.__version__

extensions = [
    "myst_parser",
    "sphinx.ext.autodoc",
    "sphinx.ext.napoleon",
    "tutorial",
]
source_suffix = {".rst": "restructuredtext", ".md": "markdown"}
exclude_patterns = ["_ext"]
myst_heading_anchors = 4
myst_enable_extensions = ["colon_fence"]

# The API reference follows the package's own order and names.
napoleon_google_docstring = False
napoleon_numpy_docstring = True
# The types of the parameters are text ("float or (top, bottom)"), not references.
napoleon_use_param = False
napoleon_use_rtype = False
autodoc_member_order = "bysource"
autodoc_typehints = "description"
autodoc_default_options = {"members": True, "show-inheritance": True}
# Types of the libraries the package returns are named, not linked: the site is built offline,
# without intersphinx.
nitpick_ignore_regex = [
    (r"py:.*", r"(pd|pandas|np|numpy|matplotlib|mpl|Figure|Axes|os|threading|pathlib|dask|distributed)(\..*)?"),
    (r"py:.*", r"(PathLike|Value|Path|Any|Callable|Iterable|Mapping|Sequence|Optional|Union|List|Tuple|Dict)"),
    (r"py:.*", r"(typing|collections\.abc)\..*"),
]

# The tutorials run when the site builds, from the top of the checkout (they read examples/);
# their figures are written beside the site and copied into it.
tutorial_working_directory = str(ROOT)

# Read the Docs' theme (Debian's python3-sphinx-rtd-theme): the most widely used Sphinx theme,
# kept by the Read the Docs project for many years and packaged by Debian in step with its
# Sphinx, with a conservative, stable set of options; its pages need no network.
html_theme = "sphinx_rtd_theme"
html_title = f"TERVA {release}"
html_show_sourcelink = False
html_theme_options = {"navigation_depth": 3}
html_static_path = ["_static"]
html_css_files = ["tables.css"]
