#!/bin/bash
# The Windows desktop program under Wine in a private X server, driven from
# the keyboard like a user: the main dialog, the About box from the system
# menu, the file-open dialog, and a whole upload against velstro-devsim,
# which Wine knows as COM1. Screenshots of each dialog go to the output
# folder.
#
# Usage: velstro_under_wine.sh VELSTRO_EXE DEVSIM OUTPUT_DIR
# Exit status 77 (skipped) when Wine, Xvfb or the X tools are missing.
set -u

# shellcheck source=wine_lib.sh
. "$(dirname "$0")/wine_lib.sh"
[ -f "${1:-}" ] || skip "no cross-built velstro.exe at '${1:-}' (scripts/windows-build.sh)"
[ -x "${2:-}" ] || skip "no Linux velstro-devsim at '${2:-}' (scripts/windows-test.sh builds it)"

VELSTRO=$(realpath "$1")
DEVSIM=$(realpath "$2")
OUT=$(realpath -m "$3")

# shellcheck source=../gui/xvfb_lib.sh
. "$(dirname "$0")/../gui/xvfb_lib.sh"

export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k >/dev/null 2>&1; }
trap 'stop_wine; cleanup' EXIT

# Clicks an empty spot near the bottom-left corner of window $1, as a user
# does to bring a window to the front.
click_inside() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + 8)) $((Y + HEIGHT - 8)) click 1
}
# Clicks the OK button of message box $1 (centred, near the bottom).
click_ok() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 23)) click 1
}
shot() {  # shot WINDOW NAME
    wait_drawn "$1" || fail "$2 did not settle"
    import -window "$1" "$OUT/$2.png" 2>/dev/null || fail "no screenshot of $2"
}

# A fresh prefix under a server that stays up: Wine rewrites its COM links
# when it starts, so ours must come after. Windows draw their own frames
# (there is no window manager here), and the Japanese texts ask for
# "MS UI Gothic", which Wine finds as the IPA font, as Windows substitutes a
# face it does not have.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 || fail "wineserver did not start"
"$wine" wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot failed"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'MS UI Gothic' /d 'IPAPGothic' /f >/dev/null 2>&1

"$DEVSIM" --once --save "$WORK/saved.bin" >"$WORK/devsim.out" 2>&1 &
SIM=$!
PIDS+=($SIM)
for _ in $(seq 100); do [ -s "$WORK/devsim.out" ] && break; sleep 0.1; done
pty=$(head -n 1 "$WORK/devsim.out")
[ -e "$pty" ] || fail "velstro-devsim printed no terminal"
before_job=$(bytes_read "$SIM")
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com1"

# Started outside the image's folder: the loader is found only because
# choosing the image makes its folder the working directory.
(cd "$WORK" && exec "$wine" "$VELSTRO") >"$WORK/velstro.log" 2>&1 &
APP=$!
PIDS+=($APP)
main=$(wait_window velstro none 60) || fail "the main dialog did not appear"
shot "$main" velstro-wine-main

# The About entry, the system menu's last (Wine puts an "About Wine" of its
# own in there, with the same access key).
press "$main" alt+space
wait_drawn root || fail "the screen did not settle with the system menu open"
xdotool key Up Return
about=$(wait_window 'バージョン情報 velstro' none 20) || fail "the system menu's About entry opened nothing"
shot "$about" velstro-wine-about
press "$about" Return
wait_gone "$about" || fail "the About box stayed open"

# Focus starts on Start; two tabs on is "Application Program".
press "$main" Tab
xdotool key Tab space
chooser=$(wait_window Open none 20) || fail "Application Program opened no file dialog"
shot "$chooser" velstro-wine-open
xdotool type --delay 10 "$(printf 'Z:%s/run/image.bin' "$WORK" | tr / '\\')"
xdotool key Return
wait_gone "$chooser" || fail "the file dialog stayed open"

press "$main" Tab           # the image's name field
xdotool key Tab Down        # the port list: COM1
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space   # back to Start
progress=$(wait_window Dialog none 20) || fail "Start opened no progress dialog"
shot "$progress" velstro-wine-progress-idle
press "$progress" Return    # OK, the default button

# Mid-upload: the loader (3000 bytes) and ten frames of 527 are in. The
# dialog was painted before OK, and the rest of the image takes only
# moments at the line's full speed: the picture is taken at once.
wait_bytes_read "$SIM" $((before_job + 3000 + 10 * 527)) 60 ||
    fail "the device got no ten frames of the image"
import -window "$progress" "$OUT/velstro-wine-progress.png" 2>/dev/null ||
    fail "no screenshot of velstro-wine-progress"
# A whole job ends with one box: the upload completed.
box=$(wait_window velstro "$main" 120) || fail "no message box at the end of the job"
shot "$box" velstro-wine-box
# The box holds only the worker: the progress dialog still takes the
# user's click and Cancel.
click_inside "$progress"
xdotool key Escape
wait_gone "$progress" || fail "the progress dialog froze while the worker's box was open"
# Without a window manager Wine stacks the main dialog, active again, over
# the box and keeps the keys there: the box is raised and its OK clicked.
xdotool windowraise "$box"
click_ok "$box"
wait_gone "$box" || fail "the message box stayed open"

for _ in $(seq 100); do kill -0 "$SIM" 2>/dev/null || break; sleep 0.1; done
head -c 262144 "$WORK/run/image.bin" | cmp -s - "$WORK/saved.bin" ||
    fail "the device's flash does not hold the image's first 262144 bytes"
echo "PASS: whole upload, the device holds the image"

press "$main" Escape
expect_exit "$APP" 0
echo "PASS: velstro.exe ended with 0"

# A port with nothing behind it: "Port Open Error" with the exclamation
# mark, and the program ends with 1 once the box is dismissed.
(cd "$WORK/run" && exec "$wine" "$VELSTRO") >"$WORK/velstro2.log" 2>&1 &
APP=$!
PIDS+=($APP)
main=$(wait_window velstro none 60) || fail "the main dialog did not appear a second time"
press "$main" Tab
xdotool key Tab Tab
xdotool type --delay 10 image.bin
xdotool key Tab Down Down Down                               # COM3
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space    # Start
progress=$(wait_window Dialog none 20) || fail "Start opened no progress dialog"
press "$progress" Return
box=$(wait_window velstro "$main" 30) || fail "no box after opening a port that is not there"
shot "$box" velstro-wine-port-error
press "$box" Return
expect_exit "$APP" 1
echo "PASS: a missing port ends velstro.exe with 1 after its box"
