#!/usr/bin/env bash
# Configures and builds into the given folder with any extra CMake options, a preset among them:
#   scripts/build.sh <build-folder> [--preset <name>] [cmake options...]
# (CMakePresets.json names the configurations; a folder given here wins over the preset's own.)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$1"
shift
cmake -S "$root" -B "$folder" "$@" >/dev/null
cmake --build "$folder" -j "$(nproc)"
