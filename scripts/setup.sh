#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Usage: scripts/setup.sh [play|test]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(g++ cmake make pkg-config libsdl2-dev libgtest-dev zlib1g-dev)
if [ "${1:-test}" = test ]; then
  packages+=(clang xvfb xdotool x11-apps x11-utils libx11-dev imagemagick python3)
  # The window under real desktops: three window managers, a Wayland compositor, the decoration
  # plugin for Wayland windows, and what asks a manager for a maximise or a full screen.
  packages+=(openbox xfwm4 fluxbox dbus-bin weston libdecor-0-plugin-1-cairo wmctrl)
fi
"$root/scripts/need_packages.sh" "${packages[@]}"
if [ "${1:-test}" = test ]; then
  # The fuzzers' run-time comes with the version of whichever clang the system's default is.
  "$root/scripts/need_packages.sh" "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi
