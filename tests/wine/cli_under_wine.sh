#!/usr/bin/env bash
# The Windows build under Wine against the Linux simulator: the Win32 serial
# port on a real line, and velstro-cli.exe through whole jobs, with output
# redirected and in a console (Wine's, on a terminal that tmux keeps).
#
#   cli_under_wine.sh VELSTRO_CLI_EXE PLATFORM_TESTS_EXE VELSTRO_DEVSIM DOS_DEVICE_EXE LOCALE_DIR
#
# Each case gets a simulator on a pseudo-terminal that Wine knows as COM5.
# LOCALE_DIR keeps the Japanese locale made for Wine between runs.
# Exit 77 (skipped) when Wine, the cross build, the simulator or tmux is
# missing.
set -uo pipefail

cli_exe=${1:-}
platform_tests=${2:-}
devsim=${3:-}
dos_device=${4:-}
locales=$(realpath -m "${5:-/tmp/velstro-wine-locale}")

# shellcheck source=wine_lib.sh
. "$(dirname "$0")/wine_lib.sh"
[ -f "$cli_exe" ] || skip "no cross-built velstro-cli.exe at '$cli_exe' (scripts/windows-build.sh)"
[ -f "$platform_tests" ] || skip "no platform_win32_tests.exe at '$platform_tests'"
[ -x "$devsim" ] || skip "no Linux velstro-devsim at '$devsim' (scripts/windows-test.sh builds it)"
[ -f "$dos_device" ] || skip "no dos_device.exe at '$dos_device'"
command -v tmux >/dev/null || skip "tmux is not installed (apt-get install tmux)"
# The cases run in a folder of their own.
cli_exe=$(realpath "$cli_exe")
platform_tests=$(realpath "$platform_tests")
devsim=$(realpath "$devsim")
dos_device=$(realpath "$dos_device")

work=$(mktemp -d /tmp/velstro-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine reads the arguments it hands on in the Linux locale's character set:
# UTF-8, so that Japanese names arrive whole. C keeps Windows' code page at
# 1252, which holds no Japanese letter: only the UTF-16 command line does.
export LC_ALL=C.UTF-8
devsim_pid=""
cleanup() {
    [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null
    tmux -L "velstro-console-$$" kill-server 2>/dev/null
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
# XON (0x11) and XOFF (0x13) in the loader's first bytes, and all through
# the image: a line with software flow control would swallow them.
{ printf '\x11\x13\x00'; head -c 297 /dev/urandom; } >loader.bin
head -c 262144 /dev/urandom >image.bin

# Starts a simulator with the given flags and points COM5 (or $com, such as
# com10) at its terminal, which is left in $pty.
start_device() {
    stop_device
    coproc DEVSIM { exec "$devsim" "$@"; }
    devsim_pid=$DEVSIM_PID
    pty=""
    read -r -t 10 pty <&"${DEVSIM[0]}"
    [ -n "$pty" ] || { echo "velstro-devsim printed no terminal"; return 1; }
    ln -sfn "$pty" "$WINEPREFIX/dosdevices/${com:-com5}"
}
# The line's settings that matter here, as the Linux side sees them.
line_flags() {
    stty -F "$pty" -a | tr ' ' '\n' | grep -xE -- '-?(ixon|ixoff|crtscts)' | tr '\n' ' '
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
# console_cli LOCALE ARGS...: velstro-cli.exe ARGS in a console under the
# Linux locale LOCALE (Wine takes the console's code page from it), to its
# end; sets status (999: still running after 120 s) and leaves what the
# console showed, its history included, in console.txt.
console_cli() {
    local locale=$1 server=velstro-console-$$ command
    shift
    rm -f console.status
    command=$(printf '%q ' env "LC_ALL=$locale" "$wine" "$cli_exe" "$@")
    tmux -L "$server" new-session -d -x 120 -y 40 \
        "$command; echo \$? >$(printf '%q' "$work/console.status"); sleep 600"
    for _ in $(seq 1 1200); do
        [ -s console.status ] && break
        sleep 0.1
    done
    tmux -L "$server" capture-pane -p -J -S - >console.txt
    tmux -L "$server" kill-server 2>/dev/null
    status=$(cat console.status 2>/dev/null || echo 999)
}

# The Win32 serial port itself, on a line with a device behind it.
start_device --serve
VELSTRO_TEST_PORT=COM5 timeout 120 "$wine" "$platform_tests" \
    --gtest_filter='Win32SerialPortOnLine.*' >port-tests.log 2>&1
status=$?
grep -q 'SKIPPED' port-tests.log && status=1
check "serial port tests on COM5" "$status" "$(grep -E 'FAILED|Failure|SKIPPED' port-tests.log | head -5)"

# whole_job NAME SETUP ARGS...: velstro-cli.exe ARGS against a fresh
# simulator, SETUP run once its line is there; passes when the job ends
# with 0 and the device's flash holds the image.
whole_job() {
    local name=$1 setup=$2 same
    shift 2
    rm -f saved.bin
    start_device --once --save saved.bin
    $setup
    run_cli "$@"
    # A job that failed leaves the device waiting for one that never comes.
    if [ "$status" -eq 0 ]; then
        wait "$devsim_pid" 2>/dev/null
        devsim_pid=""
    else
        stop_device
    fi
    cmp -s image.bin saved.bin
    same=$?
    check "$name" $((status != 0 || same != 0)) \
        "exit $status, saved image $( [ -f saved.bin ] && echo differs || echo missing ): $(tail -3 cli.err)"
}
# XON/XOFF left on the line by another program.
xon_xoff_on() {
    stty -F "$pty" ixon ixoff
    local flags
    flags=$(line_flags)
    [[ " $flags" == *" ixon ixoff"* ]]
    check "XON/XOFF set on the line before the job" $? "line flags: $flags"
}

mkdir -p ドキュメント
cp loader.bin ドキュメント/ローダー.bin
cp image.bin "ドキュメント/イメージ été.bin"
whole_job "whole job over COM5" : --port COM5 --loader loader.bin --image image.bin
# The job turns software flow control off: the device gets every byte.
whole_job "whole job with XON/XOFF left on the line" xon_xoff_on \
    --port COM5 --loader loader.bin --image image.bin
# Names in Japanese, as arguments: the command line is read in UTF-16, so
# the ANSI code page (1252 here) plays no part.
whole_job "whole job with Japanese names" : \
    --port COM5 --loader 'ドキュメント\ローダー.bin' --image "ドキュメント\イメージ été.bin"
# COM names in any case; com10 and above through the device namespace.
com=com10 whole_job "whole job over com10" : --port com10 --loader loader.bin --image image.bin
rm -f "$WINEPREFIX/dosdevices/com10"

# Two devices at once: each job is a process of its own, started by the
# first with a quoted command line that must hand on the names whole.
rm -f saved.bin saved6.bin
start_device --once --save saved.bin
"$devsim" --once --save saved6.bin >pty6.txt &
second=$!
for _ in $(seq 1 100); do
    [ -s pty6.txt ] && break
    sleep 0.1
done
ln -sfn "$(head -1 pty6.txt)" "$WINEPREFIX/dosdevices/com6"
run_cli --port COM5 --port COM6 --loader 'ドキュメント\ローダー.bin' \
    --image "ドキュメント\イメージ été.bin"
if [ "$status" -eq 0 ]; then
    wait "$devsim_pid" "$second" 2>/dev/null
    devsim_pid=""
else
    kill "$second" 2>/dev/null
    wait "$second" 2>/dev/null
    stop_device
fi
rm -f "$WINEPREFIX/dosdevices/com6"
total=$(tail -1 cli.err | tr -d '\r')
cmp -s image.bin saved.bin && cmp -s image.bin saved6.bin && [ "$total" = "2 of 2 devices flashed" ]
check "two devices at once, names in Japanese" $((status != 0 || $? != 0)) \
    "exit $status, last line: $total"

# The help and the port list speak of Windows ports, not Linux paths.
run_cli --help
! grep -qE '/dev/|alias' cli.out && grep -q 'COMn' cli.out
check "--help speaks of Windows ports" $? "$(grep -E 'port|PORT' cli.out)"
# "/?" is the help too, and the ends it lists are the console's.
run_cli '/?'
[ "$status" -eq 0 ] && grep -q 'Ctrl-Break' cli.out && ! grep -qE 'SIG[A-Z]+' cli.out
check "/? shows the help with Windows' exit statuses" $? "exit $status: $(grep -E '^  1[0-9][0-9] ' cli.out)"
# A port that only the system's list of DOS devices holds is a port; a
# name in the registry's list of serial ports that is no DOS device opens
# nothing, and is none.
"$wine" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\VelstroTest12' /d COM12 /f \
    >/dev/null 2>&1
"$wine" "$dos_device" COM9 '\Device\VelstroTest9' || echo "COM9 could not be defined"
run_cli --list-ports
# (Lines end in CR LF, as Windows' text output has them.)
tr -d '\r' <cli.out >list.txt
mv list.txt cli.out
! grep -qE '/dev/|alias|\\\\\.\\' cli.out && grep -q '^COM5  ' cli.out
check "--list-ports speaks of Windows ports" $? "$(cat cli.out)"
grep -qx 'COM9  (VelstroTest9)' cli.out && ! grep -q '^COM12 ' cli.out
check "--list-ports lists the ports of the DOS devices, not the registry's other names" $? \
    "expected 'COM9  (VelstroTest9)' and no COM12, came: $(cat cli.out)"
# Text and JSON come from one listing: each COM name is there in both or in
# neither.
mv cli.out list.txt
run_cli --list-ports --json
agree=0
for n in 1 2 3 4 5 6 7 8; do
    grep -q "^COM$n .*(not present)" list.txt && text=false || text=true
    json=$(tr -d '\r' <cli.out | grep "\"name\":\"COM$n\"" | grep -o '"present":[a-z]*')
    [ "$json" = "\"present\":$text" ] || agree=1
done
check "--list-ports text and JSON agree on each COM name" $agree \
    "$(cat list.txt; tr -d '\r' <cli.out | grep '"com"')"
tr -d '\r' <cli.out | grep -q '"type":"port","path":"COM9"' &&
    ! grep -q '"path":"COM12"' cli.out
check "--list-ports --json lists the same ports as the text" $? "$(tr -d '\r' <cli.out)"
"$wine" "$dos_device" --remove COM9 '\Device\VelstroTest9'
"$wine" reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\VelstroTest12' /f \
    >/dev/null 2>&1

# In a console: the text goes in as characters, which a Japanese console
# (code page 932) shows as they are, and the job's line is redrawn with
# carriage returns, never with escape sequences that the console would print.
ja_locale=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    ja_locale=ja_JP.UTF-8
elif [ -d "$locales/ja_JP.UTF-8" ] ||
    { mkdir -p "$locales" && localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1; }; then
    export LOCPATH=$locales
    ja_locale=ja_JP.UTF-8
else
    echo "NOTE: no Japanese locale for Wine (Debian: locales); the console keeps code page 437"
fi
# Redirected, the same text is UTF-8 for the file or the pipe.
LC_ALL=$ja_locale run_cli --port COM5 --loader 'ドキュメント\ないローダー.bin' --image image.bin
grep -qF 'ドキュメント\ないローダー.bin' cli.err
check "a Japanese name in redirected output is UTF-8" $((status != 3 || $? != 0)) \
    "exit $status: $(cat cli.err)"
console_cli "$ja_locale" --port COM5 --loader 'ドキュメント\ないローダー.bin' --image image.bin
grep -qF 'ドキュメント\ないローダー.bin' console.txt
check "a Japanese name in a console ($ja_locale)" $((status != 3 || $? != 0)) \
    "expected exit 3 and 'ドキュメント\\ないローダー.bin', came exit $status: $(grep -v '^$' console.txt)"
unset LOCPATH

start_device --once --save saved.bin
console_cli C.UTF-8 --port COM5 --loader loader.bin --image image.bin
[ "$status" -eq 0 ] && wait "$devsim_pid" 2>/dev/null
devsim_pid=""
stop_device
# What an escape sequence that the console printed leaves: [K, [J, [1A.
! grep -qE '\[([0-9]*[AJK])' console.txt && grep -q 'Upload Finished' console.txt &&
    [ "$(grep -c '%' console.txt)" -le 1 ]
check "the job's line in a console: redrawn in place, no escape sequence shown" \
    $((status != 0 || $? != 0)) "exit $status; the console showed:
$(grep -v '^$' console.txt)"

# A port that does not exist ends the program with 1 after "Port Open Error".
run_cli --port COM9 --loader loader.bin --image image.bin
grep -q "Port Open Error" cli.err
said=$?
check "missing port" $((status != 1 || said != 0)) "exit $status: $(tail -3 cli.err)"

# A COM port whose driver takes no line settings (Wine's on a device that is
# no terminal, which answers every read with zeros): the open fails with the
# driver's reason rather than a job that talks to nothing.
ln -sfn /dev/zero "$WINEPREFIX/dosdevices/com7"
run_cli --port COM7 --loader loader.bin --image image.bin
rm -f "$WINEPREFIX/dosdevices/com7"
grep -q "Port Open Error" cli.err && grep -q "did not accept 38400 bit/s 8N1 (..*)" cli.err
said=$?
check "port that takes no line settings" $((status != 1 || said != 0)) \
    "exit $status: $(tail -3 cli.err)"

# The line hangs up in the middle of the image: the job fails (3).
start_device --once --hang-up-at frame:100
run_cli --port COM5 --loader loader.bin --image image.bin
check "hang-up at frame 100" $((status != 3)) "exit $status: $(tail -3 cli.err)"

# Ctrl-C while the device has gone silent in the middle of the image: the
# console's interrupt reaches the job, Cancel wakes the pending read, and the
# program ends with 130 at once.
# The line settings are the job's while it runs, and the line's own again
# after it, on this path too.
start_device --once --silent-at frame:50
before_job=$(bytes_read "$devsim_pid")
stty -F "$pty" ixon ixoff
left=$(line_flags)
"$wine" "$cli_exe" --port COM5 --loader loader.bin --image image.bin >cli.out 2>cli.err &
cli_pid=$!
# The device is silent once the loader (300 bytes) and 50 frames of 527 are in.
wait_bytes_read "$devsim_pid" $((before_job + 300 + 50 * 527)) 30
check "the device has the loader and 50 frames" $? \
    "it read $(($(bytes_read "$devsim_pid") - before_job)) bytes; $(tail -3 cli.err)"
during=$(line_flags)
[[ "$during" == *"-ixon -ixoff"* ]]
check "no XON/XOFF on the line during the job" $? "line flags during the job: $during"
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
after=$(line_flags)
[ "$after" = "$left" ]
check "line settings put back after Ctrl-C" $? "before the job: $left; after: $after"
stop_device

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
