#!/usr/bin/env bash
# The bash completions of velstro-cli and velstro-devsim, as a user at a
# prompt meets them, with the programs of a build folder on PATH: options
# from --help, port names from --list-ports --json (a machine's listing given
# here: a USB adapter, a port that cannot be opened, a simulator's COM alias),
# formats, files, and the simulator's steps.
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
touch app.bin app.hex h8s_user.bin trace.log

# velstro-cli as the build made it, but with this machine's ports.
cat >listing.json <<'LIST'
{"type":"port","path":"/dev/ttyUSB0","name":"ttyUSB0","driver":"ftdi_sio","subsystem":"usb","usb_vid":"0403","usb_pid":"6001","manufacturer":"FTDI","product":"FT232R USB UART","serial":"A50285BI","by_id":"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0","openable":true,"why":""}
{"type":"port","path":"/dev/ttyS0","name":"ttyS0","driver":"serial","subsystem":"pnp","usb_vid":"","usb_pid":"","manufacturer":"","product":"","serial":"","by_id":"","openable":false,"why":"No permission: cannot be opened by \"you\", stable"}
{"type":"com","name":"COM1","state":"built-in","path":"/dev/ttyS0","alias":"","alias_of":"","present":true}
{"type":"com","name":"COM3","state":"alias","path":"/dev/pts/7","alias":"/run/user/1000/velstro/ports/COM3","alias_of":"/dev/pts/7","present":true}
LIST
mkdir bin
cat >bin/velstro-cli <<FAKE
#!/bin/sh
[ "\$*" = "--list-ports --json" ] && exec cat "$work/listing.json"
exec "$(command -v velstro-cli)" "\$@"
FAKE
chmod +x bin/velstro-cli
PATH="$work/bin:$PATH"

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

# Exactly the names the ports go by, no other word of the listing.
by_id=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0
got=$(complete_line "velstro-cli --port " | tr '\n' ' ')
want="$by_id /dev/ttyS0 /dev/ttyUSB0 COM1 COM3 "
[ "$got" = "$want" ] || {
    echo "FAIL: 'velstro-cli --port <Tab>' expected to offer $want; offered: $got"
    failed=1
}
case_ "velstro-cli -p /dev/serial/" "$by_id"
case_ "velstro-cli --port=CO" COM1 COM3 '!/dev/ttyS0'
case_ "velstro-cli --format " bin srec ihex
case_ "velstro-cli --format=s" srec '!bin'
case_ "velstro-cli --po" --port= '!--image='
case_ "velstro-cli --" --port= --image= --loader= --format= --log= --timeout= --json \
    --list-ports --watch --watch-present --help --version '!--watch-input' '!--watch-events' \
    '!--as'
case_ "velstro-cli --watch /dev/serial/" "$by_id"
case_ "velstro-cli /dev/serial/" '!'"$by_id"
case_ "velstro-cli --port COM1 --image app." app.bin app.hex
case_ "velstro-cli -i app." app.bin app.hex
case_ "velstro-cli --image=app." app.bin app.hex
case_ "velstro-cli --loader h8" h8s_user.bin
case_ "velstro-cli --log tr" trace.log
case_ "velstro-cli --log=tr" trace.log
case_ "velstro-cli --timeout " '!app.bin' '!--json'
touch jobs.db
case_ "velstro-cli --hi" --history=
case_ "velstro-cli --history jo" jobs.db
case_ "velstro-cli --history=jo" jobs.db
case_ "velstro-cli --history jobs.db --" --last= --csv --json
case_ "velstro-cli --last " '!jobs.db' '!--csv'

case_ "velstro-devsim --" --once --serve --as= --save= --paced --echo-delay-ms= --hang-up-at= \
    --help
case_ "velstro-devsim --as " COM1 COM8
case_ "velstro-devsim --as=CO" COM1 COM8
case_ "velstro-devsim --hang-up-at " sync erase frame: after-last-frame
case_ "velstro-devsim --silent-at be" before-ready '!sync'
case_ "velstro-devsim --save app" app.bin
case_ "velstro-devsim --save=app" app.bin
case_ "velstro-devsim --echo-delay-ms " '!--once'

[ "$failed" -eq 0 ] && echo "PASS: completions of velstro-cli and velstro-devsim"
exit "$failed"
