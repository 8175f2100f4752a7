#!/usr/bin/env bash
# Builds the Debian source and binary packages the way a Debian builder does: dpkg-buildpackage
# (debian/rules, dh with the CMake build, the headless tests, the debug symbols in ufo-dbgsym) in
# an exported copy of the source tree, so that build folders inside the tree play no part.
# Prints the path of the .changes file. The output folder then holds ufo_<version>.orig.tar.xz,
# the .dsc, the .debian.tar.xz, the two .deb files, the .buildinfo, the .changes, the build's log
# and ufo-<version>/, the copy the build ran in.
# Usage: scripts/package.sh [output-folder]    (build-package by default)
# The time stamps come from the changelog (SOURCE_DATE_EPOCH), so that two builds of the same
# tree give the same packages wherever they are made.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build-package}")"

# What debian/control's Build-Depends asks for, and the tools that build a package.
"$root/scripts/need_packages.sh" build-essential debhelper dpkg-dev xz-utils \
  cmake libgtest-dev libsdl2-dev libx11-dev zlib1g-dev >&2

# packaging/changelog is the only changelog kept: the package's debian/changelog is made from it,
# each release as the package's first revision of it.
debian_revision=1
upstream="$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Version)"
version="$upstream-$debian_revision"
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Timestamp)"
export SOURCE_DATE_EPOCH
source_dir="$out/ufo-$upstream"

mkdir -p "$out"
rm -rf "$source_dir"
rm -f "$out"/ufo_"$upstream"* "$out"/ufo-dbgsym_"$upstream"*
mkdir "$source_dir"

"$root/scripts/export_tree.sh" "$source_dir"
sed -E "s/^ufo \(([^)]+)\) /ufo (\1-$debian_revision) /" "$root/packaging/changelog" >"$source_dir/debian/changelog"

# The upstream tarball: the tree without debian/, in a fixed order, owner and time.
tar -C "$out" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --mode=u+rw,go-w --exclude="ufo-$upstream/debian" -cf - "ufo-$upstream" |
  xz -T1 -6 >"$out/ufo_$upstream.orig.tar.xz"

log="$out/ufo_${version}_build.log"
if ! (cd "$source_dir" && dpkg-buildpackage -us -uc -J"$(nproc)") >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "dpkg-buildpackage failed; its whole output is in $log" >&2
  exit 1
fi
changes="$out/ufo_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
[ -f "$changes" ] || { echo "dpkg-buildpackage made no $changes" >&2; exit 1; }
echo "$changes"
