#!/usr/bin/env bash
# Builds the page and serves it on http://127.0.0.1:8000/ (only this machine can reach it).
# Usage: scripts/web.sh [--build-only] [build folder, default build-web]
#        PORT=8080 scripts/web.sh   serves on another port
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_only=false
if [ "${1:-}" = "--build-only" ]; then
  build_only=true
  shift
fi
build="${1:-$root/build-web}"
port="${PORT:-8000}"
case "$port" in
  '' | *[!0-9]*) echo "web.sh: PORT must be a number" >&2; exit 2 ;;
esac

packages=(emscripten cmake ninja-build python3)
command -v node >/dev/null || packages+=(nodejs)
"$root/scripts/need_packages.sh" "${packages[@]}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# The build finds the Node.js modules that emcc's script optimiser needs (UFO_NODE_MODULES).
if ! emcmake cmake -S "$root" -B "$build" --preset web >"$log" 2>&1; then
  # CMake cannot change a folder's generator, and the preset names Ninja.
  if grep -q 'Does not match the generator used previously' "$log"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    emcmake cmake -S "$root" -B "$build" --preset web >"$log" 2>&1 ||
      { cat "$log" >&2; exit 1; }
  else
    cat "$log" >&2
    exit 1
  fi
fi
cmake --build "$build" -j "$(nproc)"
rm -f "$log"
$build_only && exit 0

echo "The game: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/dist"
