#!/usr/bin/env bash
# Copies the source tree's own files into an empty folder: in a checkout, what git tracks or would
# add (not what .gitignore leaves out, such as build folders); otherwise everything but build
# folders.
#   scripts/export_tree.sh <folder>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
into="$1"
mkdir -p "$into"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' name; do
      if [ -e "$name" ] || [ -L "$name" ]; then printf '%s\0' "$name"; fi
    done | tar --null --no-recursion -T - -cf -) | tar -xf - -C "$into"
else
  tar -C "$root" --exclude='./build*' --exclude=./.git --exclude=node_modules --exclude=__pycache__ \
    -cf - . | tar -xf - -C "$into"
fi
