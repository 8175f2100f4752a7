#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Usage: scripts/setup.sh [play|quick|test]
#   play    the game's build
#   quick   and the tests without a window, browser or Wine, and the style checks
#   test    and everything the window tests and the fuzzers need (the default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:-test}"
case "$what" in
  play | quick | test) ;;
  *) echo "setup.sh: play, quick or test, not $what" >&2; exit 2 ;;
esac

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libgtest-dev zlib1g-dev)
if [ "$what" != play ]; then
  # The window tests' helpers are built with the tests; the docs' and the drivers' own tests run
  # on Python 3; the style checks.
  packages+=(libx11-dev python3 clang-format clang-tidy flake8)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
if [ "$what" = test ]; then
  packages+=(clang xvfb xdotool x11-apps x11-utils imagemagick)
  # The window under real desktops: three window managers, a Wayland compositor, the decoration
  # plugin for Wayland windows, and what asks a manager for a maximise or a full screen.
  packages+=(openbox xfwm4 fluxbox dbus-bin weston libdecor-0-plugin-1-cairo wmctrl)
fi
"$root/scripts/need_packages.sh" "${packages[@]}"
if [ "$what" = test ]; then
  # The fuzzers' run-time comes with the version of whichever clang the system's default is.
  "$root/scripts/need_packages.sh" "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi
