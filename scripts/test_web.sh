#!/usr/bin/env bash
# Builds the page with Emscripten into build-web and runs the browser tests in a headless
# Chromium. Installs what it needs first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${UFO_WEB_BUILD:-$root/build-web}"

packages=(emscripten chromium python3 cmake)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
"$root/scripts/need_packages.sh" "${packages[@]}"

"$root/scripts/web.sh" --build-only "$build"

cd "$root/tests/web"
# The browser is the system's; npm never downloads one.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
UFO_WEB_BUILD="$build" node --test page.test.js device.test.js phone.test.js
