#!/usr/bin/env bash
# Builds and runs the tests under AddressSanitizer + UndefinedBehaviorSanitizer
# (clang, whose -Wthread-safety also checks the declared locking of the
# programs, tests and benchmarks as they compile) and under ThreadSanitizer
# (gcc).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for preset in asan tsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)"
    # The X server runs of the GTK program stay out: GTK itself is not built
    # with the sanitizers (the scripted dialog tests do run). The QEMU guest
    # and the package run the default build's programs in the test command.
    # The soak suites run only in their own configuration (-C soak).
    ctest --preset "$preset" -j"$(nproc)" -LE 'gui|qemu|package'
done
