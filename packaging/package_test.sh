#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch
# root (nothing is installed on this machine), and checks it as a user would
# meet it: its declared dependencies and files, `velstro-cli --version`, and a
# whole upload by the unpacked velstro-cli to the unpacked velstro-devsim.
#   package_test.sh BUILD_DIR gui|nogui
# Exit status 77 (skipped) when the packaging tools are missing.
set -euo pipefail

build=$1
flavour=${2:-nogui}
for tool in cpack dpkg-deb dpkg-shlibdeps cmp; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/install-deps.sh installs dpkg-dev)"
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

# --- Build ---------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack could not build the package"; }
debs=("$scratch"/out/velstro_*.deb)
[ -f "${debs[0]}" ] || fail "expected velstro_<version>_<arch>.deb in $scratch/out, found: $(ls "$scratch/out")"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "velstro_1.0.0.1_${arch}.deb" ] ||
    fail "expected the file velstro_1.0.0.1_${arch}.deb, got $(basename "$deb")"

# --- Control data ----------------------------------------------------------
dpkg-deb --info "$deb" >/dev/null || fail "dpkg-deb cannot read $deb"
version=$(dpkg-deb --field "$deb" Version)
[ "$version" = "1.0.0.1" ] || fail "expected Version 1.0.0.1, got '$version'"
depends=$(dpkg-deb --field "$deb" Depends)
needed=(libc6 libstdc++6)
[ "$flavour" = gui ] && needed+=(libgtk-3-0)
# Package names alone, without versions or alternatives.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for lib in "${needed[@]}"; do
    grep -qxF "$lib" <<<"$names" || fail "expected $lib among the dependencies, got: $depends"
done

# --- Files -----------------------------------------------------------------
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
files=(./usr/bin/velstro-cli ./usr/bin/velstro-devsim
       ./usr/share/man/man1/velstro-cli.1.gz ./usr/share/man/man1/velstro-devsim.1.gz)
if [ "$flavour" = gui ]; then
    files+=(./usr/bin/velstro ./usr/share/applications/velstro.desktop
            ./usr/share/man/man1/velstro.1.gz
            ./usr/share/icons/hicolor/16x16/apps/velstro.png
            ./usr/share/icons/hicolor/32x32/apps/velstro.png
            ./usr/share/icons/hicolor/48x48/apps/velstro.png
            ./usr/share/icons/hicolor/scalable/apps/velstro.svg)
fi
for f in "${files[@]}"; do
    grep -qxF "$f" <<<"$contents" || fail "expected $f in the package; it holds:
$contents"
done

# --- Run what it holds -------------------------------------------------------
root="$scratch/root"
dpkg-deb --extract "$deb" "$root"
got=$("$root/usr/bin/velstro-cli" --version)
[ "$got" = "velstro-cli 1.0.0.1" ] || fail "expected 'velstro-cli 1.0.0.1' from --version, got '$got'"
if [ "$flavour" = gui ]; then
    # Without a display: the answer comes before any window would.
    got=$(env -u DISPLAY "$root/usr/bin/velstro" --version)
    [ "$got" = "velstro 1.0.0.1" ] || fail "expected 'velstro 1.0.0.1' from velstro --version, got '$got'"
fi
if [ "$flavour" = gui ] && command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/velstro.desktop" || fail "bad desktop entry"
fi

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

# --- Would apt install it here? (a dry run: nothing changes) -------------------
if command -v apt-get >/dev/null; then
    apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
        { cat "$scratch/apt.log"; fail "apt-get cannot install the package on this machine"; }
fi

echo "package ok: $(basename "$deb"), Depends: $depends"
