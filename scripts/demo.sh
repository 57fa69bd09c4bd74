#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts a simulated device at
# the real pace of the line (38400 bit/s) as COM1, prepares a demo folder with
# a loader and an image, and opens the desktop program there. Without a
# display it runs the same upload with velstro-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
bin="$top/build/default"

demo=$(mktemp -d /tmp/velstro-demo.XXXXXX)
devsim_pid=""
cleanup() {
    [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null && wait "$devsim_pid" 2>/dev/null
    rm -rf "$demo"
}
trap cleanup EXIT

# A demo loader and image: any bytes will do for the simulated device.
head -c 2048 /dev/urandom >"$demo/h8s_user.bin"
head -c 262144 /dev/urandom >"$demo/app.bin"

"$bin/sim/velstro-devsim" --as COM1 --paced --save "$demo/received.bin" --summary \
    >"$demo/devsim.out" &
devsim_pid=$!
for _ in $(seq 100); do [ -s "$demo/devsim.out" ] && break; sleep 0.05; done
echo "Simulated device on $(head -n 1 "$demo/devsim.out"), known as COM1"

cd "$demo"
if [ -n "${DISPLAY:-}" ] && [ -x "$bin/ui/velstro" ]; then
    echo "Opening velstro in $demo: choose app.bin, pick COM1, Start, then OK."
    "$bin/ui/velstro" || true
else
    [ -n "${DISPLAY:-}" ] || echo "No display: running the same upload with velstro-cli."
    "$bin/cli/velstro-cli" --port COM1 --image app.bin
fi
# The simulated device ends by itself after a whole job; otherwise stop it.
for _ in $(seq 40); do kill -0 "$devsim_pid" 2>/dev/null || break; sleep 0.05; done
kill "$devsim_pid" 2>/dev/null || true
wait "$devsim_pid" 2>/dev/null || true
devsim_pid=""
if cmp -s "$demo/received.bin" "$demo/app.bin"; then
    echo "The simulated device holds the image, byte for byte."
else
    echo "The simulated device did not receive the whole image."
fi
