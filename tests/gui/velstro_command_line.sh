#!/bin/bash
# The desktop program's command line, run as a user would and without a
# display (DISPLAY and WAYLAND_DISPLAY unset): each line's exit status, and
# what it writes on which stream. GTK's own options are taken, not refused.
#
# Usage: velstro_command_line.sh VELSTRO
set -u

VELSTRO=$(realpath "$1")
failed=0
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
OUT_FILE=$WORK/out
ERR_FILE=$WORK/err

# status | arguments | what standard output starts with | what standard error starts with
cases=(
    "0|--help|Usage: velstro |"
    "0|--version|velstro 1.|"
    "2|--bogus||velstro: unknown option '--bogus'"
    "2|image.bin||velstro: unexpected argument 'image.bin'"
    "2|--display||velstro: "
    "2|--display=:99 --bogus||velstro: unknown option '--bogus'"
    "3|||velstro: cannot open the display"
    "3|--display :99||velstro: cannot open the display"
    "3|--class velstro-test --name velstro-test||velstro: cannot open the display"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r expected args out_start err_start <<<"$entry"
    # shellcheck disable=SC2086 # the arguments are words
    env -u DISPLAY -u WAYLAND_DISPLAY "$VELSTRO" $args >"$OUT_FILE" 2>"$ERR_FILE"
    status=$?
    out=$(cat "$OUT_FILE")
    err=$(cat "$ERR_FILE")
    problem=
    [ "$status" -eq "$expected" ] || problem="ended with $status, expected $expected"
    if [ -n "$out_start" ]; then
        [ "${out#"$out_start"}" != "$out" ] || problem+=" standard output should start with '$out_start'"
        [ -z "$err" ] || problem+=" standard error should be empty"
    else
        [ -z "$out" ] || problem+=" standard output should be empty"
    fi
    if [ -n "$err_start" ]; then
        [ "${err#"$err_start"}" != "$err" ] || problem+=" standard error should start with '$err_start'"
    fi
    # A refused argument shows the usage line, and no toolkit warning.
    if [ "$expected" -eq 2 ]; then
        [ "$(sed -n 2p "$ERR_FILE")" = "Usage: velstro [--help | --version]" ] ||
            problem+=" standard error's second line should be the usage line"
        [ "$(wc -l <"$ERR_FILE")" -eq 3 ] || problem+=" standard error should have 3 lines"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL: velstro $args:$problem" >&2
        echo "--- standard output:" >&2
        echo "$out" >&2
        echo "--- standard error:" >&2
        echo "$err" >&2
        failed=1
    else
        echo "ok: velstro $args -> $status"
    fi
done
exit $failed
