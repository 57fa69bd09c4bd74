#!/usr/bin/env bash
# The bash completions of velstro-cli and velstro-devsim, as a user at a
# prompt meets them, with the programs of a build folder on PATH: options
# from --help, port names from --list-ports, files, and the simulator's
# steps.
#   completion_test.sh SOURCE_DIR VELSTRO_CLI VELSTRO_DEVSIM
# Exit status 77 (skipped) when bash-completion is not installed.
set -uo pipefail

source_dir=$1
PATH="$(dirname "$(realpath "$2")"):$(dirname "$(realpath "$3")"):$PATH"
framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || { echo "SKIPPED: bash-completion is not installed"; exit 77; }

# shellcheck source=/dev/null
. "$framework"
# shellcheck source=completion/velstro-cli
. "$source_dir/packaging/completion/velstro-cli"
# shellcheck source=completion/velstro-devsim
. "$source_dir/packaging/completion/velstro-devsim"

work=$(mktemp -d /tmp/velstro-completion.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch app.bin app.hex h8s_user.bin

# complete LINE: what bash offers for the last word of LINE (one a line,
# sorted), as if Tab were pressed at its end.
complete_line() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    local function
    function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

failed=0
# case LINE EXPECTED...: each EXPECTED is offered (a leading '!' means: not
# offered).
case_() {
    local line=$1
    shift
    local got
    got=$(complete_line "$line")
    for want in "$@"; do
        if [[ $want == !* ]]; then
            grep -qxF -- "${want#!}" <<<"$got" || continue
            echo "FAIL: '$line<Tab>' offered ${want#!}, which it should not; offered: $(tr '\n' ' ' <<<"$got")"
            failed=1
        elif ! grep -qxF -- "$want" <<<"$got"; then
            echo "FAIL: '$line<Tab>' expected to offer $want; offered: $(tr '\n' ' ' <<<"$got")"
            failed=1
        fi
    done
}

ports=$(velstro-cli --list-ports | awk '{ print $1 }')
[ -n "$ports" ] || { echo "FAIL: velstro-cli --list-ports listed nothing to complete"; exit 1; }
# shellcheck disable=SC2086 # one port a word
case_ "velstro-cli --port " $ports
case_ "velstro-cli --port CO" COM1 COM8 '!/dev/ttyS0'
case_ "velstro-cli --po" --port '!--image'
case_ "velstro-cli --" --port --image --loader --json --list-ports --help --version
case_ "velstro-cli --port COM1 --image app." app.bin app.hex
case_ "velstro-cli --loader h8" h8s_user.bin

case_ "velstro-devsim --" --once --serve --as --save --paced --echo-delay-ms --hang-up-at --help
case_ "velstro-devsim --as " COM1 COM8
case_ "velstro-devsim --hang-up-at " sync erase frame: after-last-frame
case_ "velstro-devsim --silent-at be" before-ready '!sync'
case_ "velstro-devsim --save app" app.bin
case_ "velstro-devsim --echo-delay-ms " '!--once'

[ "$failed" -eq 0 ] && echo "PASS: completions of velstro-cli and velstro-devsim"
exit "$failed"
