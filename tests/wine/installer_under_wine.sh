#!/bin/bash
# shellcheck disable=SC2154 # $wine comes from wine_lib.sh
# The Windows installer and the portable zip, as a user meets them, in a
# fresh Wine prefix under a private X server:
#   - the zip holds the two programs, the README and the licences, and
#     nothing else; the licences carry the notice of each part of others'
#     code that the programs hold;
#   - the installer's version resource says 1.0.0.1;
#   - an install from the keyboard: the licence page, the folder, then the
#     finish page's "Run velstro" starts velstro.exe through the Start-menu
#     entry, in the user's Documents folder, where it makes a whole upload
#     of an image named without a folder (a screenshot of its progress
#     dialog goes to the output folder);
#   - the uninstall as the README tells a script to run it returns when
#     everything is removed, and leaves the prefix's files, the temporary
#     folders included, as they were before the install;
#   - a silent install (/S) puts the programs, README.txt, LICENSES.txt and
#     the uninstaller in Program Files\velstro, the Start-menu entry in
#     place, and velstro in Windows' list of programs with its size;
#   - the installed velstro-cli.exe makes a whole upload against the
#     simulator on COM1;
#   - the uninstall again: the prefix's files as before, and no registry
#     key names velstro.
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
expected=$(printf "velstro-$VERSION/%s\n" LICENSES.txt README.txt velstro-cli.exe velstro.exe)
[ "$listing" = "$expected" ] || fail "expected the zip to hold
$expected
it holds
$listing"
# What the programs hold of others' code (linked statically by mingw-w64),
# and a line of each one's notice.
notices=(
    "the mingw-w64 run-time|Copyright (c) 2009-2016 the mingw-w64 project"
    "gdtoa|Copyright (C) 1997-2001 Lucent Technologies"
    "gdtoa's strtodnrp|Copyright (C) 2004, 2005 David M. Gay"
    "the run-time's formatted output|Written by Keith Marshall"
    "winpthreads|Copyright (c) 2011-2016 mingw-w64 project"
    "winpthreads' pthread.h|Copyright (c) 2010 Lockless Inc."
    "libgcc and libstdc++|GCC Runtime Library Exception"
)
# Fails unless LICENSES.txt text on standard input has every notice.
check_notices() {
    local text entry
    text=$(tr -d '\r')
    for entry in "${notices[@]}"; do
        grep -qF "${entry#*|}" <<<"$text" || fail "$1: expected the notice of ${entry%%|*} ('${entry#*|}')"
    done
}
unzip -p "$ZIP" "velstro-$VERSION/LICENSES.txt" | check_notices "the zip's LICENSES.txt"
pass "the portable zip holds velstro.exe, velstro-cli.exe, README.txt and LICENSES.txt with every notice"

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
# Files that Wine itself changes as programs run, whatever they are. The
# user's temporary folder is not among them: an uninstaller may leave nothing
# there either.
wine_own='^\./windows/(temp|Installer|Logs)(/|$)'
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . | grep -Ev "$wine_own" | sort)
}
snapshot >"$WORK/files.before"

pf="$WINEPREFIX/drive_c/Program Files/velstro"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\velstro'
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/velstro.lnk"
profile=$("$wine" cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')
documents=$("$wine" winepath -u "$profile\\Documents" 2>/dev/null)
[ -d "$documents" ] || harness_fail "the prefix has no Documents folder at '$documents' ($profile)"
# The uninstall as the README tells a script to run it, from a batch file:
# it must return only when the removal is done, and leave nothing.
printf '%s\r\n' \
    'start "" /wait "C:\Program Files\velstro\uninstall.exe" /S _?=C:\Program Files\velstro' \
    'del "C:\Program Files\velstro\uninstall.exe"' \
    'rmdir "C:\Program Files\velstro"' >"$WORK/uninstall.bat"
uninstall_as_documented() {
    timeout 120 "$wine" cmd /c "$("$wine" winepath -w "$WORK/uninstall.bat" 2>/dev/null)" >"$WORK/uninstall.log" 2>&1
    local status=$?
    [ "$status" -eq 0 ] || fail "the uninstall as documented ended with $status"
    snapshot >"$WORK/files.after"
    left=$(diff "$WORK/files.before" "$WORK/files.after")
    [ -z "$left" ] || fail "right after the uninstall as documented, the prefix's files differ from before the install:
$left"
}

# --- Install from the keyboard, and "Run velstro" on the finish page -----------------
# The image and the loader in the user's Documents folder, named there without
# a folder: the upload finds them only if velstro starts in that folder.
cp "$WORK/run/image.bin" "$WORK/run/h8s_user.bin" "$documents/" ||
    harness_fail "cannot put the image into $documents"
"$wine" "$SETUP" >"$WORK/setup.log" 2>&1 &
SETUP_PID=$!
PIDS+=("$SETUP_PID")
# (NSIS ends its caption with a blank.)
setup=$(wait_window "velstro $VERSION Setup ?" none 60) || fail "the installer opened no window"
press "$setup" Return     # the licence page: Next
press "$setup" Return     # the folder: Install
# The finish page comes when the files are in place and the entry is written.
for _ in $(seq 600); do
    "$wine" reg query "$key" /v EstimatedSize >/dev/null 2>&1 && break
    sleep 0.1
done
"$wine" reg query "$key" /v EstimatedSize >/dev/null 2>&1 || fail "the install from the keyboard wrote no uninstall entry"
for _ in 1 2 3; do     # Finish, with "Run velstro" ticked
    xdotool getwindowname "$setup" >/dev/null 2>&1 || break
    press "$setup" Return
    wait_gone "$setup" && break
done
wait_gone "$setup" || fail "the installer's finish page did not close on Return"
reap "$SETUP_PID" || fail "the install from the keyboard ended with $?"
[ -f "$pf/velstro.exe" ] || fail "the install from the keyboard put no velstro.exe in Program Files\\velstro"
main=$(wait_window velstro none 60) || fail "\"Run velstro\" on the finish page opened no main dialog"

# At the line's real pace, so that the progress dialog is seen mid-upload.
start_devsim --once --paced --save "$WORK/saved-gui.bin"
ln -sfn "$PTY" "$WINEPREFIX/dosdevices/com1"
before_job=$(bytes_read "$SIM")
press "$main" Tab
xdotool key Tab Tab                                         # the image's name field
xdotool type --delay 10 image.bin
xdotool key Tab Down                                        # the port list: COM1
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space   # back to Start
progress=$(wait_window Dialog none 20) || fail "Start opened no progress dialog"
press "$progress" Return                                    # OK, the default button
# Mid-upload: the loader (3000 bytes) and ten frames of 527 are in. Loader
# and erase take some 5 s at this pace; the image about 70 s.
wait_bytes_read "$SIM" $((before_job + 3000 + 10 * 527)) 60 ||
    fail "the device got no ten frames of the image named image.bin in Documents"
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
# The uninstaller cannot delete a program that still runs.
for _ in $(seq 200); do
    pgrep -f 'Files.velstro.velstro\.exe' >/dev/null || break
    sleep 0.1
done
pgrep -f 'Files.velstro.velstro\.exe' >/dev/null && fail "velstro.exe still runs 20 s after Esc on its main dialog"
rm -f "$documents/image.bin" "$documents/h8s_user.bin"
pass "install from the keyboard: the licence page, then \"Run velstro\" started velstro.exe in Documents, which made a whole upload on COM1"

uninstall_as_documented
pass "the uninstall as documented returned with everything removed; the prefix's files, Temp included, are as before"

# --- Silent install ---------------------------------------------------------------
timeout 120 "$wine" "$SETUP" /S >"$WORK/setup.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the silent install ended with $status"
for f in velstro.exe velstro-cli.exe README.txt LICENSES.txt uninstall.exe; do
    [ -f "$pf/$f" ] || fail "expected $f in Program Files\\velstro; it holds: $(ls "$pf" 2>&1)"
done
check_notices "the installed LICENSES.txt" <"$pf/LICENSES.txt"
[ -f "$entry" ] || fail "expected the Start-menu entry velstro.lnk; the menu holds:
$(find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" 2>&1)"
"$wine" reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q "REG_SZ[[:space:]]*$VERSION\$" ||
    fail "expected DisplayVersion $VERSION under $key; got: $("$wine" reg query "$key" 2>&1 | tr -d '\r')"
# Windows' list of programs shows the size in KiB: the installed files'.
size=$("$wine" reg query "$key" /v EstimatedSize 2>/dev/null | tr -d '\r' | awk '/REG_DWORD/ {print $3}')
want=$(( ($(cat "$pf"/* | wc -c) + 1023) / 1024 ))
if [ -z "$size" ] || [ $((size)) -lt $((want - 4)) ] || [ $((size)) -gt $((want + 4)) ]; then
    fail "expected EstimatedSize of about $want (KiB) under $key, got '${size:-none}'"
fi
pass "silent install: Program Files\\velstro holds the programs, README.txt, LICENSES.txt and uninstall.exe; the Start-menu entry and the uninstall entry ($((size)) KiB) are in place"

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

# --- Uninstall: nothing left behind ----------------------------------------------
uninstall_as_documented
"$wine" reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry $key is still there"
# The registry as Wine keeps it on disk, written out when the server ends.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
found=$(grep -i -n 'velstro' "$WINEPREFIX"/*.reg)
[ -z "$found" ] || fail "the registry still names velstro after the uninstall:
$found"
pass "uninstall as documented: the prefix's files, Temp included, are as before the install, and no registry key names velstro"
