#!/usr/bin/env bash
# Builds and runs the tests under AddressSanitizer + UndefinedBehaviorSanitizer
# and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for preset in asan tsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)"
    # The soak suites stay out, as in the test command, and so do the X server
    # runs of the GTK program: GTK itself is not built with the sanitizers
    # (the scripted dialog tests do run). The QEMU guest and the package run
    # the default build's programs in the test command. A preset's own filter would override
    # -LE, so the build folder is named instead.
    ctest --test-dir "build/$preset" -j"$(nproc)" -LE 'gui|soak|qemu|package' --output-on-failure --timeout 600
done
