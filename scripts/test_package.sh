#!/usr/bin/env bash
# Builds the Debian source and binary packages, checks them with lintian (no error, no warning)
# and the desktop's validators, runs the package's own tests (autopkgtest, on this machine),
# installs the package, starts the installed game as a player would (from a folder without its
# files, through its menu entry, and as another user with its data folder locked) under a virtual
# X server, builds the packages again with dpkg-buildpackage in a fresh clone in another folder and
# the source package under another umask, locale and time zone, compares the results byte for
# byte, and removes the package, checking that nothing is left behind. Needs root, or sudo, to
# install.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-package"
started=$SECONDS

"$root/scripts/need_packages.sh" lintian desktop-file-utils appstream man-db mandoc autopkgtest \
  xvfb xauth xdotool x11-apps x11-utils imagemagick python3

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install the package" >&2; exit 1; }
  as_root=(sudo)
fi
# The package's state as dpkg knows it: not-installed, installed, half-configured, ...
package_state() {
  local state
  state="$(dpkg-query -W -f='${db:Status-Status}' ufo 2>/dev/null)" || state=not-installed
  echo "${state:-not-installed}"
}
# Whatever is installed under the package's name may be a player's own: it is left alone.
if [ "$(package_state)" != not-installed ]; then
  echo "The ufo package is installed already; remove it first (apt-get purge ufo)." >&2
  exit 1
fi

echo "== build the source and binary packages"
# Under the usual umask, in one locale and zone; the source package is made again below under
# others.
changes="$(umask 022 && TZ=UTC LANG=C.UTF-8 "$root/scripts/package.sh" "$build")"
# The version and the Debian revision are debian/changelog's.
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
version="${version#*:}"
upstream="${version%-*}"
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
deb="$build/ufo_${version}_$arch.deb"
debs=("$build"/*_"$version"_*.deb)
[ -f "$deb" ] && [ -f "$build/ufo-dbgsym_${version}_$arch.deb" ] ||
  { echo "no ufo and ufo-dbgsym packages of $version in $build" >&2; exit 1; }
echo "$(basename "$changes"), $(basename -a "${debs[@]}" | paste -sd' '), in $((SECONDS - started)) s"
echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

# The same packages built by dpkg-buildpackage in a fresh clone of the tree, in another folder
# under another name with the upstream tarball beside it, while the checks below run: they must
# come out the same to the byte.
again="$(mktemp -d)"
contents="$(mktemp -d)"
clone="$again/elsewhere/ufo"
"$root/scripts/export_tree.sh" "$again/tree"
git -C "$again/tree" init -q
git -C "$again/tree" add -A
git -C "$again/tree" -c user.name=ufo -c user.email=ufo@ufo.example commit -qm "the tree"
git clone -q "$again/tree" "$clone"
cp "$build/ufo_$upstream.orig.tar.xz" "$again/elsewhere/"
# A session of its own, so that a failure here stops the whole build.
setsid bash -c 'cd "$1" && dpkg-buildpackage -us -uc -J"$(nproc)"' rebuild "$clone" >"$again/log" 2>&1 &
rebuild=$!

echo "== the source package under umask 077, another locale and another time zone"
strict="$(umask 077 && TZ=Pacific/Kiritimati LC_ALL=C LANG=C "$root/scripts/package.sh" --source "$again/strict")"
for made in "ufo_$upstream.orig.tar.xz" "ufo_$version.debian.tar.xz" "ufo_$version.dsc"; do
  cmp "$build/$made" "$(dirname "$strict")/$made" ||
    { echo "$made differs when made under umask 077, in another locale and zone" >&2; exit 1; }
  echo "$made: identical ($(sha256sum <"$build/$made" | cut -c1-16))"
done
# Every file readable by all, the folders and programs open to all, whatever the umask was.
modes="$(tar -tvJf "$build/ufo_$upstream.orig.tar.xz" | awk '{print substr($1, 1, 10)}' | sort -u | paste -sd' ')"
[ "$modes" = "-rw-r--r-- -rwxr-xr-x drwxr-xr-x" ] ||
  { echo "the upstream tarball's modes: $modes" >&2; exit 1; }
# The upstream tarball holds debian/changelog, which the build reads the version from, and no
# other part of debian/.
debian_part="$(tar -tJf "$build/ufo_$upstream.orig.tar.xz" | grep "^ufo-$upstream/debian/" | paste -sd' ')"
[ "$debian_part" = "ufo-$upstream/debian/ ufo-$upstream/debian/changelog" ] ||
  { echo "the upstream tarball's debian/: $debian_part" >&2; exit 1; }

cleanup_folders() {
  if kill -0 "$rebuild" 2>/dev/null; then
    kill -- -"$rebuild" 2>/dev/null || true
    wait "$rebuild" 2>/dev/null || true
  fi
  rm -rf "$again" "$contents"
}
trap cleanup_folders EXIT

echo "== lintian"
# Errors and warnings fail; what is left is shown.
status=0
lintian --pedantic --display-info --display-experimental --fail-on error,warning "$changes" \
  >"$build/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$build/lintian.log" || true
[ $status -eq 0 ] || { echo "lintian found errors or warnings" >&2; exit 1; }
# Not even a note on the recorded games, which are bytes, not text.
! grep -q 'tests/replays' "$build/lintian.log" || { echo "lintian tags tests/replays" >&2; exit 1; }

echo "== validators"
dpkg-deb -x "$deb" "$contents"
entries=("$contents"/usr/share/applications/*.desktop)
desktop-file-validate "${entries[@]}"
appstreamcli validate --no-net --pedantic "$contents"/usr/share/metainfo/*.metainfo.xml
grep -q "<release version=\"$upstream\"" "$contents"/usr/share/metainfo/*.metainfo.xml ||
  { echo "the metainfo names no release $upstream" >&2; exit 1; }
# The manual page renders without a complaint.
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$contents"/usr/share/man/man6/ufo.6.gz 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "the manual page: $warnings" >&2; exit 1; }
# mandoc's own checks too: no style note, no warning.
lint="$(mandoc -Tlint -W style "$contents"/usr/share/man/man6/ufo.6.gz 2>&1)" ||
  { echo "the manual page, by mandoc -Tlint: $lint" >&2; exit 1; }
[ -z "$lint" ] || { echo "the manual page, by mandoc -Tlint: $lint" >&2; exit 1; }
# The manual page names the installed places as they are (the package gives the data folder
# absolute), and the changelog where the package has it.
page="$(zcat "$contents"/usr/share/man/man6/ufo.6.gz)"
for place in /usr/games/ufo /usr/share/games/ufo /usr/share/doc/ufo/copyright /usr/share/doc/ufo/changelog.Debian.gz; do
  grep -qF "$place" <<<"$page" || { echo "the manual page does not name $place" >&2; exit 1; }
  [ -e "$contents$place" ] || { echo "the manual page names $place, which the package lacks" >&2; exit 1; }
done
! grep -q '/usr//\|/usr/usr/' <<<"$page" || { echo "the manual page: $(grep '/usr//\|/usr/usr/' <<<"$page")" >&2; exit 1; }
# Every tool the build runs or finds is a build dependency: Python 3 and ImageMagick run in the
# tests only; the Wayland support is found through pkg-config.
build_depends="$(awk '/^[A-Za-z-]+:/ {on = /^Build-Depends:/} on' "$root/debian/control")"
for needed in 'python3(:any)? <!nocheck>' 'imagemagick <!nocheck>' 'libwayland-dev' 'pkgconf'; do
  grep -Eq "[ ,]$needed,?\$" <<<"$build_depends" ||
    { echo "debian/control: Build-Depends names no $needed: $build_depends" >&2; exit 1; }
done
# A 3.0 (quilt) source needs no tar-ignore, and an ignore pattern would hide changes.
if [ -e "$root/debian/source/options" ] && grep -Eq '^(tar-ignore|extend-diff-ignore|diff-ignore)' "$root/debian/source/options"; then
  echo "debian/source/options: $(grep -E '^(tar-ignore|extend-diff-ignore|diff-ignore)' "$root/debian/source/options")" >&2
  exit 1
fi
# One changelog is kept, debian/changelog, and the package's is that one.
cmp <(zcat "$contents/usr/share/doc/ufo/changelog.Debian.gz") "$root/debian/changelog" ||
  { echo "the package's changelog is not debian/changelog" >&2; exit 1; }
[ ! -e "$contents/usr/share/doc/ufo/changelog.gz" ] || { echo "the package holds a second changelog" >&2; exit 1; }
echo "mandoc -Tlint: clean; the manual page names the installed places; Build-Depends names what the build uses; no source options; the package's changelog is debian/changelog"
# The copyright file is the machine-readable one, and the licence is in it.
head -n 1 "$contents"/usr/share/doc/ufo/copyright | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
  grep -q '^License: Expat$' "$contents"/usr/share/doc/ufo/copyright ||
  { echo "/usr/share/doc/ufo/copyright is not the machine-readable licence" >&2; exit 1; }

# What the package holds, to see afterwards that it is all gone: its files, and the folders that
# only it has.
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($NF, 2)}')
mapfile -t own_folders < <(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ {print substr($NF, 2)}' |
  grep -E '/(ufo|games/ufo)/$' | sed 's#/$##')

purge() {
  if [ "$(package_state)" != not-installed ]; then
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 purge -y -qq ufo >/dev/null || return 1
  fi
  if dpkg -L ufo >/dev/null 2>&1; then
    echo "dpkg still lists the package's files" >&2
    return 1
  fi
  local path left=0
  for path in "${files[@]}" "${own_folders[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
      echo "left behind: $path" >&2
      left=1
    fi
  done
  return $left
}
remove() {
  local status=$?
  cleanup_folders
  if [ "$(package_state)" != not-installed ]; then
    echo "== remove the package"
  fi
  purge || status=1
  [ $status -eq 0 ] && echo "== the package is gone, and so are its ${#files[@]} files; $((SECONDS - started)) s in all"
  exit $status
}
trap remove EXIT
trap 'exit 130' INT TERM

echo "== autopkgtest"
# The package's own tests, on this machine: they install the package and what the tests need.
"${as_root[@]}" autopkgtest "$changes" -- null >"$build/autopkgtest.log" 2>&1 || {
  tail -n 40 "$build/autopkgtest.log" >&2
  echo "autopkgtest failed; its whole output is in $build/autopkgtest.log" >&2
  exit 1
}
awk '/@@@@ summary$/ {shown = 1; next} shown && /^autopkgtest \[/ {exit} shown' "$build/autopkgtest.log"
purge || exit 1

echo "== install the package"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$deb" 2>&1 >/dev/null |
  grep -v '^N: Ignoring file' >&2 || true
[ "$(package_state)" = installed ] || { echo "the package did not install" >&2; exit 1; }
listed="$(dpkg -L ufo)"
for path in "${files[@]}"; do
  grep -qxF "$path" <<<"$listed" || { echo "dpkg does not list $path" >&2; exit 1; }
  [ -e "$path" ] || { echo "not installed: $path" >&2; exit 1; }
done
entry="$(grep -E '^/usr/share/applications/[^/]+\.desktop$' <<<"$listed")"

echo "== the installed game"
# What the game shows where, written by the package's own build.
facts=("$build"/ufo-*/obj-*/game-facts.json)
[ -f "${facts[0]}" ] || { echo "the package's build wrote no game-facts.json" >&2; exit 1; }
game_tests=(env UFO_GAME_FACTS="${facts[0]}" python3 "$root/tests/package/installed_game.py" --game /usr/games/ufo
  --desktop "$entry" --data /usr/share/games/ufo)
"${game_tests[@]}"
if [ "$(id -u)" -ne 0 ]; then
  # Locking the data folder and playing as another user need root.
  "${as_root[@]}" "${game_tests[@]}" InstalledGame.test_a_data_folder_the_player_may_not_read_is_named_with_its_error
fi

echo "== the game installed under a prefix of its own, its folders relative"
# The package gives the data folder absolute; cmake --install of the same build with the folders
# under the prefix, in a folder of its own, must play as well, and its manual page name its place.
objects=("$build"/ufo-*/obj-*)
staged="$again/staged/prefix"
cmake -S "$build/ufo-$upstream" -B "${objects[0]}" -DCMAKE_INSTALL_DATADIR=share \
  -DUFO_INSTALL_DATADIR=share/games/ufo >/dev/null
cmake --build "${objects[0]}" --target ufo_installed >/dev/null
cmake --install "${objects[0]}" --prefix "$staged" >/dev/null
grep -qF "$staged/share/games/ufo" <(zcat "$staged/share/man/man6/ufo.6.gz") ||
  { echo "the staged manual page does not name $staged/share/games/ufo" >&2; exit 1; }
env UFO_GAME_FACTS="${facts[0]}" python3 "$root/tests/package/installed_game.py" --game "$staged/games/ufo" \
  --desktop "$(echo "$staged"/share/applications/*.desktop)" --data "$staged/share/games/ufo" \
  InstalledGame.test_from_a_folder_without_its_files_the_installed_files_are_read \
  InstalledGame.test_the_menu_entrys_command_starts_the_game

echo "== the same packages from dpkg-buildpackage in a fresh clone in another folder"
if ! wait "$rebuild"; then
  tail -n 40 "$again/log" >&2
  echo "dpkg-buildpackage in a fresh clone failed" >&2
  exit 1
fi
# The .changes and .buildinfo files say when and where the build ran; what they describe may not
# differ.
for made in "$build/ufo_$version.dsc" "$build/ufo_$version.debian.tar.xz" "${debs[@]}"; do
  other="$(dirname "$clone")/$(basename "$made")"
  cmp "$made" "$other" || { echo "$(basename "$made") differs when built in $(dirname "$other")" >&2; exit 1; }
  echo "$(basename "$made"): identical ($(sha256sum <"$made" | cut -c1-16))"
done
# The fresh clone's .changes lists the same files, the .buildinfo aside.
listed() { awk '/^Checksums-Sha256:/ {on = 1; next} /^[^ ]/ {on = 0} on && $3 !~ /\.buildinfo$/' "$1"; }
cmp <(listed "$changes") <(listed "$(dirname "$clone")/$(basename "$changes")") ||
  { echo "the fresh clone's $(basename "$changes") lists other files" >&2; exit 1; }
