#!/usr/bin/env bash
# The style checks, each failing on any finding and naming where it is:
#   format   every tracked C++ file as .clang-format has it (clang-format --dry-run --Werror)
#   tidy     clang-tidy's checks of .clang-tidy over the game, the services and the backends, as the
#            default build compiles them (its compile_commands.json; build it first)
#   js       eslint, at the version pinned in tools/lint/package-lock.json, over the page's scripts
#            and the page's tests (installed into tools/lint/node_modules on first use)
#   python   flake8's checks of .flake8 over the Python drivers
# Usage: scripts/style.sh format|tidy|js|python [build folder for tidy, default build]
# Installs nothing: scripts/setup.sh quick does (scripts/test.sh runs it first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

# The tracked files with the given patterns, or every such file where this is no git checkout.
tracked() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -- "$@"
  else
    local expression=() pattern
    for pattern in "$@"; do expression+=(-o -name "${pattern##*/}"); done
    find . -path './build*' -prune -o -path '*/node_modules' -prune -o -type f \( -false "${expression[@]}" \) -print |
      sed 's#^\./##'
  fi
}

check_format() {
  local files findings
  mapfile -t files < <(tracked '*.cpp' '*.h')
  findings="$(printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 16 clang-format --dry-run --Werror 2>&1)" || true
  if [ -n "$findings" ]; then
    echo "$findings" | head -n 40 >&2
    echo "format: not as .clang-format has them (clang-format -i FILE mends one):" >&2
    echo "$findings" | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (error|warning):.*/  \1/p' | sort -u >&2
    return 1
  fi
  echo "format: ${#files[@]} files as .clang-format has them ($(clang-format --version | head -n 1))"
}

check_tidy() {
  local build="${1:-$root/build}" files findings status=0
  [ -f "$build/compile_commands.json" ] ||
    { echo "tidy: no $build/compile_commands.json; build the default preset first" >&2; return 1; }
  # What the build compiles in those folders: the page's and Windows' own files are left to their
  # own builds, whose headers are not on this machine's compiler's path.
  mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" <<'EOF'
import json, os, sys
root = sys.argv[2]
files = {os.path.relpath(entry["file"], root) for entry in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in files if f.split(os.sep)[0] in ("game", "sprite", "crash", "platform", "backends"))))
EOF
  )
  [ ${#files[@]} -gt 0 ] || { echo "tidy: the build compiles none of the game's files" >&2; return 1; }
  findings="$(printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null)" ||
    status=$?
  if [ $status -ne 0 ] || grep -qE ': (warning|error):' <<<"$findings"; then
    echo "$findings" >&2
    echo "tidy: findings in:" >&2
    grep -oE '^[^ :]+:[0-9]+:[0-9]+: (warning|error)' <<<"$findings" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
    return 1
  fi
  echo "tidy: ${#files[@]} files, no findings ($(clang-tidy --version | grep -m1 -i version | sed 's/^ *//'))"
}

check_js() {
  local lint="$root/tools/lint" eslint="$root/tools/lint/node_modules/.bin/eslint"
  # Installed again whenever the lock file changes.
  if [ ! -x "$eslint" ] || ! cmp -s "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"; then
    (cd "$lint" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    cp "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"
  fi
  local files
  mapfile -t files < <(tracked 'backends/web/*.js' 'tests/web/*.js' 'tests/web/**/*.js' | grep -v '/sw\.js$')
  "$eslint" --config "$lint/eslint.config.js" --max-warnings 0 "${files[@]}"
  # The worker's build record is written into it by the build: a stand-in takes its place here.
  sed -e 's/@UFO_PAGE_BUILD@/{}/' -e 's/@UFO_PAGE_ENTRY@/{}/' backends/web/sw.js |
    "$eslint" --config "$lint/eslint.config.js" --max-warnings 0 --stdin --stdin-filename backends/web/sw.js
  echo "js: $((${#files[@]} + 1)) files, no findings (eslint $("$eslint" --version | tr -d v))"
}

check_python() {
  local files
  mapfile -t files < <(tracked '*.py')
  flake8 --config "$root/.flake8" "${files[@]}"
  echo "python: ${#files[@]} files, no findings (flake8 $(flake8 --version | head -n 1 | cut -d' ' -f1))"
}

case "${1:-}" in
  format) check_format ;;
  tidy) check_tidy "${2:-}" ;;
  js) check_js ;;
  python) check_python ;;
  *)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
