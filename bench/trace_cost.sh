#!/usr/bin/env bash
# What the byte trace (--log) costs a job: whole jobs against the simulator
# without pacing, the worst case for the trace (the line's pace would hide
# it), with and without --log, alternating, side by side in one run.
# Usage: bench/trace_cost.sh [build-dir] [rounds]
set -euo pipefail
build=${1:-build/default}
rounds=${2:-5}
cli="$build/cli/velstro-cli"
devsim="$build/sim/velstro-devsim"
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
head -c 4096 /dev/urandom >"$work/h8s_user.bin"
head -c 262144 /dev/urandom >"$work/app.bin"
"$devsim" --serve >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
port=$(head -1 "$work/sim.out")

seconds() {
    local start end
    start=$(date +%s.%N)
    "$cli" -q -p "$port" -l "$work/h8s_user.bin" -i "$work/app.bin" "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

plain=()
traced=()
for _ in $(seq "$rounds"); do
    plain+=("$(seconds)")
    traced+=("$(seconds --log "$work/trace.txt")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
p=$(median "${plain[@]}")
t=$(median "${traced[@]}")
echo "without --log: ${plain[*]} s (median $p)"
echo "with --log:    ${traced[*]} s (median $t); trace $(wc -l <"$work/trace.txt") lines, $(du -k "$work/trace.txt" | cut -f1) KiB"
echo "ratio (median with / without): $(echo "scale=3; $t / $p" | bc)"
