#!/usr/bin/env bash
# Builds everything and runs every test: the unit and scenario tests, the real window under a
# virtual X server, the whole suite again under the address and undefined-behaviour sanitizers,
# and a short fuzzing run of each loader.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
jobs="$(nproc)"

echo "== build and test"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== build and test with sanitizers"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DUFO_SANITIZE=ON
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE e2e
# The system's GL driver is unloaded at exit with a few allocations still held, which the leak
# checker cannot tell from the game's; the headless run above covers the game's leaks. Freed
# memory is not held back, so that the key flood's memory check measures the game.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=0 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -L e2e

# The other platforms: each script installs what it needs, builds its own folder and tests it.
for platform in web windows package; do
  if [ -x "$root/scripts/test_$platform.sh" ]; then
    echo "== $platform"
    "$root/scripts/test_$platform.sh"
  fi
done

if [ -x "$root/scripts/fuzz.sh" ]; then
  echo "== fuzz"
  "$root/scripts/fuzz.sh"
fi
echo "== all tests passed"
