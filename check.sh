#!/usr/bin/env bash
# Runs every test of the build that setup.sh made: the C++ tests (ctest) and the tests of the
# Python package (pytest, with the interpreter the build found). JOBS=N sets ctest's jobs.
set -euo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}

cmake --build --preset default
ctest --preset default -j "$jobs"

if [ ! -d build/python/terva ]; then
    echo "check.sh: the Python package was not built (see the configure messages); its tests are skipped"
    exit 0
fi
python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' build/CMakeCache.txt)
# The documentation site, when the build found Sphinx; its pages are tested below.
if grep -q '^TERVA_DOCS_SITE:INTERNAL=ON' build/CMakeCache.txt; then
    cmake --build --preset default --target docs
else
    echo "check.sh: Sphinx was not found (see the configure messages); the documentation site is not built"
    rm -rf build/docs/html  # so that its tests skip rather than check an old site
fi
status=0
TERVA_PYTHON_PATH=$PWD/build/python "${python:-python3}" -m pytest -q -p no:cacheprovider tests/python || status=$?
# pytest's 5: no tests were collected, which is no failure.
if [ $status -ne 0 ] && [ $status -ne 5 ]; then exit $status; fi
