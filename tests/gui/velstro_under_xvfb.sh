#!/bin/bash
# The desktop program in a real X server (Xvfb), driven like a user with
# xdotool: --help and --version without a display, one whole upload against
# velstro-devsim, a name typed over a chosen file, a run without a port, an
# image chosen in the file dialog by a name that is not UTF-8, a second job
# behind the first job's box, the main dialog closed under "Port Open Error",
# and SIGTERM during a job.
# Screenshots of the dialogs go to the output folder.
#
# Usage: velstro_under_xvfb.sh VELSTRO DEVSIM OUTPUT_DIR
# Exit status 77 (skipped) when Xvfb, xdotool, xwininfo or ImageMagick's
# import is missing.
set -u

VELSTRO=$(realpath "$1")
DEVSIM=$(realpath "$2")
OUT=$(realpath -m "$3")

echo "--- --help and --version answer without a display"
for option in --help --version; do
    got=$(env -u DISPLAY "$VELSTRO" "$option" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || { echo "FAIL: velstro $option ended with $status: $got" >&2; exit 1; }
    case $option in
    --help) expected="Usage: velstro" ;;
    --version) expected="velstro 1." ;;
    esac
    [ "${got#"$expected"}" != "$got" ] ||
        { echo "FAIL: velstro $option printed '$got', expected it to start with '$expected'" >&2; exit 1; }
done
echo "both answered"

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

echo "--- a whole upload against velstro-devsim --as COM1"
start_devsim --as COM1 --save "$WORK/saved.bin" --once --echo-delay-ms 1

# Started outside the image's folder: the loader is found only because
# choosing the image makes its folder the working directory.
start_velstro "$WORK" "$WORK/velstro1.log"
main=$MAIN

click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_APP_PROGRAM" # Application Program
chooser=$(wait_window Open) || fail "Application Program opened no file dialog"
press "$chooser" ctrl+l                  # type the location
xdotool type --delay 10 "$WORK/run/image.bin"
wait_drawn "$chooser" || fail "the file dialog did not settle after the typed location"
press "$chooser" Return
wait_gone "$chooser" || fail "the file dialog stayed open"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME" # the image's name field
press "$main" Tab                        # on to the port list
press "$main" Down                       # COM1, the list's first entry
wait_drawn "$main" || fail "the main dialog did not settle after the port was chosen"
import -window "$main" "$OUT/main-dialog.png"

# The system menu's About entry, in the context menu; A is its access key.
eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/MAIN_/')"
xdotool mousemove --sync $((MAIN_X + MAIN_WIDTH / 2)) $((MAIN_Y + MAIN_HEIGHT * 3 / 4)) click 3
wait_drawn root || fail "the screen did not settle after the context menu opened"
import -window root -crop "$((MAIN_WIDTH + 200))x$((MAIN_HEIGHT + 100))+$MAIN_X+$MAIN_Y" \
    "$OUT/about-entry.png"
xdotool key a
about=$(wait_window "バージョン情報 velstro") || fail "the About entry opened no About box"
import -window "$about" "$OUT/about-box.png"
press "$about" Return
wait_gone "$about" || fail "OK did not close the About box"

click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
import -window "$progress" "$OUT/progress-idle.png"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK
sleep 1.2                                # the loader goes out, one echo a millisecond
import -window "$progress" "$OUT/progress-dialog.png"

box=$(wait_window velstro "$main") || fail "no completion box appeared"
import -window root "$OUT/completion-box.png"
press "$box" Return
wait_gone "$box" || fail "the completion box stayed"
wait_drawn "$progress" || fail "the progress dialog did not settle after the box went"
import -window "$progress" "$OUT/progress-finished.png"

press "$progress" Escape                 # Cancel in the progress dialog
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDCANCEL" # Cancel in the main dialog
expect_exit "$APP" 0

reap "$SIM" || fail "velstro-devsim saw no complete job: $(cat "$WORK/devsim.out")"
head -c 262144 "$WORK/run/image.bin" >"$WORK/expected.bin"
cmp "$WORK/saved.bin" "$WORK/expected.bin" ||
    fail "the device holds other bytes than the image's first 262,144"
echo "the device holds the image's first 262,144 bytes"

echo "--- a name typed over the chosen file is the image the device gets"
head -c 262144 /dev/urandom >"$WORK/run/other.bin"
start_devsim --as COM1 --save "$WORK/saved-typed.bin" --once --echo-delay-ms 1
start_velstro "$WORK" "$WORK/velstro6.log"
main=$MAIN
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_APP_PROGRAM" # Application Program
chooser=$(wait_window Open) || fail "Application Program opened no file dialog"
press "$chooser" ctrl+l
xdotool type --delay 10 "$WORK/run/image.bin"
wait_drawn "$chooser" || fail "the file dialog did not settle after the typed location"
press "$chooser" Return
wait_gone "$chooser" || fail "the file dialog stayed open"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME"
xdotool key ctrl+a
xdotool type --delay 10 other.bin        # over the chosen image.bin
press "$main" Tab
press "$main" Down                       # COM1
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK
box=$(wait_window velstro "$main") || fail "no completion box appeared"
press "$box" Return
wait_gone "$box" || fail "the completion box stayed"
press "$progress" Escape
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDCANCEL"
expect_exit "$APP" 0
reap "$SIM" || fail "velstro-devsim saw no complete job: $(cat "$WORK/devsim.out")"
cmp -s "$WORK/saved-typed.bin" "$WORK/run/other.bin" ||
    fail "the device holds other bytes than other.bin's, the name in the edit box"
echo "the device holds the typed file's bytes"

echo "--- no port chosen: Port Open Error ends the program with 1"
start_velstro "$WORK/run" "$WORK/velstro2.log"
main=$MAIN
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME"
xdotool type --delay 10 image.bin
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK
box=$(wait_window velstro "$main") || fail "no Port Open Error box appeared"
import -window root "$OUT/port-open-error.png"
press "$box" Return
expect_exit "$APP" 1

echo "--- a name in another encoding, chosen in the file dialog, reaches the device"
# Latin-1 "café_été.bin" beside "a.Bin" (a mixed case), the loader and a
# text file. The dialog opens in the working folder and lists a.Bin, the
# Latin-1 name and h8s_user.bin in this order; the second is the image.
raw="$WORK/raw"
latin1=$(printf 'caf\xe9_\xe9t\xe9.bin')
mkdir -p "$raw"
cp "$WORK/run/h8s_user.bin" "$raw/"
head -c 262144 /dev/urandom >"$raw/$latin1"
head -c 262144 /dev/urandom >"$raw/a.Bin"
echo "not an image" >"$raw/notes.txt"
start_devsim --as COM1 --save "$WORK/saved-raw.bin" --once
start_velstro "$raw" "$WORK/velstro3.log"
main=$MAIN
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_APP_PROGRAM" # Application Program
chooser=$(wait_window Open) || fail "Application Program opened no file dialog"
wait_drawn "$chooser" 5 || fail "the file dialog's list did not settle"
import -window "$chooser" "$OUT/file-dialog.png"
press "$chooser" Home
press "$chooser" Down
press "$chooser" Return
wait_gone "$chooser" || fail "the file dialog stayed open"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME"
press "$main" Tab
press "$main" Down                       # COM1
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK
box=$(wait_window velstro "$main") || fail "no completion box appeared"
press "$box" Return
wait_gone "$box" || fail "the completion box stayed"
reap "$SIM" || fail "velstro-devsim saw no complete job: $(cat "$WORK/devsim.out")"
cmp -s "$WORK/saved-raw.bin" "$raw/$latin1" ||
    fail "the device holds other bytes than the Latin-1 file's (the dialog did not open in the working folder, a.Bin or the Latin-1 name was not listed, or the name was altered)"
echo "the device holds the bytes of the file with the Latin-1 name"

echo "--- a second job waits for the first job's box and says so"
start_devsim --as COM1 --serve --save "$WORK/saved-second.bin"
press "$progress" Escape                 # out of the first job's dialog
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK: a job that completes
box=$(wait_window velstro "$main") || fail "no completion box appeared"
press "$progress" Escape                 # Cancel; the job's box stays open
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK: the first job still holds the engine
focus_on() { [ "$(xdotool getwindowfocus)" = "$1" ]; }
wait_until focus_on "$box" ||
    fail "the earlier job's box was not brought to the front (focus on $(xdotool getwindowfocus), box $box)"
xdotool windowmove --sync "$box" 0 0     # to see the dialog under it
wait_drawn "$progress" || fail "the progress dialog did not settle after the box moved"
import -window "$progress" "$OUT/progress-waiting.png"
press "$box" Return                      # the second job may go now
wait_gone "$box" || fail "the completion box stayed"
box=$(wait_window velstro "$main") || fail "the second job did not complete"
press "$box" Return
wait_gone "$box" || fail "the completion box stayed"
press "$progress" Escape
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDCANCEL" # Cancel in the main dialog
expect_exit "$APP" 0
kill "$SIM" 2>/dev/null
reap "$SIM"
cmp -s "$WORK/saved-second.bin" "$raw/$latin1" || fail "the second job did not deliver the image"
echo "the second job waited for the box and then completed"

echo "--- the main dialog closed under Port Open Error: the program ends with 1"
start_velstro "$WORK/run" "$WORK/velstro4.log"
main=$MAIN
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME"
xdotool type --delay 10 image.bin
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start, no port chosen
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK
box=$(wait_window velstro "$main") || fail "no Port Open Error box appeared"
press "$progress" Escape                 # the progress dialog, then the main
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDCANCEL"
expect_exit "$APP" 1

echo "--- SIGTERM during a job: the port is let go and the program ends with 143"
start_devsim --as COM1 --serve --echo-delay-ms 2
start_velstro "$WORK/run" "$WORK/velstro5.log"
main=$MAIN
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME"
xdotool type --delay 10 image.bin
press "$main" Tab
press "$main" Down                       # COM1
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK: the loader takes seconds
port_held() { ! flock -n -x "$PTY" true; }
wait_until port_held || fail "the job did not hold the port"
kill -TERM "$APP"
expect_exit "$APP" 143
flock -n -x "$PTY" true || fail "the port is still held after SIGTERM"
grep -q "ended by SIGTERM" "$WORK/velstro5.log" || fail "velstro did not say why it ended"
kill "$SIM" 2>/dev/null
reap "$SIM"
echo "the port was free and the status 143"

check_home
echo "nothing was written to HOME"
echo "PASS"
