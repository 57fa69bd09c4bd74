# Shared by the scripts that drive the desktop program in Xvfb: a private
# X server, a private home and runtime folder, and the moves of a user.
# Source it after setting OUT (where screenshots go).

for tool in Xvfb xdotool xwininfo import; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (apt-get install xvfb xdotool x11-utils imagemagick)"
        exit 77
    fi
done

fail() {
    echo "FAIL: $*" >&2
    for log in "$WORK"/*.log "$WORK"/devsim.out; do
        [ -s "$log" ] && { echo "--- $log"; cat "$log"; } >&2
    done
    if [ -n "${DISPLAY:-}" ]; then
        xdpyinfo >/dev/null 2>&1 || echo "(the X server no longer answers)" >&2
        import -window root "$OUT/failure.png" 2>/dev/null
    fi
    exit 1
}

WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$OUT" "$WORK/run" "$WORK/home" "$WORK/xdg"
chmod 700 "$WORK/xdg"
# A home that must stay as it is: the program keeps nothing between runs.
# It has the folders that every desktop account has, which GTK's file
# dialog would otherwise make.
export HOME="$WORK/home"
mkdir -p "$HOME/.config/gtk-3.0" "$HOME/.local/share" "$HOME/.cache"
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
PIDS+=($!)
read -r -t 10 -u 5 display || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$display"

# The loader and an image a little longer than the 262,144 bytes sent.
head -c 3000 /dev/urandom >"$WORK/run/h8s_user.bin"
head -c 300000 /dev/urandom >"$WORK/run/image.bin"

# Waits up to 20 s for a visible window whose name is exactly $1 and that
# is not $2; prints its id.
wait_window() {
    local name=$1 other=${2:-none} id
    for _ in $(seq 200); do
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

# Clicks window $1 at dialog units ($2, $3) of a template $4 x $5 units big.
click_du() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + $2 * WIDTH / $4)) $((Y + $3 * HEIGHT / $5)) click 1
}

# Gives window $1 the keyboard and presses key $2 (no window manager here).
press() {
    xdotool windowfocus --sync "$1" && xdotool key "$2"
}

# Waits for process $1 and checks its exit status against $2.
expect_exit() {
    local status
    for _ in $(seq 200); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && fail "velstro did not end"
    wait "$1"
    status=$?
    [ "$status" -eq "$2" ] || fail "velstro ended with $status, expected $2"
}

