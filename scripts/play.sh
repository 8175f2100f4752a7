#!/usr/bin/env bash
# Builds the game and its files, and starts it in its ready-to-run folder.
# Usage: scripts/play.sh [arguments for the game]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" play
folder="$root/build"
game="$folder/dist/ufo"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Only the game and its files; the build's own chatter is shown only when it fails.
if ! "$root/scripts/build.sh" "$folder" --preset default -- --target ufo game_files >"$log" 2>&1; then
  cat "$log" >&2
  echo "play.sh: the build failed" >&2
  exit 1
fi
# The program about to start is the game beside its files, and it runs: whatever the generator,
# the build is asked for the program in dist/, and a build that put it elsewhere is a fault.
if [ ! -f "$game" ] || [ ! -x "$game" ] || [ ! -f "$folder/dist/Ufo.pal" ]; then
  echo "play.sh: the build gave no game in $folder/dist ($game and its files)" >&2
  exit 1
fi
if ! version="$("$game" --version 2>&1)"; then
  echo "play.sh: $game does not run: $version" >&2
  exit 1
fi
echo "The game is ready to run in $folder/dist (cd there and run ./ufo)."
cd "$folder/dist"
rm -f "$log"
trap - EXIT
exec ./ufo "$@"
