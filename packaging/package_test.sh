#!/usr/bin/env bash
# Builds the Debian packages from a build folder and checks them as a
# distribution's reviewer and a user would meet them, without installing
# anything on this machine: each package's files and dependencies (the
# command line needs only the C and C++ run-times, the database clients and
# libudev, the desktop program adds GTK), hardened programs, lintian's
# verdict when lintian is installed, and a
# whole upload by the unpacked velstro-cli to the unpacked velstro-devsim.
#   package_test.sh BUILD_DIR gui|nogui
# Exit status 77 (skipped) when the packaging tools are missing.
set -euo pipefail

build=$1
flavour=${2:-nogui}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps readelf cmp; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/install-deps.sh installs dpkg-dev and binutils)"
        exit 77
    fi
done

scratch=$(mktemp -d /tmp/velstro-package-XXXXXX)
devsim_pid=""
cleanup() {
    if [ -n "$devsim_pid" ]; then kill "$devsim_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

version=1.0.0.1
arch=$(dpkg --print-architecture)

# --- Build -----------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack could not build the packages"; }
packages=(velstro-cli)
[ "$flavour" = gui ] && packages+=(velstro)
built=$(cd "$scratch/out" && ls -- *.deb)
expected=$(printf '%s\n' "${packages[@]/%/_${version}_${arch}.deb}" | sort)
[ "$built" = "$expected" ] || fail "expected the packages
$expected
cpack built
$built"
deb() { echo "$scratch/out/$1_${version}_${arch}.deb"; }

# --- The same bytes twice ------------------------------------------------------
# A second run, started in a later second than the first ended, gives the same
# files; every date inside is the last commit's (the release date's outside a
# git checkout), or earlier, and the files come in sorted order.
first_done=$(date +%s)
while [ "$(date +%s)" -le "$first_done" ]; do sleep 0.2; done
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/again" >"$scratch/cpack-again.log" 2>&1 ||
    { cat "$scratch/cpack-again.log"; fail "the second cpack run could not build the packages"; }
for p in "${packages[@]}"; do
    cmp -s "$(deb "$p")" "$scratch/again/$(basename "$(deb "$p")")" ||
        fail "$p: expected two cpack runs from one tree to give identical packages; they differ"
done
epoch=$(date -u -d "$(sed -n 's/^set(VELSTRO_RELEASE_DATE "\([0-9-]*\)".*/\1/p' "$source_dir/cmake/Install.cmake") 12:00:00" +%s)
if command -v git >/dev/null && commit=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then
    epoch=$commit
fi
# The .deb's own members (an ar archive), then the entries of its control and
# data archives: each one's date; and the files in sorted order.
dates_and_order() {
    python3 - "$1" "$2" <<'PY'
import io, sys, tarfile
path, epoch = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
at = 8  # past "!<arch>\n"
while at < len(data):
    name = data[at:at + 16].decode().strip().rstrip("/")
    mtime, size = int(data[at + 16:at + 28]), int(data[at + 48:at + 58])
    body = data[at + 60:at + 60 + size]
    at += 60 + size + size % 2
    if mtime > epoch:
        print(f"{name} dated {mtime}, after {epoch}")
    if ".tar" in name:
        names = []
        for m in tarfile.open(fileobj=io.BytesIO(body)):
            if m.mtime > epoch:
                print(f"{name}: {m.name} dated {m.mtime}, after {epoch}")
            names.append(m.name)
        if name.startswith("data.tar") and names != sorted(names):
            print(f"{name}: entries not in sorted order: {' '.join(names)}")
PY
}
for p in "${packages[@]}"; do
    problems=$(dates_and_order "$(deb "$p")" "$epoch") || fail "$p: could not read the package's archives"
    [ -z "$problems" ] || fail "$p: expected every date at or before $epoch (the last commit) and sorted entries, got:
$problems"
done

# --- Control data ------------------------------------------------------------
# Dependencies as bare package names, one a line.
depends_of() {
    dpkg-deb --field "$(deb "$1")" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | sed '/^$/d' | sort -u
}
for p in "${packages[@]}"; do
    got=$(dpkg-deb --field "$(deb "$p")" Version)
    [ "$got" = "$version" ] || fail "$p: expected Version $version, got '$got'"
    maintainer=$(dpkg-deb --field "$(deb "$p")" Maintainer)
    [[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[^@\>]+\>$ ]] ||
        fail "$p: expected a maintainer 'Name <address>', got '$maintainer'"
    [[ "$maintainer" != *localhost* ]] || fail "$p: the maintainer's address is on localhost: $maintainer"
done
# The command line: the C and C++ run-times, and the SQLite and PostgreSQL
# client libraries its records go through, libudev for the station's device
# events, and nothing else.
for dep in $(depends_of velstro-cli); do
    case $dep in
        libc6 | libstdc++6 | libgcc-s1 | libsqlite3-0 | libpq5 | libudev1) ;;
        *) fail "velstro-cli: expected only the C and C++ run-times, the database clients and libudev among the dependencies, got $dep in: $(dpkg-deb --field "$(deb velstro-cli)" Depends)" ;;
    esac
done
for lib in libc6 libstdc++6 libsqlite3-0 libpq5; do
    depends_of velstro-cli | grep -qxF "$lib" || fail "velstro-cli: expected $lib among the dependencies"
done
if [ "$flavour" = gui ]; then
    depends=$(dpkg-deb --field "$(deb velstro)" Depends)
    grep -qF "velstro-cli (= $version)" <<<"$depends" ||
        fail "velstro: expected 'velstro-cli (= $version)' among the dependencies, got: $depends"
    depends_of velstro | grep -qxF libgtk-3-0 || fail "velstro: expected libgtk-3-0 among the dependencies, got: $depends"
fi

# --- Files: each package holds these and nothing else -------------------------
# shellcheck disable=SC2034 # read by name below
files_velstro_cli=(
    ./usr/bin/velstro-cli ./usr/bin/velstro-devsim
    ./usr/share/bash-completion/completions/velstro-cli
    ./usr/share/bash-completion/completions/velstro-devsim
    ./usr/share/doc/velstro-cli/changelog.gz ./usr/share/doc/velstro-cli/copyright
    ./usr/share/lintian/overrides/velstro-cli
    ./usr/share/man/man1/velstro-cli.1.gz ./usr/share/man/man1/velstro-devsim.1.gz
)
# shellcheck disable=SC2034 # read by name below
files_velstro=(
    ./usr/bin/velstro ./usr/share/applications/velstro.desktop
    ./usr/share/doc/velstro/changelog.gz ./usr/share/doc/velstro/copyright
    ./usr/share/icons/hicolor/16x16/apps/velstro.png
    ./usr/share/icons/hicolor/32x32/apps/velstro.png
    ./usr/share/icons/hicolor/48x48/apps/velstro.png
    ./usr/share/icons/hicolor/scalable/apps/velstro.svg
    ./usr/share/lintian/overrides/velstro
    ./usr/share/metainfo/invalid.velstro.velstro.metainfo.xml
)
# The desktop program's page is written by hand; until it is, lintian is
# told that it is missing.
lintian_suppress=()
if [ -f "$source_dir/packaging/man/velstro.1" ]; then
    files_velstro+=(./usr/share/man/man1/velstro.1.gz)
else
    echo "NOTE: packaging/man/velstro.1 is not written yet; lintian's no-manual-page for velstro is suppressed"
    lintian_suppress=(--suppress-tags no-manual-page)
fi
for p in "${packages[@]}"; do
    var="files_${p//-/_}[@]"
    want=$(printf '%s\n' "${!var}" | sort)
    got=$(dpkg-deb --fsys-tarfile "$(deb "$p")" | tar -t | grep -v '/$' | sort)
    [ "$got" = "$want" ] || fail "$p: expected the files
$want
the package holds
$got"
done

# --- Unpack, and the programs as built -----------------------------------------
root="$scratch/root"
for p in "${packages[@]}"; do dpkg-deb --extract "$(deb "$p")" "$root"; done
got=$("$root/usr/bin/velstro-cli" --version)
[ "$got" = "velstro-cli $version" ] || fail "expected 'velstro-cli $version' from --version, got '$got'"
if [ "$flavour" = gui ]; then
    # Without a display: the answer comes before any window would.
    got=$(env -u DISPLAY "$root/usr/bin/velstro" --version)
    [ "$got" = "velstro $version" ] || fail "expected 'velstro $version' from velstro --version, got '$got'"
fi
# --- Licences: machine-readable, for the archive's tools -------------------------
# The programs hold no code of others (the C and C++ run-times, SQLite, libpq
# and GTK are the system's own packages), so the file has one stanza.
for p in "${packages[@]}"; do
    copyright="$root/usr/share/doc/$p/copyright"
    head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$p: expected a machine-readable copyright file"
done

if [ "$flavour" = gui ] && command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/velstro.desktop" || fail "bad desktop entry"
fi
# The AppStream metadata as software centres read it from the installed tree:
# valid, and naming a desktop entry that the package installs.
if [ "$flavour" = gui ]; then
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate-tree --pedantic --no-net "$root" >"$scratch/appstream.log" 2>&1 ||
            fail "expected the AppStream metadata to pass appstreamcli validate-tree --pedantic, got:
$(cat "$scratch/appstream.log")"
    else
        echo "NOTE: appstreamcli is not installed (scripts/install-deps.sh installs appstream); the metainfo was not validated"
    fi
fi

# Hardened as Debian builds: PIE, full RELRO (BIND_NOW), stack canaries and
# fortified functions. (velstro-devsim is built fortified too, but the
# compiler proves each of its calls safe and links no checked variant: see
# its lintian override.)
programs=(velstro-cli velstro-devsim)
[ "$flavour" = gui ] && programs+=(velstro)
for prog in "${programs[@]}"; do
    elf="$root/usr/bin/$prog"
    readelf -h "$elf" | grep -q 'Type:.*DYN' || fail "$prog: expected a position-independent executable (ELF type DYN)"
    readelf -lW "$elf" | grep -q GNU_RELRO || fail "$prog: expected a RELRO segment"
    readelf -dW "$elf" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "$prog: expected BIND_NOW (link with -z now)"
    symbols=$(readelf --dyn-syms -W "$elf")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$prog: expected stack-protector checks (__stack_chk_fail)"
    [ "$prog" = velstro-devsim ] || grep -Eq '__[a-z_]+_chk@' <<<"$symbols" ||
        fail "$prog: expected fortified functions (__*_chk)"
done

# --- lintian ---------------------------------------------------------------------
if command -v lintian >/dev/null; then
    lintian_failed=0
    for p in "${packages[@]}"; do
        lintian -EvIL +pedantic --color never ${lintian_suppress[@]+"${lintian_suppress[@]}"} \
            "$(deb "$p")" >"$scratch/lintian-$p.log" 2>&1 || true
        echo "lintian -EvIL +pedantic $(basename "$(deb "$p")"):"
        sed 's/^/  /' "$scratch/lintian-$p.log"
        # Errors, warnings, and any hardening tag (those are informational).
        if grep -Eq '^(E|W): |hardening-' "$scratch/lintian-$p.log"; then
            echo "FAIL: $p: expected no lintian error, warning or hardening tag" >&2
            lintian_failed=1
        fi
    done
    [ "$lintian_failed" -eq 0 ] || exit 1
else
    echo "NOTE: lintian is not installed (scripts/install-deps.sh installs it); the packages were not linted"
fi

# --- A whole upload with the unpacked programs -----------------------------------
head -c 4096 /dev/urandom >"$scratch/h8s_user.bin"
head -c 262144 /dev/urandom >"$scratch/app.bin"
mkfifo "$scratch/devsim.out"
"$root/usr/bin/velstro-devsim" --once --save "$scratch/received.bin" >"$scratch/devsim.out" &
devsim_pid=$!
exec 3<"$scratch/devsim.out"
read -r -t 10 -u 3 pty || fail "the packaged velstro-devsim printed no terminal path"
(cd "$scratch" && timeout 120 "$root/usr/bin/velstro-cli" --quiet --port "$pty" --image app.bin) \
    >"$scratch/cli.out" 2>&1 || { cat "$scratch/cli.out"; fail "the packaged velstro-cli did not complete the upload"; }
grep -qx "UPLOAD  COMPLEATED !" "$scratch/cli.out" ||
    fail "expected 'UPLOAD  COMPLEATED !' from velstro-cli, got: $(cat "$scratch/cli.out")"
wait "$devsim_pid" || fail "velstro-devsim ended with status $?"
devsim_pid=""
cmp -s "$scratch/app.bin" "$scratch/received.bin" || fail "the device received another image than app.bin"

# --- Would apt install them here? (a dry run: nothing changes) -------------------
debs=()
for p in "${packages[@]}"; do debs+=("$(deb "$p")"); done
if command -v apt-get >/dev/null; then
    apt-get install --simulate --no-install-recommends "${debs[@]}" >"$scratch/apt.log" 2>&1 ||
        { cat "$scratch/apt.log"; fail "apt-get cannot install the packages on this machine"; }
fi

for p in "${packages[@]}"; do
    echo "package ok: $(basename "$(deb "$p")"), Depends: $(dpkg-deb --field "$(deb "$p")" Depends)"
done
