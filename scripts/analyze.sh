#!/usr/bin/env bash
# Static analysis (clang-tidy with the project's check list and cppcheck over
# the program's own sources), and valgrind memcheck over one whole CLI job
# against the simulated device. Run after the default build and the
# sanitizers' clang build (scripts/sanitizers.sh), whose compile database
# clang-tidy reads; that build is also the one that holds every mutex-guarded
# member to its lock (-Wthread-safety -Werror).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
clang_build=build/asan
[ -f "$build/compile_commands.json" ] || { echo "build $build first (scripts/test.sh)"; exit 1; }
[ -f "$clang_build/compile_commands.json" ] || { echo "build $clang_build first (scripts/sanitizers.sh)"; exit 1; }

sources=$(git ls-files 'engine/*.cpp' 'cmdline/*.cpp' 'loadfile/*.cpp' 'platform/*.cpp' 'cli/*.cpp' 'records/*.cpp' 'sim/*.cpp' 'ui/*.cpp' 'gui/*.cpp' 'res/*.cpp' \
    | grep -v -e '_win32' -e 'platform/win32/' -e 'cli/win32/' -e 'gui/win32/win32_' -e 'gui/win32/api_values' -e 'records/store_unavailable' )

echo "== clang-tidy"
printf '%s\n' $sources | xargs -P "$(nproc)" -n 4 clang-tidy -p "$clang_build" --quiet 2>/dev/null

echo "== cppcheck"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --inline-suppr \
    --enable=warning,portability,performance \
    --suppress=missingIncludeSystem --suppress=unknownMacro \
    -I . $sources

echo "== valgrind memcheck, one whole job"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
head -c 1024 /dev/urandom >"$tmp/loader.bin"
head -c 262144 /dev/urandom >"$tmp/app.bin"
"$build/sim/velstro-devsim" --once --save "$tmp/received.bin" >"$tmp/devsim.out" &
devsim=$!
for _ in $(seq 100); do [ -s "$tmp/devsim.out" ] && break; sleep 0.05; done
valgrind --tool=memcheck --error-exitcode=9 --leak-check=full --errors-for-leak-kinds=definite \
    --track-fds=yes --quiet "$build/cli/velstro-cli" --port "$(head -n 1 "$tmp/devsim.out")" \
    --loader "$tmp/loader.bin" --image "$tmp/app.bin" 2>"$tmp/valgrind.log" >/dev/null || {
    cat "$tmp/valgrind.log"; exit 1; }
wait "$devsim"
cmp "$tmp/received.bin" "$tmp/app.bin"
grep -E "FILE DESCRIPTORS|ERROR SUMMARY" "$tmp/valgrind.log" || true
echo "analysis clean"
