#!/usr/bin/env bash
# Builds the page and prints its figures in a headless Chromium: size and gzip size, the time to
# the drawn start prompt, the frame period over the flight's frames, the CPU at the prompt; in
# flight, beside a minimal reference page, the CPU, the pictures the display showed and their gaps,
# and the same with the CPU slowed four times; then the measurement behind running the game on the
# page's thread rather than in a worker; the CPU in flight at a whole 1x and 2x scale and at a
# fractional one beside the reference page at the same size; Lighthouse's four scores and layout
# shift on a phone and a desktop. UFO_BENCH=flight measures only the flight, UFO_BENCH=scales only
# the three scales.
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
[ "${UFO_BENCH:-}" = scales ] && exit 0
echo "== the frame loop on the page's thread and in a worker, 1000 frames each"
node thread_choice.js 2
# The auditor is big and only the benchmark needs it: it has a folder of its own.
[ -d lighthouse/node_modules ] || (cd lighthouse && npm ci --no-audit --no-fund --loglevel=error)
UFO_WEB_BUILD="$build" node audit.js
