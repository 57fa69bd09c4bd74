#!/usr/bin/env bash
# A whole job with velstro-cli.exe under Wine against the same job with the
# native velstro-cli, side by side in one run, both against the unpaced
# simulator. Prints the median of each and their ratio; not a test.
#
#   bench/wine_vs_native.sh [ROUNDS]
#
# Needs scripts/windows-test.sh (or windows-build.sh and the native
# build/win-test) to have built velstro-cli.exe, velstro-cli and
# velstro-devsim.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-5}
cli_exe=$root/build/win-dev/cli/velstro-cli.exe
cli=$root/build/win-test/cli/velstro-cli
devsim=$root/build/win-test/sim/velstro-devsim
for f in "$cli_exe" "$cli" "$devsim"; do
    [ -f "$f" ] || { echo "missing $f: run scripts/windows-test.sh first" >&2; exit 1; }
done
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)

work=$(mktemp -d /tmp/velstro-bench.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The server stays up from the start: Wine rewrites its COM links when it
# starts, and each round would otherwise pay for a new one.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
"$wine" wineboot -i >/dev/null 2>&1
"$wine" cmd /c exit >/dev/null 2>&1
cd "$work"
head -c 4096 /dev/urandom >loader.bin
head -c 262144 /dev/urandom >image.bin

now() { date +%s.%N; }

# One job against a fresh simulator; prints the seconds it took. The Wine
# side reaches the terminal through COM5, the native side by its path.
job() {
    local side=$1 pty start end pid
    coproc DEVSIM { exec "$devsim" --once; }
    pid=$DEVSIM_PID
    read -r -t 10 pty <&"${DEVSIM[0]}"
    start=$(now)
    if [ "$side" = wine ]; then
        ln -sfn "$pty" "$WINEPREFIX/dosdevices/com5"
        "$wine" "$cli_exe" --port COM5 --loader loader.bin --image image.bin 2>/dev/null
    else
        "$cli" --port "$pty" --loader loader.bin --image image.bin 2>/dev/null
    fi
    end=$(now)
    wait "$pid" 2>/dev/null || true
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# What starting a program under Wine costs by itself.
startup() {
    local start end
    start=$(now)
    "$wine" "$cli_exe" --version >/dev/null
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

: >wine.txt
: >native.txt
: >startup.txt
for ((i = 1; i <= rounds; ++i)); do
    job wine >>wine.txt
    job native >>native.txt
    startup >>startup.txt
done
w=$(median <wine.txt)
n=$(median <native.txt)
s=$(median <startup.txt)
printf 'whole job, %d rounds, unpaced simulator (medians)\n' "$rounds"
printf '  native velstro-cli        %7.3f s\n' "$n"
printf '  velstro-cli.exe on Wine   %7.3f s   (of which starting under Wine %.3f s)\n' "$w" "$s"
printf '  ratio Wine / native       %7.2f\n' "$(awk -v w="$w" -v n="$n" 'BEGIN { print w / n }')"
printf '  ratio without the start   %7.2f\n' \
    "$(awk -v w="$w" -v n="$n" -v s="$s" 'BEGIN { print (w - s) / n }')"
