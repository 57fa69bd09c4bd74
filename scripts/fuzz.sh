#!/usr/bin/env bash
# Builds the libFuzzer target (clang, ASan+UBSan) and runs it for the given
# number of seconds (default 60) from the committed seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus"/
build/fuzz/fuzz/job_fuzzer -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
    "$corpus" 2>&1 | tail -n 12
