#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs them from their
# committed seed corpora for the given number of seconds in all (default 60):
# two thirds for the upload job, one third for the image file reader, whose
# small grammar is covered sooner.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
loadfile_seconds=$((seconds / 3))
job_seconds=$((seconds - loadfile_seconds))

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/job" "$corpus/loadfile"
cp fuzz/corpus/* "$corpus/job"/
cp fuzz/loadfile_corpus/* "$corpus/loadfile"/

echo "== job_fuzzer, $job_seconds s"
build/fuzz/fuzz/job_fuzzer -max_total_time="$job_seconds" -max_len=8192 -timeout=10 \
    -print_final_stats=1 "$corpus/job" 2>&1 | tail -n 12
echo "== loadfile_fuzzer, $loadfile_seconds s"
build/fuzz/fuzz/loadfile_fuzzer -max_total_time="$loadfile_seconds" -max_len=8192 -timeout=10 \
    -dict=fuzz/loadfile.dict -print_final_stats=1 "$corpus/loadfile" 2>&1 | tail -n 12
