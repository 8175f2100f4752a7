#!/usr/bin/env bash
# Builds the page and prints its figures in a headless Chromium: size and gzip size, the time to
# the drawn start prompt (and from a server taking 3 s an answer, beside the files fetched one after
# another, and to the message naming a file that failed on the server), the frame period over the flight's frames, the CPU at the prompt; in
# flight, beside a minimal reference page, the CPU, the pictures the display showed and their gaps,
# and the same with the CPU slowed four times; then the measurement behind running the game on the
# page's thread rather than in a worker. UFO_BENCH=flight measures only the flight,
# UFO_BENCH=slow only the start from the slow server.
# Usage: scripts/bench_web.sh [frames, default 2000]   (after scripts/test_web.sh installed what it needs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${UFO_WEB_BUILD:-$root/build-web}"
"$root/scripts/web.sh" --build-only "$build" >/dev/null
cd "$root/tests/web"
[ -d node_modules ] || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
echo "== machine"
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg); $("${UFO_CHROMIUM:-$(command -v chromium || command -v chromium-browser)}" --version 2>/dev/null | head -1)"
UFO_WEB_BUILD="$build" node bench.js "${1:-2000}" 10
echo "== the frame loop on the page's thread and in a worker, 1000 frames each"
node thread_choice.js 2
