#!/bin/bash
# The desktop program under Xvfb: time from start to the main dialog on
# screen, the UI thread's CPU share while a paced upload runs (its 50 ms
# timer and the redraws), and the program's peak resident memory.
#
# Usage: bench/gui_bench.sh [BUILD_DIR]   (default build/default)
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/default}")
VELSTRO="$build/ui/velstro"
DEVSIM="$build/sim/velstro-devsim"
OUT=$(mktemp -d)
# shellcheck source=../tests/gui/xvfb_lib.sh
. "$top/tests/gui/xvfb_lib.sh"

start_devsim --as COM1 --paced --once

# Start to mapped, five times.
starts=()
for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    (cd "$WORK/run" && exec "$VELSTRO") >"$WORK/velstro.log" 2>&1 &
    APP=$!
    until xdotool search --onlyvisible --name '^velstro$' >/dev/null 2>&1; do sleep 0.005; done
    starts+=($((($(date +%s%N) - t0) / 1000000)))
    kill "$APP"; wait "$APP" 2>/dev/null
done
echo "start to main dialog mapped: ${starts[*]} ms"

(cd "$WORK/run" && exec "$VELSTRO") >"$WORK/velstro.log" 2>&1 &
APP=$!
PIDS+=($APP)
main=$(wait_window velstro) || fail "the main dialog did not appear"
click_du "$main" 181 75 320 200
xdotool type --delay 5 image.bin
press "$main" Tab
press "$main" Down
click_du "$main" 262 15 320 200
progress=$(wait_window Dialog) || fail "no progress dialog"
ticks() { awk '{print $14 + $15}' "/proc/$APP/task/$APP/stat"; }
hz=$(getconf CLK_TCK)
c0=$(ticks); t0=$(date +%s%N)
click_du "$progress" 154 14 186 95
for _ in $(seq 1200); do
    box=$(xdotool search --onlyvisible --name '^velstro$' 2>/dev/null | grep -v "^$main\$" | head -n 1)
    [ -n "$box" ] && break
    sleep 0.1
done
c1=$(ticks); t1=$(date +%s%N)
[ -n "$box" ] || fail "the upload did not complete"
awk -v c=$((c1 - c0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN {
    cpu = c / hz; wall = ns / 1e9
    printf "paced upload: %.1f s; UI thread CPU %.2f s = %.2f%% of one core (target under 1%%)\n", wall, cpu, 100 * cpu / wall }'
echo "peak resident memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$APP/status")"
press "$box" Return
wait_gone "$box"
press "$progress" Escape
wait_gone "$progress"
click_du "$main" 262 37 320 200
expect_exit "$APP" 0
rm -rf "$OUT"
