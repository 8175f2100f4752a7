#!/usr/bin/env bash
# Builds the page with Emscripten into build-web and runs the browser tests in each engine: a
# headless Chromium, a headless Firefox ESR (over WebDriver BiDi) and WebKitGTK's MiniBrowser (over
# WebKitWebDriver, in a virtual X server). Installs what it needs first; no browser is downloaded.
# UFO_WEB_ENGINES="chromium webkit" runs only those engines.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${UFO_WEB_BUILD:-$root/build-web}"

# The MiniBrowser comes with WebKitGTK's library, which the driver needs anyway.
packages=(emscripten chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb xdotool python3 cmake)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
"$root/scripts/need_packages.sh" "${packages[@]}"

"$root/scripts/web.sh" --build-only "$build"

cd "$root/tests/web"
# The browsers are the system's; npm never downloads one.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
# The suites run in two lanes side by side: they mostly wait on the game's own pace, so two
# browsers share even two cores. Each suite's output is printed whole when it ends.
logs="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$logs"' EXIT
suite() { # title engine test-file...
  local title="$1" engine="$2" status=0
  shift 2
  local log="$logs/$engine-$1.log"
  UFO_WEB_ENGINE="$engine" UFO_WEB_BUILD="$build" node --test "$@" >"$log" 2>&1 || status=$?
  { flock 9; echo "== $title (ended at $SECONDS s)"; cat "$log"; } 9>"$logs/lock"
  return $status
}
engines=" ${UFO_WEB_ENGINES:-chromium firefox webkit} "
page_in() { [[ "$engines" != *" $1 "* ]] || suite "the page in $1" "$1" page.test.js device.test.js edges.test.js day.test.js; }
lane_one() {
  local failed=0
  page_in firefox || failed=1
  page_in webkit || failed=1
  # Shared games: links replayed to the shelf's pictures, in Chromium.
  suite "shared games in chromium" chromium replay.test.js || failed=1
  # Slow, silent and lost networks, in Chromium's context as the deployments; a pad held through
  # the end; the waiting page's busy time, which only Chromium's protocol tells.
  suite "the page on real networks, at its end and waiting, in chromium" chromium network.test.js endings.test.js idle.test.js || failed=1
  return $failed
}
lane_two() {
  local failed=0
  # No browser: the share link's reading and writing, and the same page from any build folder.
  suite "the share link and the build's bytes" chromium share_link.test.js build.test.js || failed=1
  page_in chromium || failed=1
  # A deployment is damaged and mended the same way whatever the engine: Chromium's context takes
  # the server's faults, the going offline and the worker's storage.
  suite "the page's deployments in chromium" chromium deployment.test.js || failed=1
  # The phones, tablets and touch laptops are Chromium's emulation, and so are its layout-shift
  # figures: those tests run there.
  suite "the page on every device, in chromium" chromium phone.test.js || failed=1
  return $failed
}
lane_one &
one=$!
lane_two &
two=$!
failed=0
wait "$one" || failed=1
wait "$two" || failed=1
[ $failed -eq 0 ] || { echo "the page's tests failed; see above" >&2; exit 1; }
