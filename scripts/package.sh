#!/usr/bin/env bash
# Builds the Debian package ufo_<version>_amd64.deb with Debian's own compiler and linker flags
# (hardening included) and prints where it is. Install it with: sudo apt-get install ./ufo_*.deb
# Usage: scripts/package.sh [build-folder]    (build-package by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-package}")"

"$root/scripts/setup.sh" play >&2
"$root/scripts/need_packages.sh" dpkg-dev file gzip >&2
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
rm -f "$build"/ufo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/ufo_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "cpack made no single ufo_*_amd64.deb in $build" >&2
  exit 1
fi
echo "${debs[0]}"
