#!/usr/bin/env bash
# Installs what is missing, builds velstro, and runs every test: the Linux
# build's, then the Windows build's under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)" "$@"

# The Windows build (mingw-w64), its tests under Wine, against the simulator
# just built.
VELSTRO_NATIVE_DEVSIM=build/default/sim/velstro-devsim scripts/windows-test.sh
