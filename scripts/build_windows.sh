#!/usr/bin/env bash
# Cross-builds the Windows game on Debian: build-windows/dist/ holds ufo.exe and its files, and
# build-windows/ufo-<version>-windows.zip the same, ready to copy to a Windows machine.
#   scripts/build_windows.sh [build-folder]     (default: build-windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-windows}"
"$root/scripts/need_packages.sh" cmake make g++ mingw-w64
# The tests need Wine to run; scripts/test_windows.sh builds and runs them.
"$root/scripts/build.sh" "$build" --preset windows-game
# The zip, packed by CPack from the install rules.
cpack -G ZIP -B "$build" --config "$build/CPackConfig.cmake" >/dev/null
ls -l "$build/dist/ufo.exe" "$build"/ufo-*-windows.zip
