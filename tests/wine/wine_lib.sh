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
