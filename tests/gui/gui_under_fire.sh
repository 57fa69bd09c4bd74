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

started=$SECONDS
for run in $(seq "$RUNS"); do
    run_started=$SECONDS
    CONTEXT="run $run"
    # The loader's echoes come a millisecond late, so a job lasts a few
    # seconds and the delays below land in every phase up to the image.
    # --serve keeps the terminal after a job that completed before the Cancel.
    start_devsim --as COM1 --serve --echo-delay-ms 1
    start_velstro "$WORK/run" "$WORK/velstro.log"
    click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME" # the image's name field
    xdotool type --delay 5 image.bin
    press "$MAIN" Tab
    press "$MAIN" Down                   # COM1
    click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
    progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
    click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK

    delay_ms=$((RANDOM % 4500))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    press "$progress" Escape             # Cancel
    wait_gone "$progress" || fail "Cancel after ${delay_ms} ms did not end the progress dialog"

    # A phase cut short may still say so; the box belongs to the worker,
    # which, on a loaded machine, may take more than a second to show it.
    box_seen=
    if box=$(timeout 3 bash -c "$(declare -f wait_window); wait_window velstro $MAIN"); then
        press "$box" Return
        wait_gone "$box" || fail "a message box stayed"
        box_seen=", a box closed"
    fi
    kill -0 "$APP" 2>/dev/null || fail "velstro ended after Cancel at ${delay_ms} ms"
    flock -n -x "$PTY" true || fail "the port is still held after Cancel at ${delay_ms} ms"

    click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDCANCEL" # Cancel in the main dialog
    expect_exit "$APP" 0
    # The simulator ends with 0 or 1 (a job completed or not); anything else
    # is its own fault.
    kill "$SIM" 2>/dev/null
    reap "$SIM"
    status=$?
    [ "$status" -le 1 ] || harness_fail "velstro-devsim ended with status $status"
    echo "run $run: Cancel after ${delay_ms} ms${box_seen}, program responsive, port free ($((SECONDS - run_started)) s)"
done
echo "PASS: $RUNS runs in $((SECONDS - started)) s"
