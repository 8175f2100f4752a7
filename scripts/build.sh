#!/usr/bin/env bash
# Configures and builds into the given folder with any extra CMake options.
# Usage: scripts/build.sh <build-folder> [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$1"
shift
cmake -S "$root" -B "$folder" "$@" >/dev/null
cmake --build "$folder" -j "$(nproc)"
