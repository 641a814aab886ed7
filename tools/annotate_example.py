"""Annotates an input data file with the deck writer's comments.

    TERVA_PYTHON_PATH=build/python /usr/bin/python3 tools/annotate_example.py FILE [DESCRIPTION]

After every record of FILE the comment that the deck writer writes for it is placed, in place
of any comment the line had; the values keep the text they were written with. DESCRIPTION, a
sentence on what the example shows, follows the comment of the first record (the control
record), the first line after the titles that the reader leaves a comment on. The file must
hold one record per line, as the writer writes it.
"""
import os
import sys

sys.path.insert(0, os.environ.get("TERVA_PYTHON_PATH", "build/python"))
import terva  # noqa: E402

COLUMN = 40  # where a comment starts when the values leave room, as the writer places it


def annotated(path, description=None):
    with open(path, encoding="latin-1") as f:
        have = f.read().split("\n")
    if have and have[-1] == "":
        have.pop()
    want = terva.read_deck(path).deck_text(comments=True).split("\n")
    if want and want[-1] == "":
        want.pop()
    if len(have) != len(want):
        raise SystemExit(f"{path}: {len(have)} lines, but the writer writes {len(want)}: one record per line, please")
    out = []
    first = True
    for mine, theirs in zip(have, want):
        at = theirs.find(" ! ")
        if at < 0:
            out.append(mine)
            continue
        values = mine.split("!", 1)[0].rstrip()
        comment = theirs[at:].strip()
        if first and description:
            comment += " -- " + description
        first = False
        pad = COLUMN - len(values) if len(values) + 2 <= COLUMN else 3
        out.append(values + " " * pad + comment)
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    text = annotated(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
    with open(sys.argv[1], "w", encoding="latin-1", newline="\n") as f:
        f.write(text)
