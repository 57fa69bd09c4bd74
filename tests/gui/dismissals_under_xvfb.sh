#!/bin/bash
# Every dialog and box of the desktop program, left in every way a user has:
# OK (or Enter; Cancel for the progress dialog, whose OK starts a job), Esc
# and the close box. Under a window manager (openbox) when one is installed,
# else the close box is the delete request it would send. Fails on any
# toolkit warning or critical that velstro writes, on a dialog that stays or
# on a window that offers minimise or maximise boxes its template has not.
#
# Usage: dismissals_under_xvfb.sh VELSTRO DEVSIM OUTPUT_DIR
# VELSTRO_VALGRIND=1 runs velstro under valgrind and fails on any error it
# finds (slow: minutes). Exit status 77 (skipped) when Xvfb or the X tools
# are missing.
set -u

VELSTRO=$(realpath "$1")
DEVSIM=$(realpath "$2")
OUT=$(realpath -m "$3")

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

LOG="$WORK/velstro.log"
if [ "${VELSTRO_VALGRIND:-}" = 1 ]; then
    # The errors are read from the log at the end: the exit status stays
    # the program's own.
    command -v valgrind >/dev/null || { echo "SKIP: valgrind is not installed"; exit 77; }
    cat >"$WORK/velstro-valgrind" <<SCRIPT
#!/bin/sh
exec valgrind --suppressions="$(realpath "$(dirname "$0")")/valgrind.supp" --log-file="$WORK/valgrind.log" "$VELSTRO" "\$@"
SCRIPT
    chmod +x "$WORK/velstro-valgrind"
    VELSTRO="$WORK/velstro-valgrind"
    export WAIT_SECONDS=120
fi

start_window_manager && echo "under openbox" || echo "no window manager: the close box is a delete request"

# The toolkit's complaints in velstro's output since line $1.
complaints_since() {
    tail -n +"$1" "$LOG" | grep -E "(Gtk|Gdk|GLib|GLib-GObject|Pango)-(CRITICAL|WARNING)"
}

# Checks window $1 ($2 names it): the window manager is asked for no
# minimise or maximise box (the templates ask for none), and, under a window
# manager, offers no maximise.
check_functions() {
    local hints functions decorations actions
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p')
    [ -n "$hints" ] || fail "$2: no window functions are set"
    functions=$(cut -d, -f2 <<<"$hints")
    decorations=$(cut -d, -f3 <<<"$hints")
    # MWM: functions minimise 0x8, maximise 0x10; decorations 0x20, 0x40.
    ((functions & 0x18)) && fail "$2: asks the window manager for minimise or maximise ($hints)"
    ((decorations & 0x60)) && fail "$2: asks for minimise or maximise boxes ($hints)"
    if [ -n "${WM:-}" ]; then
        actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
        grep -q MAXIMIZE <<<"$actions" && fail "$2: the window manager offers maximise: $actions"
    fi
    return 0
}

# Checks that window $1 ($2 names it) lies within the screen.
check_on_screen() {
    local X Y WIDTH HEIGHT screen_width screen_height
    window_area "$1" || fail "$2 has no place on the screen"
    read -r screen_width screen_height < <(xdotool getdisplaygeometry)
    ((X >= 0 && Y >= 0 && X + WIDTH <= screen_width && Y + HEIGHT <= screen_height)) ||
        fail "$2 (${WIDTH}x$HEIGHT at $X,$Y) does not fit the ${screen_width}x$screen_height screen"
}

# Leaves window $1 in way $2 (ok, cancel, escape, close) and waits for it
# to go; $3 is the template the window is made from, whose OK or Cancel is
# clicked ("key": Enter).
dismiss() {
    local window=$1 way=$2
    case $way in
    ok)
        if [ "$3" = key ]; then press "$window" Return; else click_control "$window" "$3" "$IDOK"; fi
        ;;
    cancel) click_control "$window" "$3" "$IDCANCEL" ;;
    escape) press "$window" Escape ;;
    close) close_box "$window" ;;
    esac
    wait_gone "$window" || fail "$way did not close the window"
}

# One row of the table: $1 names the dialog, $2 the way out; the function
# open_$1 opens it and prints its window's id.
row() {
    local what=$1 way=$2 start window found
    CONTEXT="$what, $way"
    start=$(($(wc -l <"$LOG") + 1))
    window=$("open_$what") || fail "$what did not open"
    if [ "$what" = file_dialog ]; then
        check_on_screen "$window" "the file dialog"
    elif [ "$way" = escape ]; then
        check_functions "$window" "$what"
    fi
    case $what in
    about) dismiss "$window" "$way" key ;;
    no_application) dismiss "$window" "$way" key ;;
    worker_box) dismiss "$window" "$way" key ;;
    progress) dismiss "$window" "${way/ok/cancel}" "$IDD_CHECKBOX" ;;
    file_dialog) dismiss "$window" "$way" key ;;
    esac
    kill -0 "$APP" 2>/dev/null || fail "velstro ended"
    found=$(complaints_since "$start")
    [ -z "$found" ] || fail "velstro wrote: $found"
    if [ "$what" = worker_box ]; then
        # The job has ended with its box; its progress dialog goes too.
        PROGRESS=$(wait_window Dialog) || fail "the progress dialog went with its job's box"
        press "$PROGRESS" Escape
        wait_gone "$PROGRESS" || fail "the progress dialog stayed after its job's box"
    fi
    echo "$what, $way: closed, nothing written"
}

open_about() {
    local X Y WIDTH HEIGHT
    window_area "$MAIN"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 4)) click 3
    wait_drawn root || return 1
    xdotool key a
    wait_window "バージョン情報 velstro"
}
open_no_application() {
    click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start with the name empty
    wait_window velstro "$MAIN"
}
open_progress() {
    click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDOK"
    wait_window Dialog
}
open_worker_box() {
    local progress
    progress=$(open_progress) || return 1
    click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK: the job finds no loader
    wait_window velstro "$MAIN"
}
open_file_dialog() {
    click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDC_APP_PROGRAM" # Application Program
    wait_window Open
}

# The worker's box: a job on a simulated device, in a folder without the
# loader, which the job reports once the device has answered. The folder's
# name is long: the file dialog, which opens there, must still fit the screen.
start_devsim --as COM1 --serve
folder="$WORK/no-loader-$(printf 'a-very-long-folder-name-%.0s' {1..9})"
mkdir -p "$folder"
cp "$WORK/run/image.bin" "$folder/"
start_velstro "$folder" "$LOG"
check_functions "$MAIN" "main dialog"

for way in ok escape close; do row about $way; done
for way in ok escape close; do row no_application $way; done
click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME" # the image's name
xdotool type --delay 10 image.bin
press "$MAIN" Tab
press "$MAIN" Down # COM1
for way in ok escape close; do row worker_box $way; done
for way in ok escape close; do row progress $way; done
# Last: Enter in the file dialog chooses its first file.
for way in escape close ok; do row file_dialog $way; done
import -window root "$OUT/dismissals-end.png"

CONTEXT="end"
click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDCANCEL" # Cancel in the main dialog
expect_exit "$APP" 0
found=$(complaints_since 1)
[ -z "$found" ] || fail "velstro wrote: $found"
if [ "${VELSTRO_VALGRIND:-}" = 1 ]; then
    grep -E "ERROR SUMMARY|definitely lost" "$WORK/valgrind.log"
    grep -q "ERROR SUMMARY: 0 errors" "$WORK/valgrind.log" ||
        fail "valgrind found errors: $(grep -A12 -E 'Invalid|uninitialised' "$WORK/valgrind.log" | head -60)"
fi
check_home
echo "PASS"
