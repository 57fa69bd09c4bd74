#!/usr/bin/env bash
# Each Windows program imports only DLLs that every Windows has: a run-time
# DLL of the compiler (libstdc++, libgcc, winpthread) would keep it from
# starting on a clean machine.
#
#   system_dlls_only.sh OBJDUMP PROGRAM.exe...
set -uo pipefail
objdump=$1
shift
allowed=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll "
status=0
for exe in "$@"; do
    for dll in $("$objdump" -p "$exe" | awk '/DLL Name:/ {print tolower($3)}'); do
        if [[ "$allowed" != *" $dll "* ]]; then
            echo "FAIL: $(basename "$exe") imports $dll; expected only:$allowed"
            status=1
        fi
    done
done
[ "$status" -eq 0 ] && echo "PASS: $# programs import only system DLLs"
exit "$status"
