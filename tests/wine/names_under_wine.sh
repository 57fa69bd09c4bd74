#!/bin/bash
# velstro.exe under Wine with names in Japanese, in a Windows whose ANSI code
# page cannot hold them (1252), and in a Japanese one (932) when this
# machine can give Wine a Japanese locale. Each time the program runs from a
# folder named in Japanese (a Japanese "Documents"), without the manifest's
# UTF-8 code page, which Windows before 10 1903 ignores: the file dialog's
# choice shows in the edit box as its name, the whole upload reaches the
# device byte for byte, and the port list holds COM1 to COM8, then each
# other port of the system once, by its COM name: a port that only the
# system's list of DOS devices holds among them, and no name that only the
# registry gives.
#
# Usage: names_under_wine.sh VELSTRO_EXE DIALOG_PROBE_EXE DEVSIM OUTPUT_DIR LOCALE_DIR DOS_DEVICE_EXE
# LOCALE_DIR keeps the Japanese locale made for Wine between runs.
# Exit status 77 (skipped) when Wine, Xvfb or the X tools are missing.
set -u

# shellcheck source=wine_lib.sh
. "$(dirname "$0")/wine_lib.sh"
[ -f "${1:-}" ] || skip "no cross-built velstro.exe at '${1:-}' (scripts/windows-build.sh)"
[ -f "${2:-}" ] || skip "no dialog_probe.exe at '${2:-}'"
[ -x "${3:-}" ] || skip "no Linux velstro-devsim at '${3:-}' (scripts/windows-test.sh builds it)"
[ -f "${6:-}" ] || skip "no dos_device.exe at '${6:-}'"

VELSTRO_BUILT=$(realpath "$1")
PROBE=$(realpath "$2")
DEVSIM=$(realpath "$3")
OUT=$(realpath -m "$4")
LOCALES=$(realpath -m "${5:-$OUT/locale}")
DOS_DEVICE=$(realpath "$6")

# shellcheck source=../gui/xvfb_lib.sh
. "$(dirname "$0")/../gui/xvfb_lib.sh"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1; }
trap 'stop_wine; cleanup' EXIT

# The program without the manifest's UTF-8 code page: the element is
# blanked in a copy, byte for byte, so that the resource keeps its size.
mkdir -p "$WORK/bin"
VELSTRO=$WORK/bin/velstro.exe
python3 - "$VELSTRO_BUILT" "$VELSTRO" <<'EOF' || harness_fail "cannot patch the manifest out"
import re, sys
data = open(sys.argv[1], "rb").read()
element = re.compile(rb"<activeCodePage[^>]*>UTF-8</activeCodePage>")
found = element.findall(data)
if len(found) != 1:
    sys.exit("expected one activeCodePage element in the manifest, found %d" % len(found))
blank = lambda m: b"<!--" + b" " * (len(m.group(0)) - 7) + b"-->"
open(sys.argv[2], "wb").write(element.sub(blank, data))
EOF

FOLDER=ドキュメント
IMAGE=イメージ.bin

# A Japanese locale for Wine, made here when the system has none: Wine
# takes its ANSI code page from the Linux locale.
japanese_locale() {
    if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
        return 0
    fi
    if [ ! -d "$LOCALES/ja_JP.UTF-8" ]; then
        command -v localedef >/dev/null || return 1
        mkdir -p "$LOCALES"
        localedef -i ja_JP -f UTF-8 "$LOCALES/ja_JP.UTF-8" >/dev/null 2>&1 || return 1
    fi
    export LOCPATH=$LOCALES
}

# One whole run in a fresh prefix whose ANSI code page is $1, under the
# Linux locale $2; $3 is the file dialog's title in that prefix's language.
run_in_code_page() {
    local acp=$1 open_title=$3 CONTEXT="code page $1"
    export LC_ALL=$2 WINEPREFIX=$WORK/prefix-$1
    mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1 || harness_fail "wineserver did not start"
    "$wine" wineboot -i >"$WORK/wineboot.log" 2>&1 || harness_fail "wineboot failed"
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v 'MS UI Gothic' /d 'IPAPGothic' /f >/dev/null 2>&1
    # A name only the registry gives, which opens nothing; a port beyond
    # COM8 that only the DOS devices hold; COM1 claimed by a second driver.
    "$wine" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\VCP0' /d COM12 /f \
        >/dev/null 2>&1
    "$wine" "$DOS_DEVICE" COM9 '\Device\VelstroTest9' || harness_fail "COM9 could not be defined"
    "$wine" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\VCP1' /d com1 /f \
        >/dev/null 2>&1

    local docs=$WORK/$acp/$FOLDER
    mkdir -p "$docs"
    cp "$WORK/run/h8s_user.bin" "$docs/h8s_user.bin"
    cp "$WORK/run/image.bin" "$docs/$IMAGE"
    start_devsim --once --save "$WORK/saved-$acp.bin"
    ln -sfn "$PTY" "$WINEPREFIX/dosdevices/com1"

    (cd "$docs" && exec "$wine" "$VELSTRO") >"$WORK/velstro-$acp.log" 2>&1 &
    APP=$!
    PIDS+=($APP)
    MAIN=$(wait_window velstro none 60) || fail "the main dialog did not appear"

    # The file dialog, from the keyboard. It opens in the working folder;
    # a pattern of four letters leaves only the image in its list (the
    # loader's name is longer), which is then picked there. Its title is
    # in the language of the prefix.
    press "$MAIN" Tab
    xdotool key Tab space
    local chooser
    chooser=$(wait_window "$open_title" none 20) || fail "Application Program opened no file dialog"
    xdotool type --delay 20 '????.bin'
    xdotool key Return shift+Tab Home
    shot "$chooser" "velstro-wine-japanese-open-$acp"
    xdotool key Return
    wait_gone "$chooser" || fail "the file dialog stayed open"

    "$wine" "$PROBE" velstro >"$WORK/probe-$acp.txt" 2>/dev/null ||
        fail "the main dialog could not be read: $(cat "$WORK/probe-$acp.txt")"
    grep -qx "acp: $acp" "$WORK/probe-$acp.txt" ||
        harness_fail "expected ANSI code page $acp, the prefix has $(grep acp: "$WORK/probe-$acp.txt")"
    grep -qx "edit: $IMAGE" "$WORK/probe-$acp.txt" ||
        fail "the edit box should show '$IMAGE' but shows '$(sed -n 's/^edit: //p' "$WORK/probe-$acp.txt")'"
    # COM1 to COM8, then the system's other ports (this machine's own
    # serial ports among them), each once, none by a device path.
    local ports
    ports=$(sed -n 's/^port: //p' "$WORK/probe-$acp.txt" | tr '\n' ' ')
    case $ports in
    "COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 "*) ;;
    *) fail "the port list should start with COM1 to COM8, in order, but is '$ports'" ;;
    esac
    [ -z "$(tr ' ' '\n' <<<"$ports" | sed '/^$/d' | sort | uniq -d)" ] ||
        fail "the port list holds a port twice: '$ports'"
    [[ " $ports" == *" COM9 "* ]] || fail "the port list lacks COM9 of the DOS devices: '$ports'"
    [[ " $ports" != *" COM12 "* ]] || fail "the port list holds COM12, which opens nothing: '$ports'"
    [[ "$ports" != *'\'* ]] || fail "the port list holds a device path: '$ports'"
    echo "PASS ($CONTEXT): the edit box shows $IMAGE; the port list is $ports"
    shot "$MAIN" "velstro-wine-japanese-name-$acp"

    press "$MAIN" Tab           # the image's name field
    xdotool key Tab alt+Down    # the port list, dropped down
    shot_area "$MAIN" "velstro-wine-port-list-$acp"
    xdotool key Escape Down     # COM1
    xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space   # back to Start
    local progress box
    progress=$(wait_window Dialog none 20) || fail "Start opened no progress dialog"
    press "$progress" Return    # OK, the default button
    box=$(wait_window velstro "$MAIN" 120) || fail "no message box at the end of the job"
    shot "$box" "velstro-wine-japanese-box-$acp"
    xdotool windowraise "$box"
    click_ok "$box"
    wait_gone "$box" || fail "the message box stayed open"
    for _ in $(seq 100); do kill -0 "$SIM" 2>/dev/null || break; sleep 0.1; done
    head -c 262144 "$docs/$IMAGE" | cmp -s - "$WORK/saved-$acp.bin" ||
        fail "the device's flash does not hold the first 262144 bytes of $FOLDER/$IMAGE"
    echo "PASS ($CONTEXT): the device holds $FOLDER/$IMAGE; the loader came from $FOLDER"
    press "$progress" Escape
    wait_gone "$progress" || fail "the progress dialog stayed open"
    press "$MAIN" Escape
    expect_exit "$APP" 0
    wineserver -k >/dev/null 2>&1
}

# Clicks the OK button of message box $1 (centred, near the bottom).
click_ok() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 23)) click 1
}
# The screen where window $1 is, with what lies over it (a dropped list).
shot_area() {  # shot_area WINDOW NAME
    local WINDOW X Y WIDTH HEIGHT SCREEN
    wait_drawn root || fail "the screen did not settle for $2"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$OUT/$2.png" 2>/dev/null ||
        fail "no screenshot of $2"
}
shot() {  # shot WINDOW NAME
    wait_drawn "$1" || fail "$2 did not settle"
    import -window "$1" "$OUT/$2.png" 2>/dev/null || fail "no screenshot of $2"
}

run_in_code_page 1252 C.UTF-8 Open
if japanese_locale; then
    run_in_code_page 932 ja_JP.UTF-8 開く
else
    echo "NOTE: no Japanese locale for Wine (Debian: locales); code page 932 not tried"
fi
