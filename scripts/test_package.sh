#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian and the desktop's validators, installs it,
# starts the installed game as a player would (from a folder without its files, and through its
# menu entry) under a virtual X server, and removes the package again, checking that nothing is
# left behind. Needs root, or sudo, to install.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-package"

"$root/scripts/need_packages.sh" lintian desktop-file-utils appstream man-db xvfb xdotool x11-apps imagemagick python3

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

echo "== build the package"
deb="$("$root/scripts/package.sh" "$build")"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

echo "== lintian"
# Errors fail; warnings and the rest are shown.
lintian --fail-on error --display-info --pedantic "$deb"

echo "== validators"
contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
entries=("$contents"/usr/share/applications/*.desktop)
desktop-file-validate "${entries[@]}"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
# The manual page renders without a complaint.
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$contents"/usr/share/man/man6/ufo.6.gz 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "the manual page: $warnings" >&2; exit 1; }

# What the package holds, to see afterwards that it is all gone: its files, and the folders that
# only it has.
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($NF, 2)}')
mapfile -t own_folders < <(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ {print substr($NF, 2)}' |
  grep -E '/(ufo|games/ufo)/$' | sed 's#/$##')

remove() {
  local status=$?
  rm -rf "$contents"
  if [ "$(package_state)" != not-installed ]; then
    echo "== remove the package"
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 purge -y -qq ufo >/dev/null || status=1
  fi
  if dpkg -L ufo >/dev/null 2>&1; then
    echo "dpkg still lists the package's files" >&2
    status=1
  fi
  for path in "${files[@]}" "${own_folders[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
      echo "left behind: $path" >&2
      status=1
    fi
  done
  [ $status -eq 0 ] && echo "== the package is gone, and so are its ${#files[@]} files"
  exit $status
}
trap remove EXIT
trap 'exit 130' INT TERM

echo "== install the package"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$deb" >/dev/null
listed="$(dpkg -L ufo)"
for path in "${files[@]}"; do
  grep -qxF "$path" <<<"$listed" || { echo "dpkg does not list $path" >&2; exit 1; }
  [ -e "$path" ] || { echo "not installed: $path" >&2; exit 1; }
done
entry="$(grep -E '^/usr/share/applications/[^/]+\.desktop$' <<<"$listed")"

echo "== the installed game"
python3 "$root/tests/package/installed_game.py" --game /usr/games/ufo --desktop "$entry" \
  --data /usr/share/games/ufo --font "$root/platform/font_glyphs.inc"
