#!/usr/bin/env bash
# Configures and builds into the given folder with any extra CMake options, a preset among them;
# what follows -- goes to the build (targets, for one):
#   scripts/build.sh <build-folder> [--preset <name>] [cmake options...] [-- --target <name>...]
# (CMakePresets.json names the configurations; a folder given here wins over the preset's own.)
# A folder that another generator made is configured afresh: CMake cannot change a folder's
# generator, and the presets now name theirs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$1"
shift
configure=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  configure+=("$1")
  shift
done
[ $# -gt 0 ] && shift
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! cmake -S "$root" -B "$folder" "${configure[@]}" >"$log" 2>&1; then
  if grep -q 'Does not match the generator used previously' "$log"; then
    echo "build.sh: $folder was made by another generator; configuring it afresh" >&2
    # The cross builds' own build of the host tools keeps the old generator too.
    rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles" "$folder/host_tools" "$folder/host_tools-prefix"
    cmake -S "$root" -B "$folder" "${configure[@]}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  else
    cat "$log" >&2
    exit 1
  fi
fi
cmake --build "$folder" -j "$(nproc)" "$@"
