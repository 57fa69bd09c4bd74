# Shared by the scripts that run Windows programs under Wine: skip() ends a
# script as skipped (exit 77), and $wine is the Wine loader, or the script
# is skipped when Wine is not installed.

skip() {
    echo "SKIPPED: $*"
    exit 77
}
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || wine=$(command -v wine || true)
[ -n "$wine" ] || skip "Wine is not installed (apt-get install wine wine64)"
command -v wineserver >/dev/null || skip "wineserver is not installed"

# Bytes that process $1 has read so far, as the kernel counts them. For
# velstro-devsim, past its start, these are the bytes that came down the
# line: how far the host's job has got.
bytes_read() {
    awk '/^rchar:/ {print $2}' "/proc/$1/io" 2>/dev/null
}

# Waits up to $3 seconds for process $1 to have read $2 bytes (bytes_read);
# fails at once when it has ended.
wait_bytes_read() {
    local got
    for _ in $(seq $((${3:-60} * 20))); do
        got=$(bytes_read "$1")
        [ -n "$got" ] || return 1
        [ "$got" -ge "$2" ] && return 0
        sleep 0.05
    done
    return 1
}
