#!/usr/bin/env bash
# Builds the game and its files, and starts it in its ready-to-run folder.
# Usage: scripts/play.sh [arguments for the game]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" play
folder="$root/build"
log="$(mktemp)"
cd "$root"
trap 'rm -f "$log"' EXIT
# Only the game and its files; the build's own chatter is shown only when it fails.
if ! { cmake --preset default && cmake --build --preset default -j "$(nproc)" --target ufo game_files; } >"$log" 2>&1
then
  cat "$log" >&2
  echo "play.sh: the build failed" >&2
  exit 1
fi
echo "The game is ready to run in $folder/dist (cd there and run ./ufo)."
cd "$folder/dist"
rm -f "$log"
trap - EXIT
exec ./ufo "$@"
