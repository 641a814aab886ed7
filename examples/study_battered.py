"""A study of the battered 2 x 3 group: the vertical and the lateral load of its first load case
(dead plus live), 3 x 5 runs. From the checkout:

    PYTHONPATH=build/python python3 -m terva study examples/study_battered.py --workers 4

writes study-battered/study.csv and study-battered/study.html.
"""

from pathlib import Path

import terva
from terva.study import Study


def apply(model, vertical, lateral):
    loads = model.load_cases[0].concentrated_loads
    loads[0].px = vertical  # along X
    loads[1].py = lateral   # along Y
    return model


study = Study(terva.read_deck(Path(__file__).with_name("group_2x3_battered.dat")),
              {"vertical": [1.0e6, 1.2e6, 1.4e6], "lateral": range(20000, 60001, 10000)},
              apply, folder="study-battered")
