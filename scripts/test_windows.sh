#!/usr/bin/env bash
# The Windows game: cross-builds ufo.exe and the headless tests with MinGW-w64, runs the tests
# under Wine, then the real ufo.exe under Wine in a virtual X server, and prints the figures.
# Every Wine prefix lives in a temporary folder of this run and is removed at the end.
#   scripts/test_windows.sh [build-folder]     (default: build-windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-windows}"
frames="${WINDOW_BENCH_FRAMES:-2000}"

"$root/scripts/need_packages.sh" cmake make g++ mingw-w64 wine wine64 googletest xvfb xdotool imagemagick \
  zip libx11-dev python3

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
server_up=0
cleanup() {
  if [ "$server_up" = 1 ]; then
    wineserver -k || true
    wineserver -w || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The headless tests need no display; one wineserver serves the build's test listing and CTest.
unset DISPLAY
wineserver -p
server_up=1
wineboot -i >/dev/null 2>&1

echo "== cross-build for Windows"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
# The zip, packed by CPack from the install rules.
cpack -G ZIP -B "$build" --config "$build/CPackConfig.cmake" >/dev/null
echo "ufo.exe: $(stat -c %s "$build/dist/ufo.exe") bytes; DLLs it needs:" \
  "$(x86_64-w64-mingw32-objdump -p "$build/dist/ufo.exe" | awk '/DLL Name/ { printf "%s ", $3 }')"
unzip -l "$build"/ufo-*-windows.zip | tail -1

echo "== headless tests under Wine"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

echo "== ufo.exe under Wine in a virtual X server"
g++ -O1 -o "$scratch/send_close" "$root/tests/e2e/send_close.cpp" -lX11
python3 "$root/tests/windows/test_windows_window.py" --dist "$build/dist" --send-close "$scratch/send_close"

echo "== figures: the frame period over $frames flight frames"
linux=()
if [ -x "$root/build/bench/window_bench" ]; then
  linux=(--linux-bench "$root/build/bench/window_bench" --linux-dist "$root/build/dist")
fi
python3 "$root/tests/windows/test_windows_window.py" --dist "$build/dist" --bench "$frames" \
  --bench-exe "$build/bench/window_bench.exe" "${linux[@]}"
