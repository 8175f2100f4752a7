#!/usr/bin/env bash
# Cross-builds the Windows game on Debian: build-windows/dist/ holds ufo.exe and its files, and
# build-windows/ufo-<version>-windows.zip the same with the readme and the licences, ready to copy
# to a Windows machine. The time stamps inside both are the newest changelog entry's, so that every
# build of one version is the same to the byte.
#   scripts/build_windows.sh [build-folder]     (default: build-windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-windows}"
"$root/scripts/need_packages.sh" cmake ninja-build make g++ mingw-w64 python3
# The tests need Wine to run; scripts/test_windows.sh builds and runs them.
"$root/scripts/build.sh" "$build" --preset windows-game
# The build packs the zip too; ufo.exe.debug, beside it, is ufo.exe's debug information. The sizes
# as built, which docs/windows.md gives.
for made in "$build/dist/ufo.exe" "$build"/ufo-*-windows.zip "$build/ufo.exe.debug"; do
  echo "$(basename "$made"): $(stat -c %s "$made") bytes"
done
