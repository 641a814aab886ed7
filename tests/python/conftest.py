"""The package under test is the one the build made: build/python of the checkout, or the
folder that TERVA_PYTHON_PATH names."""

import os
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")

ROOT = Path(__file__).resolve().parents[2]
PACKAGE_PATH = os.environ.get("TERVA_PYTHON_PATH", str(ROOT / "build" / "python"))
sys.path.insert(0, PACKAGE_PATH)

EXAMPLES = sorted((ROOT / "examples").glob("*.dat")) + sorted((ROOT / "tests" / "data").glob("*.dat"))
CLOCK = (2024, 3, 5, 9, 7, 30)
