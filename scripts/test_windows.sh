#!/usr/bin/env bash
# The Windows game: cross-builds ufo.exe and the tests with MinGW-w64 and runs them under CTest:
# the headless tests under Wine, and the real ufo.exe under Wine in a virtual X server; then
# prints the figures. Every Wine prefix lives in a temporary folder of this run and is removed at
# the end.
#   scripts/test_windows.sh [build-folder]     (default: build-windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-windows}"
frames="${WINDOW_BENCH_FRAMES:-2000}"

if [ -z "${UFO_WINE_PREFIX_OF_RUN:-}" ]; then
  "$root/scripts/need_packages.sh" cmake ninja-build make g++ mingw-w64 wine wine64 googletest xvfb xdotool x11-apps \
    x11-utils zip libx11-dev python3
  # The build lists the headless tests by running them, and CTest runs them: all in one prefix,
  # without a display. The window test makes its own under its X server.
  exec env UFO_WINE_PREFIX_OF_RUN=1 python3 "$root/tests/support/wine.py" "$0" "$@"
fi

echo "== cross-build for Windows"
"$root/scripts/build.sh" "$build" --preset windows
echo "== the same exe and zip from another checkout in another folder"
# The game alone, from a copy of the tree under another name: the exe, its debug file and the zip
# must come out the same to the byte.
elsewhere="$(mktemp -d)"
trap 'rm -rf "$elsewhere"' EXIT
"$root/scripts/export_tree.sh" "$elsewhere/another-checkout"
cmake -S "$elsewhere/another-checkout" -B "$elsewhere/another-build" --preset windows-game >/dev/null
cmake --build "$elsewhere/another-build" -j "$(nproc)" >/dev/null
for made in dist/ufo.exe ufo.exe.debug "$(basename "$build"/ufo-*-windows.zip)"; do
  cmp "$build/$made" "$elsewhere/another-build/$made" ||
    { echo "$made differs when built elsewhere" >&2; exit 1; }
  echo "$made: identical ($(sha256sum <"$build/$made" | cut -c1-16))"
done
rm -rf "$elsewhere"

echo "ufo.exe: $(stat -c %s "$build/dist/ufo.exe") bytes; DLLs it needs:" \
  "$(x86_64-w64-mingw32-objdump -p "$build/dist/ufo.exe" | awk '/DLL Name/ { printf "%s ", $3 }')"
zip="$(echo "$build"/ufo-*-windows.zip)"
echo "$(basename "$zip"): $(stat -c %s "$zip") bytes, $(unzip -l "$zip" | tail -1 | awk '{print $2 " files, " $1 " bytes unpacked"}')"

echo "== the tests under Wine: headless, and ufo.exe in a virtual X server"
# A test preset reads the preset's own folder; the folder given here may be another.
# The three window tests mostly wait on the game's pace: they take one slot more than the cores.
ctest --test-dir "$build" --output-on-failure -j "$(( $(nproc) + 1 ))"

echo "== figures: the frame period over $frames flight frames"
linux=()
if [ -x "$root/build/bench/window_bench" ]; then
  linux=(--linux-bench "$root/build/bench/window_bench" --linux-dist "$root/build/dist")
fi
UFO_GAME_FACTS="$build/game-facts.json" python3 "$root/tests/windows/test_windows_window.py" --dist "$build/dist" \
  --bench "$frames" \
  --bench-exe "$build/bench/window_bench.exe" "${linux[@]}"
