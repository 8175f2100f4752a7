#!/usr/bin/env bash
# Builds the Debian source and binary packages the way a Debian builder does: the upstream tarball
# from the source tree, then dpkg-buildpackage (debian/rules, dh with the CMake build, the headless
# tests, the debug symbols in ufo-dbgsym) in an exported copy of the tree beside it, so that build
# folders inside the tree play no part. Prints the path of the .changes file. The output folder
# then holds ufo_<upstream>.orig.tar.xz, the .dsc, the .debian.tar.xz, the two .deb files, the
# .buildinfo, the .changes, the build's log and ufo-<upstream>/, the copy the build ran in.
# With --source, only the source package: the tarball, the .dsc and the .debian.tar.xz; it prints
# the path of the .dsc.
# Usage: scripts/package.sh [--source] [output-folder]    (build-package by default)
# The version and the Debian revision are the newest entry's of debian/changelog, and every time
# stamp is that entry's (SOURCE_DATE_EPOCH). The source package is the same bytes whatever the
# builder's umask, locale and time zone, so that two builds of one tree give the same packages
# wherever they are made.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
only_source=
if [ "${1:-}" = --source ]; then
  only_source=1
  shift
fi
out="$(realpath -m "${1:-$root/build-package}")"

if [ -n "$only_source" ]; then
  "$root/scripts/need_packages.sh" dpkg-dev xz-utils >&2
else
  # What debian/control's Build-Depends asks for, and the tools that build a package.
  "$root/scripts/need_packages.sh" build-essential debhelper dpkg-dev xz-utils cmake imagemagick \
    libgtest-dev libsdl2-dev libwayland-dev libx11-dev pkgconf python3 zlib1g-dev >&2
fi

# Names sorted byte by byte, dates in one zone.
export LC_ALL=C.UTF-8 TZ=UTC
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
upstream="${version#*:}"
upstream="${upstream%-*}"
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)"
export SOURCE_DATE_EPOCH
source_dir="$out/ufo-$upstream"

mkdir -p "$out"
rm -rf "$source_dir"
rm -f "$out"/ufo_"$upstream"[.-]* "$out"/ufo-dbgsym_"$upstream"-*
mkdir "$source_dir"

"$root/scripts/export_tree.sh" "$source_dir"
# The modes a released tree has, whatever the umask made: the debian.tar.xz is packed from them.
chmod -R u+rwX,go=rX "$source_dir"

# The upstream tarball: the tree without debian/, which the Debian tarball brings, but for
# debian/changelog, the version's home, so that it builds on its own; in a fixed order, owner,
# mode and time.
(cd "$out" && find "ufo-$upstream" -path "ufo-$upstream/debian" -prune -o -print0 &&
  printf '%s\0' "ufo-$upstream/debian" "ufo-$upstream/debian/changelog") | sort -z |
  tar -C "$out" --null --no-recursion -T - --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner --mode=u+rwX,go=rX -cf - |
  xz -T1 -6 >"$out/ufo_$upstream.orig.tar.xz"

log="$out/ufo_${version#*:}_build.log"
if [ -n "$only_source" ]; then
  (cd "$out" && dpkg-source -b "ufo-$upstream") >"$log" 2>&1 || {
    cat "$log" >&2
    exit 1
  }
  echo "$out/ufo_${version#*:}.dsc"
  exit 0
fi
if ! (cd "$source_dir" && dpkg-buildpackage -us -uc -J"$(nproc)") >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "dpkg-buildpackage failed; its whole output is in $log" >&2
  exit 1
fi
changes="$out/ufo_${version#*:}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
[ -f "$changes" ] || { echo "dpkg-buildpackage made no $changes" >&2; exit 1; }
echo "$changes"
