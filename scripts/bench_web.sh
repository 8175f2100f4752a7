#!/usr/bin/env bash
# Builds the page and prints its figures. In Chromium (headless): size and gzip size, the time to
# the drawn start prompt (and from a server taking 3 s an answer, beside the files fetched one after
# another, and to the message naming a file that failed on the server), the frame period over the
# flight's frames, the CPU at the prompt, and the measurement behind running the game on the page's
# thread rather than in a worker. Then in each engine (Chromium, Firefox, WebKit) in flight, beside
# a minimal reference page in the same engine: the frame period (median, 99th percentile), the
# frames a second, the CPU of all the browser's processes and the pictures the display showed; in
# Chromium also with the CPU slowed four times, and the page served cross-origin isolated.
# In Chromium also the CPU in flight at a whole 1x and 2x scale and at a fractional one beside the
# reference page at the same size, and Lighthouse's four scores and layout shift on a phone and a
# desktop. UFO_BENCH=flight measures only the flight, UFO_BENCH=slow only the start from the slow
# server, UFO_BENCH=scales only the three scales; UFO_WEB_ENGINES="firefox" only those engines.
# In every engine also the frames a second with a key tapped every 60 ms (the keys that keep the
# craft aloft), the CPU in flight at the three sizes beside the reference page, and the CPU and
# wake-ups at rest (the start prompt) beside an empty page. What it prints is kept in
# docs/bench/bench_web.txt, where the figures in docs/ are read from; UFO_BENCH_SHORT=1 measures
# one round of the flight and the rest only and keeps its output in the build folder.
# Usage: scripts/bench_web.sh [frames, default 2000]   (installs what it needs first)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${UFO_WEB_BUILD:-$root/build-web}"
# The browsers and what drives them, as scripts/test_web.sh installs them; no browser is downloaded.
packages=(emscripten chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb xdotool python3 cmake ninja-build)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
"$root/scripts/need_packages.sh" "${packages[@]}"
"$root/scripts/web.sh" --build-only "$build" >/dev/null
out="$root/docs/bench/bench_web.txt"
if [ -n "${UFO_BENCH_SHORT:-}" ]; then
  export UFO_BENCH=flight UFO_BENCH_ROUNDS=1
  out="$build/bench_web.txt"
fi
mkdir -p "$(dirname "$out")"
exec > >(tee "$out")
cd "$root/tests/web"
[ -d node_modules ] || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
echo "== machine"
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for engine in ${UFO_WEB_ENGINES:-chromium firefox webkit}; do
  echo "== $engine: $(UFO_WEB_ENGINE="$engine" node -e "import('./engines.js').then((m) => console.log(m.engine.version()))")"
  if [ "$engine" = chromium ]; then
    UFO_WEB_ENGINE="$engine" UFO_WEB_BUILD="$build" node bench.js "${1:-2000}" 10
    if [ "${UFO_BENCH:-}" != flight ] && [ "${UFO_BENCH:-}" != scales ]; then
      echo "== the frame loop on the page's thread and in a worker, 1000 frames each"
      node thread_choice.js 2
      # The auditor is big and only the benchmark needs it: it has a folder of its own.
      [ -d lighthouse/node_modules ] || (cd lighthouse && npm ci --no-audit --no-fund --loglevel=error)
      UFO_WEB_BUILD="$build" node audit.js
    fi
  else
    UFO_BENCH=flight UFO_WEB_ENGINE="$engine" UFO_WEB_BUILD="$build" node bench.js "${1:-2000}" 10
  fi
done
