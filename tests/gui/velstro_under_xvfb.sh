#!/bin/bash
# The desktop program in a real X server (Xvfb), driven like a user with
# xdotool: one whole upload against velstro-devsim, then a run without a
# port. Screenshots of the dialogs go to the output folder.
#
# Usage: velstro_under_xvfb.sh VELSTRO DEVSIM OUTPUT_DIR
# Exit status 77 (skipped) when Xvfb, xdotool, xwininfo or ImageMagick's
# import is missing.
set -u

VELSTRO=$(realpath "$1")
DEVSIM=$(realpath "$2")
OUT=$(realpath -m "$3")

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

echo "--- a whole upload against velstro-devsim --as COM1"
start_devsim --as COM1 --save "$WORK/saved.bin" --once --echo-delay-ms 1

# Started outside the image's folder: the loader is found only because
# choosing the image makes its folder the working directory.
start_velstro "$WORK" "$WORK/velstro1.log"
main=$MAIN

click_du "$main" 72 75 320 200           # Application Program
chooser=$(wait_window Open) || fail "Application Program opened no file dialog"
press "$chooser" ctrl+l                  # type the location
xdotool type --delay 10 "$WORK/run/image.bin"
sleep 0.3
press "$chooser" Return
wait_gone "$chooser" || fail "the file dialog stayed open"
click_du "$main" 181 75 320 200          # the image's name field
press "$main" Tab                        # on to the port list
press "$main" Down                       # COM1, the list's first entry
sleep 0.3
import -window "$main" "$OUT/main-dialog.png"

# The system menu's About entry, in the context menu; A is its access key.
eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/MAIN_/')"
xdotool mousemove --sync $((MAIN_X + MAIN_WIDTH / 2)) $((MAIN_Y + MAIN_HEIGHT * 3 / 4)) click 3
sleep 0.5
import -window root -crop "$((MAIN_WIDTH + 200))x$((MAIN_HEIGHT + 100))+$MAIN_X+$MAIN_Y" \
    "$OUT/about-entry.png"
xdotool key a
about=$(wait_window "バージョン情報 velstro") || fail "the About entry opened no About box"
import -window "$about" "$OUT/about-box.png"
press "$about" Return
wait_gone "$about" || fail "OK did not close the About box"

click_du "$main" 262 15 320 200          # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
import -window "$progress" "$OUT/progress-idle.png"
click_du "$progress" 154 14 186 95       # OK
sleep 1.2                                # the loader goes out, one echo a millisecond
import -window "$progress" "$OUT/progress-dialog.png"

box=$(wait_window velstro "$main") || fail "no completion box appeared"
import -window root "$OUT/completion-box.png"
press "$box" Return
wait_gone "$box" || fail "the completion box stayed"
sleep 0.3
import -window "$progress" "$OUT/progress-finished.png"

press "$progress" Escape                 # Cancel in the progress dialog
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
click_du "$main" 262 37 320 200          # Cancel in the main dialog
expect_exit "$APP" 0

reap "$SIM" || fail "velstro-devsim saw no complete job: $(cat "$WORK/devsim.out")"
head -c 262144 "$WORK/run/image.bin" >"$WORK/expected.bin"
cmp "$WORK/saved.bin" "$WORK/expected.bin" ||
    fail "the device holds other bytes than the image's first 262,144"
echo "the device holds the image's first 262,144 bytes"

echo "--- no port chosen: Port Open Error ends the program with 1"
start_velstro "$WORK/run" "$WORK/velstro2.log"
main=$MAIN
click_du "$main" 181 75 320 200
xdotool type --delay 10 image.bin
click_du "$main" 262 15 320 200          # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_du "$progress" 154 14 186 95       # OK
box=$(wait_window velstro "$main") || fail "no Port Open Error box appeared"
import -window root "$OUT/port-open-error.png"
press "$box" Return
expect_exit "$APP" 1

check_home
echo "nothing was written to HOME"
echo "PASS"
