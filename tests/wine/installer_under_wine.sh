#!/bin/bash
# shellcheck disable=SC2154 # $wine comes from wine_lib.sh
# The Windows installer and the portable zip, as a user meets them, in a
# fresh Wine prefix under a private X server:
#   - the zip holds the two programs and the README, and nothing else;
#   - the installer's version resource says 1.0.0.1;
#   - a silent install (/S) puts velstro.exe, velstro-cli.exe and the
#     uninstaller in Program Files\velstro, the Start-menu entry in place,
#     and velstro in Windows' list of programs;
#   - the installed velstro-cli.exe makes a whole upload against the
#     simulator on COM1;
#   - the installed velstro.exe, started from the Start-menu entry, makes a
#     whole upload from the keyboard (a screenshot of its progress dialog
#     goes to the output folder);
#   - a silent uninstall leaves the prefix's files and registry as they were
#     before the install.
#
# Usage: installer_under_wine.sh SETUP_EXE ZIP DEVSIM OUTPUT_DIR
# Exit status 77 (skipped) when Wine, Xvfb, the X tools or an input is
# missing.
set -u

# shellcheck source=wine_lib.sh
. "$(dirname "$0")/wine_lib.sh"
[ -f "${1:-}" ] || skip "no installer at '${1:-}' (scripts/windows-build.sh makes it when nsis is installed)"
[ -f "${2:-}" ] || skip "no portable zip at '${2:-}' (scripts/windows-build.sh)"
[ -x "${3:-}" ] || skip "no Linux velstro-devsim at '${3:-}' (scripts/windows-test.sh builds it)"
command -v unzip >/dev/null || skip "unzip is not installed"
SETUP=$(realpath "$1")
ZIP=$(realpath "$2")
# shellcheck disable=SC2034 # start_devsim (xvfb_lib.sh) runs it
DEVSIM=$(realpath "$3")
OUT=$(realpath -m "${4:-screenshots}")
VERSION=1.0.0.1

# shellcheck source=../gui/xvfb_lib.sh
. "$(dirname "$0")/../gui/xvfb_lib.sh"

# winemenubuilder would copy the Start-menu entry into the desktop's menus
# outside the prefix.
export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
stop_wine() { wineserver -k >/dev/null 2>&1; }
trap 'stop_wine; cleanup' EXIT

# shellcheck disable=SC2034 # getwindowgeometry --shell sets all six
click_inside() {  # an empty spot near the bottom-left corner of window $1
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + 8)) $((Y + HEIGHT - 8)) click 1
}
# shellcheck disable=SC2034
click_ok() {  # the OK button of message box $1 (centred, near the bottom)
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 23)) click 1
}
pass() { echo "PASS: $*"; }

# --- The portable zip ----------------------------------------------------------
listing=$(unzip -Z1 "$ZIP" | sort)
expected=$(printf 'velstro-%s/%s\n' "$VERSION" README.txt "$VERSION" velstro-cli.exe "$VERSION" velstro.exe)
[ "$listing" = "$expected" ] || fail "expected the zip to hold
$expected
it holds
$listing"
pass "the portable zip holds velstro.exe, velstro-cli.exe and README.txt"

# --- The installer's version resource (VS_FIXEDFILEINFO) -----------------------
version=$(python3 - "$SETUP" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    print("none")
else:
    ms, ls = struct.unpack_from("<II", data, at + 8)
    print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
EOF
)
[ "$version" = "$VERSION" ] || fail "expected the installer's file version $VERSION, got $version"
pass "the installer's version resource says $VERSION"

# --- A fresh prefix, and what it holds before the install ------------------------
# The server stays up: Wine rewrites its COM links when it starts, so ours
# must come after.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 || harness_fail "wineserver did not start"
"$wine" wineboot -i >"$WORK/wineboot.log" 2>&1 || harness_fail "wineboot failed"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'MS UI Gothic' /d 'IPAPGothic' /f >/dev/null 2>&1
# Files that Wine itself changes as programs run, whatever they are.
wine_own='^\./(windows/(temp|Installer|Logs)|users/[^/]+/(Temp|AppData/Local/Temp))(/|$)'
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . | grep -Ev "$wine_own" | sort)
}
snapshot >"$WORK/files.before"

# --- Silent install ---------------------------------------------------------------
timeout 120 "$wine" "$SETUP" /S >"$WORK/setup.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the silent install ended with $status"
pf="$WINEPREFIX/drive_c/Program Files/velstro"
for f in velstro.exe velstro-cli.exe uninstall.exe; do
    [ -f "$pf/$f" ] || fail "expected $f in Program Files\\velstro; it holds: $(ls "$pf" 2>&1)"
done
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/velstro.lnk"
[ -f "$entry" ] || fail "expected the Start-menu entry velstro.lnk; the menu holds:
$(find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" 2>&1)"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\velstro'
"$wine" reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q "REG_SZ[[:space:]]*$VERSION\$" ||
    fail "expected DisplayVersion $VERSION under $key; got: $("$wine" reg query "$key" 2>&1 | tr -d '\r')"
pass "silent install: Program Files\\velstro holds velstro.exe, velstro-cli.exe and uninstall.exe, the Start-menu entry and the uninstall entry are in place"

got=$(timeout 60 "$wine" "$pf/velstro-cli.exe" --version 2>&1 | tr -d '\r')
[ "$got" = "velstro-cli $VERSION" ] || fail "expected 'velstro-cli $VERSION' from the installed velstro-cli.exe, got '$got'"

# --- The installed velstro-cli.exe: a whole upload ---------------------------------
start_devsim --once --save "$WORK/saved-cli.bin"
ln -sfn "$PTY" "$WINEPREFIX/dosdevices/com1"
(cd "$WORK/run" && timeout 180 "$wine" "$pf/velstro-cli.exe" --quiet --port COM1 --image image.bin) \
    >"$WORK/cli.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the installed velstro-cli.exe ended with $status"
reap "$SIM" || fail "velstro-devsim ended with $? after velstro-cli.exe's upload"
head -c 262144 "$WORK/run/image.bin" | cmp -s - "$WORK/saved-cli.bin" ||
    fail "after velstro-cli.exe's upload the device's flash does not hold the image's first 262144 bytes"
pass "the installed velstro-cli.exe made a whole upload on COM1"

# --- The installed velstro.exe, from the Start-menu entry: a whole upload -----------
# At the line's real pace, so that the progress dialog is seen mid-upload.
start_devsim --once --paced --save "$WORK/saved-gui.bin"
ln -sfn "$PTY" "$WINEPREFIX/dosdevices/com1"
before_job=$(bytes_read "$SIM")
"$wine" start /wait 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\velstro.lnk' \
    >"$WORK/velstro.log" 2>&1 &
APP=$!
PIDS+=("$APP")
main=$(wait_window velstro none 60) || fail "the Start-menu entry opened no main dialog"
# Focus starts on Start; two tabs on is "Application Program". Choosing the
# image makes its folder, where the loader is, the working directory.
press "$main" Tab
xdotool key Tab space
chooser=$(wait_window Open none 20) || fail "Application Program opened no file dialog"
xdotool type --delay 10 "$(printf 'Z:%s/run/image.bin' "$WORK" | tr / '\\')"
xdotool key Return
wait_gone "$chooser" || fail "the file dialog stayed open"
press "$main" Tab                                           # the image's name field
xdotool key Tab Down                                        # the port list: COM1
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space   # back to Start
progress=$(wait_window Dialog none 20) || fail "Start opened no progress dialog"
press "$progress" Return                                    # OK, the default button
# Mid-upload: the loader (3000 bytes) and ten frames of 527 are in. Loader
# and erase take some 5 s at this pace; the image about 70 s.
wait_bytes_read "$SIM" $((before_job + 3000 + 10 * 527)) 60 ||
    fail "the device got no ten frames of the image"
import -window "$progress" "$OUT/velstro-installed-progress.png" 2>/dev/null ||
    fail "no screenshot of the progress dialog"
box=$(wait_window velstro "$main" 240) || fail "no message box at the end of the job"
click_inside "$progress"
xdotool key Escape
wait_gone "$progress" || fail "the progress dialog did not close"
xdotool windowraise "$box"
click_ok "$box"
wait_gone "$box" || fail "the message box stayed open"
for _ in $(seq 100); do kill -0 "$SIM" 2>/dev/null || break; sleep 0.1; done
head -c 262144 "$WORK/run/image.bin" | cmp -s - "$WORK/saved-gui.bin" ||
    fail "after velstro.exe's upload the device's flash does not hold the image's first 262144 bytes"
press "$main" Escape
wait_gone "$main" || fail "Esc left the main dialog open"
# start /wait may return before the program it started has ended; the
# uninstaller cannot delete a program that still runs.
for _ in $(seq 200); do
    pgrep -f 'Files.velstro.velstro\.exe' >/dev/null || break
    sleep 0.1
done
pgrep -f 'Files.velstro.velstro\.exe' >/dev/null && fail "velstro.exe still runs 20 s after Esc on its main dialog"
expect_exit "$APP" 0
pass "the installed velstro.exe, started from the Start menu, made a whole upload on COM1"

# --- Silent uninstall: nothing left behind ----------------------------------------------
# The uninstaller copies itself to the temporary folder and runs from there,
# so that it can delete itself: wait for every program of the prefix to end.
timeout 120 "$wine" "$pf/uninstall.exe" /S >"$WORK/uninstall.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the silent uninstall ended with $status"
for _ in $(seq 300); do
    [ -e "$pf" ] || break
    sleep 0.1
done
"$wine" cmd /c exit >/dev/null 2>&1
snapshot >"$WORK/files.after"
left=$(diff "$WORK/files.before" "$WORK/files.after")
[ -z "$left" ] || fail "the silent uninstall left the prefix's files changed:
$left"
"$wine" reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry $key is still there"
# The registry as Wine keeps it on disk, written out when the server ends.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
found=$(grep -i -n 'velstro' "$WINEPREFIX"/*.reg)
[ -z "$found" ] || fail "the registry still names velstro after the uninstall:
$found"
pass "silent uninstall: the prefix's files are as before the install, and no registry key names velstro"
