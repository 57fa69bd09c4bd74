#!/usr/bin/env bash
# Cross-builds velstro for 64-bit Windows with mingw-w64 (preset "windows",
# build/win-dev). VELSTRO_JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"${VELSTRO_JOBS:-$(nproc)}" "$@"
