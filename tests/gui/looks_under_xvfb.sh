#!/bin/bash
# How the desktop program's windows present themselves under a window
# manager (openbox): the main window is a normal window, not modal; every
# box is transient for velstro's window under it and none is kept above
# other programs; the dialogs take their size from the desktop's font.
# Started with GTK's --display rather than DISPLAY, which must work too.
# Screenshots go to the output folder.
#
# Usage: looks_under_xvfb.sh VELSTRO OUTPUT_DIR
# Exit status 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u

VELSTRO=$(realpath "$1")
OUT=$(realpath -m "$2")

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
command -v xprop >/dev/null || { echo "SKIP: xprop is not installed (x11-utils)"; exit 77; }
start_window_manager || { echo "SKIP: openbox is not installed"; exit 77; }

# Property $2 of window $1 as xprop prints it.
property() { xprop -id "$1" "$2" 2>/dev/null; }
# The window that window $1 is transient for, in decimal; empty for none.
transient_for() {
    local id
    id=$(property "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$id" ] && printf '%d\n' "$id"
}
# Fails unless window $1 ($2 names it) is transient for window $3 ($4) and
# is not kept above every other program's windows.
expect_box_of() {
    local state owner
    has_owner() { [ -n "$(transient_for "$1")" ]; }
    wait_until has_owner "$1" || fail "$2 is transient for no window"
    owner=$(transient_for "$1")
    [ "$owner" = "$3" ] || fail "$2 is transient for window $owner, expected $4 ($3)"
    state=$(property "$1" _NET_WM_STATE)
    case $state in
    *_NET_WM_STATE_ABOVE*) fail "$2 is kept above every program's windows: $state" ;;
    esac
}

start_velstro_on_display() {
    (cd "$1" && exec env -u DISPLAY "$VELSTRO" --display "$DISPLAY") >"$2" 2>&1 &
    APP=$!
    PIDS+=($APP)
    MAIN=$(wait_window velstro) && wait_drawn "$MAIN" && return 0
    kill -0 "$APP" 2>/dev/null && fail "the main dialog did not appear (velstro is running)"
    reap "$APP"
    fail "the main dialog did not appear with --display (velstro ended with $?): $(cat "$2")"
}

echo "--- the main window is a normal window, and not modal"
start_velstro_on_display "$WORK/run" "$WORK/velstro1.log"
main=$MAIN
type=$(property "$main" _NET_WM_WINDOW_TYPE)
case $type in
*_NET_WM_WINDOW_TYPE_NORMAL*) ;;
*) fail "the main window's type is not normal: $type" ;;
esac
state=$(property "$main" _NET_WM_STATE)
case $state in
*_NET_WM_STATE_MODAL* | *_NET_WM_STATE_ABOVE*) fail "the main window is marked $state" ;;
esac
[ -z "$(transient_for "$main")" ] || fail "the main window is transient for $(transient_for "$main")"
import -window "$main" "$OUT/main-dialog.png"
echo "normal, not modal, not above"

echo "--- a box of the UI thread belongs to the main window"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start, without an image
box=$(wait_window velstro "$main") || fail "Start without an image showed no box"
expect_box_of "$box" "\"No Application Program\"" "$main" "the main window"
import -window root "$OUT/no-application-program.png"
press "$box" Return
wait_gone "$box" || fail "the box stayed"
echo "transient for the main window, not above"

echo "--- a job's box belongs to the progress dialog"
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDC_IMAGE_NAME"
xdotool type --delay 10 image.bin
click_control "$main" "$IDD_VELSTRO_DIALOG" "$IDOK" # Start, no port chosen
progress=$(wait_window Dialog) || fail "Start opened no progress dialog"
[ "$(transient_for "$progress")" = "$main" ] || fail "the progress dialog is not transient for the main window"
click_control "$progress" "$IDD_CHECKBOX" "$IDOK" # OK
box=$(wait_window velstro "$main") || fail "no Port Open Error box appeared"
expect_box_of "$box" "\"Port Open Error\"" "$progress" "the progress dialog"
wait_drawn root
import -window root "$OUT/port-open-error.png"
# The box outlives the progress dialog and then belongs to the main window.
press "$progress" Escape
wait_gone "$progress" || fail "Cancel did not end the progress dialog"
owned_by_main() { [ "$(transient_for "$box")" = "$main" ]; }
wait_until owned_by_main ||
    fail "with the progress dialog gone, the box is transient for $(transient_for "$box"), not the main window ($main)"
press "$box" Return
expect_exit "$APP" 1
echo "transient for the progress dialog, then for the main window; not above"

echo "--- the dialogs are laid out in units of the desktop's font"
# The main window's width under a small and a large desktop font.
width_with_font() {
    local config="$WORK/config-$1" width
    mkdir -p "$config/gtk-3.0"
    printf '[Settings]\ngtk-font-name = DejaVu Sans %s\n' "$1" >"$config/gtk-3.0/settings.ini"
    (cd "$WORK/run" && XDG_CONFIG_HOME="$config" exec "$VELSTRO") >"$WORK/velstro-font-$1.log" 2>&1 &
    APP=$!
    PIDS+=($APP)
    MAIN=$(wait_window velstro) && wait_drawn "$MAIN" || fail "the main dialog did not appear"
    import -window "$MAIN" "$OUT/main-dialog-font-$1.png"
    width=$(xwininfo -id "$MAIN" | awk '/^  Width/ {print $2}')
    click_control "$MAIN" "$IDD_VELSTRO_DIALOG" "$IDCANCEL"
    expect_exit "$APP" 0
    echo "$width"
}
small=$(width_with_font 8) || exit 1
large=$(width_with_font 16) || exit 1
# Twice the font is about twice the width; a fixed font would give the same.
[ $((large * 10)) -ge $((small * 17)) ] ||
    fail "the main window is $small pixels wide with an 8-point desktop font and $large with a 16-point one: it does not follow the desktop's font"
echo "$small pixels wide at 8 points, $large at 16"

check_home
echo "PASS"
