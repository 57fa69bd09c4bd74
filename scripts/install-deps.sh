#!/usr/bin/env bash
# Installs the Debian packages that building and testing velstro need, if any
# is missing. Safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    libgtk-3-dev fonts-ipafont-gothic libudev-dev
    xvfb xdotool x11-utils imagemagick openbox wmctrl
    clang libclang-rt-14-dev
    valgrind cppcheck clang-tidy clang-format
    dpkg-dev file desktop-file-utils appstream lintian help2man bash-completion nsis zip unzip
    g++-mingw-w64-x86-64 googletest wine wine64 python3 locales tmux
    gcc-h8300-hms binutils-h8300-hms srecord
    qemu-system-x86 linux-image-amd64 busybox-static
    libsqlite3-dev sqlite3 libpq-dev postgresql
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
