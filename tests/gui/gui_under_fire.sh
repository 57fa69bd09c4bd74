#!/bin/bash
# Cancel pressed at random instants in the desktop program: each run starts
# velstro against a fresh simulated device, starts the upload and presses
# Cancel after a random delay. The program must never crash or freeze, and
# the port must be free afterwards.
#
# Usage: gui_under_fire.sh VELSTRO DEVSIM OUTPUT_DIR [RUNS]
# VELSTRO_SEED repeats a run's delays. Exit status 77 (skipped) when Xvfb or
# the X tools are missing.
set -u

VELSTRO=$(realpath "$1")
DEVSIM=$(realpath "$2")
OUT=$(realpath -m "$3")
RUNS=${4:-3}
SEED=${VELSTRO_SEED:-$RANDOM}
RANDOM=$SEED
echo "seed $SEED (VELSTRO_SEED=$SEED repeats these delays)"

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

for run in $(seq "$RUNS"); do
    # The loader's echoes come a millisecond late, so a job lasts a few
    # seconds and the delays below land in every phase up to the image.
    # --serve keeps the terminal after a job that completed before the Cancel.
    "$DEVSIM" --as COM1 --serve --echo-delay-ms 1 >"$WORK/devsim.out" 2>&1 &
    SIM=$!
    PIDS+=($SIM)
    for _ in $(seq 100); do [ -s "$WORK/devsim.out" ] && break; sleep 0.05; done
    pty=$(head -n 1 "$WORK/devsim.out")
    [ -n "$pty" ] || fail "run $run: velstro-devsim printed no terminal"

    (cd "$WORK/run" && exec "$VELSTRO") >"$WORK/velstro.log" 2>&1 &
    APP=$!
    PIDS+=($APP)
    main=$(wait_window velstro) || fail "run $run: the main dialog did not appear"
    click_du "$main" 181 75 320 200      # the image's name field
    xdotool type --delay 5 image.bin
    press "$main" Tab
    press "$main" Down                   # COM1
    click_du "$main" 262 15 320 200      # Start
    progress=$(wait_window Dialog) || fail "run $run: Start opened no progress dialog"
    click_du "$progress" 154 14 186 95   # OK

    delay_ms=$((RANDOM % 4500))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    press "$progress" Escape             # Cancel
    wait_gone "$progress" || fail "run $run: Cancel after ${delay_ms} ms did not end the progress dialog"

    # A phase cut short may still say so; the box belongs to the worker.
    if box=$(timeout 1 bash -c "$(declare -f wait_window); wait_window velstro $main"); then
        press "$box" Return
        wait_gone "$box" || fail "run $run: a message box stayed"
    fi
    kill -0 "$APP" 2>/dev/null || fail "run $run: velstro ended after Cancel at ${delay_ms} ms"
    flock -n -x "$pty" true || fail "run $run: the port is still held after Cancel at ${delay_ms} ms"

    click_du "$main" 262 37 320 200      # Cancel in the main dialog
    expect_exit "$APP" 0
    kill "$SIM" 2>/dev/null
    wait "$SIM" 2>/dev/null
    echo "run $run: Cancel after ${delay_ms} ms, program responsive, port free"
done
echo "PASS: $RUNS runs"
