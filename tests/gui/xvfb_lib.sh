# Shared by the scripts that drive the desktop program in Xvfb: a private
# X server, a private home and runtime folder, and the moves of a user.
# Source it after setting OUT (where screenshots go).

for tool in Xvfb xdotool xwininfo import; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (apt-get install xvfb xdotool x11-utils imagemagick)"
        exit 77
    fi
done

# A failure report says which side failed: "velstro" for the program (a
# crash, a freeze, a held port, a box that stays), "harness" for the rig
# around it (the X server, the simulator, the tools). Either way the test
# fails; the report carries the logs, the X server's state and the windows
# on the screen. Without a working X server nothing said about the program
# holds, so that is always the harness's failure.
report() {
    local side=$1 what=$2 server log id
    if [ -z "${XVFB:-}" ]; then
        server="no X server was started"
    elif ! kill -0 "$XVFB" 2>/dev/null; then
        wait "$XVFB"
        server="the X server (Xvfb, pid $XVFB) has ended, status $?"
        side="harness, not velstro"
    elif ! xdpyinfo >/dev/null 2>&1; then
        server="the X server (Xvfb, pid $XVFB) is running but refuses clients"
        side="harness, not velstro"
    else
        server="the X server (Xvfb, pid $XVFB) is running and answers"
    fi
    echo "FAIL ($side): ${CONTEXT:+$CONTEXT: }$what" >&2
    for log in "$WORK"/*.log "$WORK"/devsim.out; do
        [ -s "$log" ] && { echo "--- $log"; cat "$log"; } >&2
    done
    [ -s "$WORK/xvfb.log" ] || echo "--- $WORK/xvfb.log is empty" >&2
    echo "--- $server" >&2
    case $server in
    *answers)
        echo "--- visible windows:" >&2
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            echo "    $id \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
        done
        import -window root "$OUT/failure.png" 2>/dev/null
        ;;
    esac
    exit 1
}
fail() { report velstro "$*"; }
harness_fail() { report "harness, not velstro" "$*"; }

WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# Waits for our child $1 and drops it from PIDS, so that the clean-up never
# signals a number the system has given to another process since (30 runs
# go round a 32768-wide pid space quickly). Returns the child's status.
reap() {
    local pid status keep=()
    wait "$1"
    status=$?
    for pid in "${PIDS[@]}"; do [ "$pid" = "$1" ] || keep+=("$pid"); done
    PIDS=("${keep[@]}")
    return "$status"
}

mkdir -p "$OUT" "$WORK/run" "$WORK/home" "$WORK/xdg"
chmod 700 "$WORK/xdg"
# An empty home that must stay so: the program keeps nothing between runs.
# It starts without the folders a desktop account usually has, so that
# whatever makes them is seen.
export HOME="$WORK/home"
find "$HOME" | sort >"$WORK/home.before"
export XDG_RUNTIME_DIR="$WORK/xdg"
export NO_AT_BRIDGE=1
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME

# A free display number from the server itself. -noreset: by default the
# server resets whenever its last client leaves, and drops a client that
# connects meanwhile. Every xdotool poll below is such a last client, so
# the program's own connection at start-up would sometimes be refused
# ("cannot open the display").
exec 5<> <(:)
Xvfb -displayfd 5 -noreset -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
PIDS+=($XVFB)
read -r -t 30 -u 5 display || harness_fail "Xvfb did not start"
exec 5<&-
export DISPLAY=":$display"

# The loader and an image a little longer than the 262,144 bytes sent.
head -c 3000 /dev/urandom >"$WORK/run/h8s_user.bin"
head -c 300000 /dev/urandom >"$WORK/run/image.bin"

# Waits up to $3 seconds (default $WAIT_SECONDS, else 20) for a visible
# window whose name is exactly $1 and that is not $2 ("none": any); prints
# its id.
wait_window() {
    local name=$1 other=${2:-none} id
    for _ in $(seq $((${3:-${WAIT_SECONDS:-20}} * 10))); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            if [ "$id" != "$other" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# Waits up to 20 s for window $1 to go.
wait_gone() {
    for _ in $(seq 200); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable" || return 0
        sleep 0.1
    done
    return 1
}

# Sets X, Y, WIDTH and HEIGHT to window $1's place on the screen: the
# window's own, inside any frame a window manager has put around it.
window_area() {
    local info
    info=$(xwininfo -id "$1") || return 1
    X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    WIDTH=$(awk '/^  Width/ {print $2}' <<<"$info")
    HEIGHT=$(awk '/^  Height/ {print $2}' <<<"$info")
}

# Clicks window $1 at dialog units ($2, $3) of a template $4 x $5 units big.
click_du() {
    local X Y WIDTH HEIGHT
    window_area "$1" || return 1
    xdotool mousemove --sync $((X + $2 * WIDTH / $4)) $((Y + $3 * HEIGHT / $5)) click 1
}

# The program's resource ids by name, read from its header, and where each
# control of its templates is (VELSTRO_TEMPLATE_POINTS names the program
# that prints them). IDOK and IDCANCEL are the dialog manager's.
IDOK=1
IDCANCEL=2
eval "$(sed -n 's/^inline constexpr int \(ID[A-Z_]*\) = \([0-9]*\);.*/\1=\2/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../../res/resource.h")"
declare -A POINTS
POINTS_LOADED=
load_points() {
    local dialog control x y width height
    [ -x "${VELSTRO_TEMPLATE_POINTS:-}" ] ||
        harness_fail "VELSTRO_TEMPLATE_POINTS names no program: '${VELSTRO_TEMPLATE_POINTS:-}'"
    while read -r dialog control x y width height; do
        POINTS[$dialog:$control]="$x $y $width $height"
    done < <("$VELSTRO_TEMPLATE_POINTS")
    POINTS_LOADED=1
}

# Clicks the middle of control $3 (an id) of window $1, made from template $2.
click_control() {
    [ -n "$POINTS_LOADED" ] || load_points
    local point=${POINTS[$2:$3]:-}
    [ -n "$point" ] || harness_fail "template $2 has no control $3"
    # shellcheck disable=SC2086 # the point is four numbers
    click_du "$1" $point
}

# Waits up to 20 s for command "$@" to succeed.
wait_until() {
    for _ in $(seq 200); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to 10 s for window $1 ("root": the screen) to look the same in
# $2 (default 2) pictures in a row, a tenth of a second apart: what it was
# asked to show is drawn.
wait_drawn() {
    local before="" now same=1
    for _ in $(seq 100); do
        now=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
        if [ "$now" = "$before" ]; then
            same=$((same + 1))
            [ "$same" -ge "${2:-2}" ] && return 0
        else
            same=1
        fi
        before=$now
        sleep 0.1
    done
    return 1
}

# Gives window $1 the keyboard and presses key $2: through the window
# manager when one runs, else directly.
press() {
    if [ -n "${WM:-}" ]; then
        xdotool windowactivate --sync "$1" && xdotool key "$2"
    else
        xdotool windowfocus --sync "$1" && xdotool key "$2"
    fi
}

# Starts a window manager (openbox) when one is installed; sets WM. Without
# one, the close box is stood in for by the delete request it sends.
start_window_manager() {
    command -v openbox >/dev/null || return 1
    # A home of its own: its log and cache are not the program's doing.
    mkdir -p "$WORK/wm-home"
    HOME="$WORK/wm-home" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM=$!
    PIDS+=($WM)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    harness_fail "openbox did not start"
}

# The close box of window $1: the window manager's close, or the delete
# request that it sends the window.
close_box() {
    if [ -n "${WM:-}" ] && command -v wmctrl >/dev/null; then
        wmctrl -i -c "$1"
    else
        python3 "$(dirname "${BASH_SOURCE[0]}")/send_delete_request.py" "$1"
    fi
}

# The home may hold only the empty folders that GTK's file dialog makes
# (see the README), and no file.
check_home() {
    local left allowed="$HOME/.config $HOME/.config/gtk-3.0 $HOME/.local $HOME/.local/share"
    left=$(find "$HOME" | sort | diff "$WORK/home.before" - | grep '^>' | sed 's/^> //' |
        while read -r path; do
            case " $allowed " in *" $path "*) [ -d "$path" ] && continue ;; esac
            echo "$path"
        done)
    [ -z "$left" ] || fail "the program left files or folders behind in HOME: $left"
    [ -z "$(find "$HOME" -type f)" ] || fail "the program wrote into HOME: $(find "$HOME" -type f)"
}

# Waits for process $1 and checks its exit status against $2.
expect_exit() {
    local status
    for _ in $(seq 200); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && fail "velstro did not end"
    reap "$1"
    status=$?
    [ "$status" -eq "$2" ] || fail "velstro ended with $status, expected $2"
}

# Starts velstro-devsim with arguments "$@" and waits up to 30 s for its
# first line, the terminal's path; sets SIM and PTY. The output file is made
# anew, so nothing an earlier simulator wrote there can be taken for it, and
# only a whole line counts.
start_devsim() {
    local line=
    rm -f "$WORK/devsim.out"
    "$DEVSIM" "$@" >"$WORK/devsim.out" 2>&1 &
    SIM=$!
    PIDS+=($SIM)
    for _ in $(seq 300); do
        { IFS= read -r line <"$WORK/devsim.out"; } 2>/dev/null && break
        if ! kill -0 "$SIM" 2>/dev/null; then
            reap "$SIM"
            harness_fail "velstro-devsim ended at start with status $?"
        fi
        sleep 0.1
    done
    case $line in
    /dev/pts/*) PTY=$line ;;
    "") harness_fail "velstro-devsim is running but printed no terminal within 30 s" ;;
    *) harness_fail "velstro-devsim printed no terminal but: $line" ;;
    esac
}

# Starts velstro in folder $1 with its output in $2 and waits for its main
# dialog; sets APP and MAIN.
start_velstro() {
    (cd "$1" && exec "$VELSTRO") >"$2" 2>&1 &
    APP=$!
    PIDS+=($APP)
    # Drawn, and so laid out and taking input.
    MAIN=$(wait_window velstro) && wait_drawn "$MAIN" && return 0
    kill -0 "$APP" 2>/dev/null && fail "the main dialog did not appear (velstro is running)"
    reap "$APP"
    local status=$?
    # velstro says this only when the X server turned its connection away.
    grep -q "cannot open the display" "$2" &&
        harness_fail "the X server refused velstro's connection (velstro ended with $status)"
    fail "the main dialog did not appear (velstro ended with $status)"
}
