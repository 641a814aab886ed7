#!/usr/bin/env bash
# Sets a fresh Debian machine up: installs the packages that are missing, builds everything
# (the engine, the runner, the tests, the Python package) and runs an example, with the
# runner and with the Python package. Run it as root or with sudo at hand.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/packages.sh
install_missing "${terva_packages[@]}"

cmake --preset default
cmake --build --preset default

./build/terva -o out examples/group_3d.dat
if [ -d build/python/terva ]; then
    python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' build/CMakeCache.txt)
    PYTHONPATH=build/python "${python:-python3}" -m terva examples/group_3d.dat -o out/python --plots out/plots -q
fi
