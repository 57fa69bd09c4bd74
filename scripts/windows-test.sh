#!/usr/bin/env bash
# Cross-builds velstro for Windows, builds the Linux simulator that the Wine
# tests play against (build/win-test), and runs the Windows tests under Wine.
# Arguments go to ctest (e.g. -L wine). VELSTRO_JOBS sets the parallel jobs.
# VELSTRO_NATIVE_DEVSIM names a Linux velstro-devsim already built, instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=${VELSTRO_JOBS:-$(nproc)}
devsim=${VELSTRO_NATIVE_DEVSIM:-}
if [ -z "$devsim" ]; then
    cmake -S . -B build/win-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELSTRO_BUILD_TESTS=OFF -DVELSTRO_BUILD_BENCH=OFF -DVELSTRO_BUILD_GUI=OFF >/dev/null
    cmake --build build/win-test -j"$jobs" --target velstro-devsim velstro-cli
    devsim=$PWD/build/win-test/sim/velstro-devsim
fi
cmake --preset windows -DVELSTRO_NATIVE_DEVSIM="$(realpath "$devsim")" >/dev/null
cmake --build --preset windows -j"$jobs"
ctest --preset windows "$@"
