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
for engine in ${UFO_WEB_ENGINES:-chromium firefox webkit}; do
  echo "== the page in $engine"
  UFO_WEB_ENGINE="$engine" UFO_WEB_BUILD="$build" node --test page.test.js device.test.js
done
# A deployment is damaged and mended the same way whatever the engine: Chromium's context takes
# the server's faults, the going offline and the worker's storage.
echo "== the page's deployments in chromium"
UFO_WEB_ENGINE=chromium UFO_WEB_BUILD="$build" node --test deployment.test.js
# Shared games: links replayed to the shelf's pictures, in Chromium.
echo "== shared games in chromium"
UFO_WEB_ENGINE=chromium UFO_WEB_BUILD="$build" node --test replay.test.js
# The phones, tablets and touch laptops are Chromium's emulation, and so are its layout-shift
# figures: those tests run there.
echo "== the page on every device, in chromium"
UFO_WEB_ENGINE=chromium UFO_WEB_BUILD="$build" node --test phone.test.js
