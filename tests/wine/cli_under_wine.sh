#!/usr/bin/env bash
# The Windows build under Wine against the Linux simulator: the Win32 serial
# port on a real line, and velstro-cli.exe through whole jobs.
#
#   cli_under_wine.sh VELSTRO_CLI_EXE PLATFORM_TESTS_EXE VELSTRO_DEVSIM
#
# Each case gets a simulator on a pseudo-terminal that Wine knows as COM5.
# Exit 77 (skipped) when Wine, the cross build or the simulator is missing.
set -uo pipefail

cli_exe=${1:-}
platform_tests=${2:-}
devsim=${3:-}

# shellcheck source=wine_lib.sh
. "$(dirname "$0")/wine_lib.sh"
[ -f "$cli_exe" ] || skip "no cross-built velstro-cli.exe at '$cli_exe' (scripts/windows-build.sh)"
[ -f "$platform_tests" ] || skip "no platform_win32_tests.exe at '$platform_tests'"
[ -x "$devsim" ] || skip "no Linux velstro-devsim at '$devsim' (scripts/windows-test.sh builds it)"
# The cases run in a folder of their own.
cli_exe=$(realpath "$cli_exe")
platform_tests=$(realpath "$platform_tests")
devsim=$(realpath "$devsim")

work=$(mktemp -d /tmp/velstro-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
devsim_pid=""
cleanup() {
    [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null
    wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh prefix under a wineserver that stays up: Wine rewrites its COM
# links when its server and services start, so ours must come after.
mkdir -p "$WINEPREFIX"
# (Its output goes nowhere: told to stop, it lists every object it holds.)
wineserver -p >/dev/null 2>&1 || { echo "wineserver did not start"; exit 1; }
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }
"$wine" cmd /c exit >/dev/null 2>&1

cd "$work"
head -c 300 /dev/urandom >loader.bin
head -c 262144 /dev/urandom >image.bin

# Starts a simulator with the given flags and points COM5 at its terminal.
start_device() {
    stop_device
    coproc DEVSIM { exec "$devsim" "$@"; }
    devsim_pid=$DEVSIM_PID
    local pty=""
    read -r -t 10 pty <&"${DEVSIM[0]}"
    [ -n "$pty" ] || { echo "velstro-devsim printed no terminal"; return 1; }
    ln -sfn "$pty" "$WINEPREFIX/dosdevices/com5"
}
stop_device() {
    if [ -n "$devsim_pid" ]; then
        kill "$devsim_pid" 2>/dev/null
        wait "$devsim_pid" 2>/dev/null
        devsim_pid=""
    fi
}

passed=0
failed=0
check() {  # check NAME CONDITION-STATUS DETAIL
    if [ "$2" -eq 0 ]; then
        echo "PASS: $1"
        passed=$((passed + 1))
    else
        echo "FAIL: $1 -- $3"
        failed=$((failed + 1))
    fi
}

run_cli() {  # run_cli ARGS... ; sets status and leaves stderr in cli.err
    timeout 120 "$wine" "$cli_exe" "$@" >cli.out 2>cli.err
    status=$?
}

# The Win32 serial port itself, on a line with a device behind it.
start_device --serve
VELSTRO_TEST_PORT=COM5 timeout 120 "$wine" "$platform_tests" \
    --gtest_filter='Win32SerialPortOnLine.*' >port-tests.log 2>&1
status=$?
grep -q 'SKIPPED' port-tests.log && status=1
check "serial port tests on COM5" "$status" "$(grep -E 'FAILED|Failure|SKIPPED' port-tests.log | head -5)"

# A whole job: the device's flash ends up holding the image.
start_device --once --save saved.bin
run_cli --port COM5 --loader loader.bin --image image.bin
wait "$devsim_pid" 2>/dev/null
devsim_pid=""
cmp -s image.bin saved.bin
same=$?
check "whole job over COM5" $((status != 0 || same != 0)) \
    "exit $status, saved image $( [ -f saved.bin ] && echo differs || echo missing ): $(tail -3 cli.err)"

# A port that does not exist ends the program with 1 after "Port Open Error".
run_cli --port COM9 --loader loader.bin --image image.bin
grep -q "Port Open Error" cli.err
said=$?
check "missing port" $((status != 1 || said != 0)) "exit $status: $(tail -3 cli.err)"

# The line hangs up in the middle of the image: the job fails (3).
start_device --once --hang-up-at frame:100
run_cli --port COM5 --loader loader.bin --image image.bin
check "hang-up at frame 100" $((status != 3)) "exit $status: $(tail -3 cli.err)"

# Ctrl-C while the device has gone silent in the middle of the image: the
# console's interrupt reaches the job, Cancel wakes the pending read, and the
# program ends with 130 at once.
start_device --once --silent-at frame:50
"$wine" "$cli_exe" --port COM5 --loader loader.bin --image image.bin >cli.out 2>cli.err &
cli_pid=$!
for _ in $(seq 1 300); do
    grep -q Uploading cli.err && break
    sleep 0.1
done
sleep 1
kill -INT "$cli_pid"
for _ in $(seq 1 50); do
    kill -0 "$cli_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$cli_pid" 2>/dev/null; then
    kill -KILL "$cli_pid"
    status=999
else
    wait "$cli_pid"
    status=$?
fi
check "Ctrl-C in the middle of the image" $((status != 130)) \
    "exit $status (999: still running 5 s after Ctrl-C): $(tail -3 cli.err)"
stop_device

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
