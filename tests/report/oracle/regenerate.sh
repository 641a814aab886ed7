#!/usr/bin/env bash
# Regenerates tests/data/report/edit_descriptors.txt from gfortran's formatted output.
# Only needed when rows are added to oracle.f90; the tests read the committed table.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
table="$here/../../data/report/edit_descriptors.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gfortran -o "$work/oracle" "$here/oracle.f90"
"$work/oracle" > "$table"
echo "wrote $table"
