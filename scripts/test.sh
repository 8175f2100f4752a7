#!/usr/bin/env bash
# Builds everything and runs every test: the unit and scenario tests, the real window under a
# virtual X server, the whole suite again under the address and undefined-behaviour sanitizers,
# and a short fuzzing run of each loader.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
jobs="$(nproc)"
# The window tests mostly wait on the game's own pace: the suites that hold them take a slot more.
window_jobs=$((jobs + 1))
# Each stage says when it began, from the start of the run, to show where the time goes.
stage() { echo "== $1 (at $SECONDS s)"; }
# The presets are read from the source folder.
cd "$root"

stage "build and test"
"$root/scripts/build.sh" "$root/build" --preset default
ctest --preset default -j "$window_jobs"

stage "the window as other POSIX systems build it (no X11, the portable file path)"
cmake --preset portable >/dev/null
cmake --build --preset portable -j "$jobs"

stage "build and test with sanitizers"
# The test presets carry the sanitizers' settings: leaks checked without a window, not with one.
"$root/scripts/build.sh" "$root/build-asan" --preset asan
ctest --preset asan -j "$jobs"
ctest --preset asan-e2e -j "$window_jobs"

# The other platforms: each script installs what it needs, builds its own folder and tests it.
for platform in web windows package; do
  if [ -x "$root/scripts/test_$platform.sh" ]; then
    stage "$platform"
    "$root/scripts/test_$platform.sh"
  fi
done

if [ -x "$root/scripts/fuzz.sh" ]; then
  stage "fuzz"
  "$root/scripts/fuzz.sh"
fi
stage "all tests passed"
