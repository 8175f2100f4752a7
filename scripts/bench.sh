#!/usr/bin/env bash
# Builds the benchmarks in build-bench and prints every figure with the machine it ran on: the
# game's own work per frame (headless), the loading of pictures, heap allocations per frame, and,
# under a private Xvfb, the frame period in the real window and the CPU use while the game waits
# for a key; then the exe under Wine beside the least Windows program that shows a DIB every
# 10 ms, and beside the same program reading the game's three flame pictures every frame
# (bench/wine_bench.py). What it prints is kept in docs/bench/bench.txt, where the figures
# in docs/ are read from (the docs test checks them against it).
# Usage: scripts/bench.sh [frames measured in the window, default 2000]
#        CPU_SECONDS=5 sets how long each wait is measured; UFO_BENCH_SHORT=1 measures briefly
#        (500 frames, 2 s waits, one round under Wine) and keeps its output in build-bench/ only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
frames="${1:-2000}"
cpu_seconds="${CPU_SECONDS:-5}"
wine_rounds=3
out="$root/docs/bench/bench.txt"
if [ -n "${UFO_BENCH_SHORT:-}" ]; then
  frames="${1:-500}"
  cpu_seconds="${CPU_SECONDS:-2}"
  wine_rounds=1
  out="$build/bench.txt"
fi
mkdir -p "$(dirname "$out")" "$build"
exec > >(tee "$out")

"$root/scripts/setup.sh" play
"$root/scripts/need_packages.sh" libx11-dev python3 xvfb xdotool x11-utils
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target frame_bench frame_bench_memory folder_bench folder_bench_portable window_bench ufo game_files >/dev/null

echo "== machine"
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores;" \
  "kernel $(uname -r); load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== the game's work per frame, headless (the pause costs nothing there)"
"$build/bench/frame_bench"
"$build/bench/frame_bench_memory"
"$build/bench/folder_bench"
"$build/bench/folder_bench_portable"

echo "== the real window under Xvfb"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/ufo-bench.XXXXXX")"
xvfb=""
running=""
cleanup() {
  [ -n "$running" ] && kill "$running" 2>/dev/null && wait "$running" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "bench: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"
cd "$build/dist"

"$build/bench/window_bench" period "$frames"

# User and system time of a whole process (all its threads) in clock ticks, and the finer time
# on the CPU of all its threads in nanoseconds.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'; }

# Starts a program, waits until its window shows, and prints its CPU use over cpu_seconds.
measure_wait() {
  local what="$1"
  shift
  "$@" >"$scratch/out" 2>&1 &
  running=$!
  if ! timeout 10 xdotool search --sync --onlyvisible --name '^Ufo$' >/dev/null; then
    echo "bench: no window for $what" >&2
    cat "$scratch/out" >&2
    exit 1
  fi
  sleep 1 # the first picture and whatever start-up work there is
  local before after before_ns after_ns
  before="$(cpu_ticks "$running")"
  before_ns="$(cpu_ns "$running")"
  sleep "$cpu_seconds"
  after="$(cpu_ticks "$running")"
  after_ns="$(cpu_ns "$running")"
  kill "$running"
  wait "$running" 2>/dev/null || true
  running=""
  awk -v what="$what" -v ticks="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$cpu_seconds" \
    -v ns="$((after_ns - before_ns))" 'BEGIN {
      printf "%-44s %.2f %% of one core over %d s (%d ticks of 1/%d s; %.3f %% by the scheduler)\n",
        "CPU while waiting, " what ":", 100 * ticks / hz / s, s, ticks, hz, 100 * ns / 1e9 / s }'
}
measure_wait "start prompt" ./ufo
measure_wait "success ending" "$build/bench/window_bench" landed

echo "== floods of keys and storms of the window, each in a private Xvfb of its own"
# The window tests print these times; they assert only that the flood and the storms are taken.
cd "$root"
cmake --build --preset bench -j "$(nproc)" --target e2e_game send_close stand_in_wm resize_storm key_listener \
  key_flood >/dev/null
ctest --test-dir "$build" -R '^e2e\.hostile\.Floods$' -V 2>&1 |
  grep -E 'kB over a flood|(resize|expose)s in [0-9.]+ s:' | sed 's/^[0-9]*: //'

echo "== the exe under Wine beside the least Windows program that shows a DIB every 10 ms"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target ufo window_bench win32_reference game_files >/dev/null
python3 "$root/bench/wine_bench.py" --dist "$root/build-windows/dist" --bench-dir "$root/build-windows/bench" \
  --seconds "$cpu_seconds" --rounds "$wine_rounds" --frames "$frames"
