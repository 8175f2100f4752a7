#!/usr/bin/env bash
# The test command, in stages; every run ends with a table of its stages, their seconds and
# results, and fails when any stage failed.
#   scripts/test.sh                  every stage: the whole command, before a submission (CI runs it)
#   scripts/test.sh --quick          the default build, the tests that need no window, browser or
#                                    Wine, and the style checks: for every change
#   scripts/test.sh --stage NAME...  the named stages alone (--stage may be given again)
#   scripts/test.sh --help           the stages
# Installs what is missing first (scripts/setup.sh; the platforms' scripts install their own).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
# The window tests mostly wait on the game's own pace: the suites that hold them take a slot more.
window_jobs=$((jobs + 1))

# name|tier|what it runs. The quick tier's stages come first; the whole command runs them all in
# this order.
stages=(
  "build|quick|the default preset's build (build/): the game, its tests, the window tests"
  "headless|quick|the default build's tests that need no window: unit, scenario, replays, files, docs, scripts"
  "format|quick|every tracked C++ file as .clang-format has it"
  "tidy|quick|clang-tidy over the game, the services and the backends"
  "js|quick|eslint over the page's scripts and the page's tests"
  "python|quick|flake8 over the Python drivers"
  "window|whole|the real window under Xvfb (the default build's e2e tests)"
  "portable|whole|the window as other POSIX systems build it (no X11, the portable file path): its keys, gamepad and window tests"
  "asan|whole|the default suite again under the address and undefined-behaviour sanitizers"
  "web|whole|the page in Chromium, Firefox and WebKit (scripts/test_web.sh)"
  "windows|whole|ufo.exe and its tests under Wine (scripts/test_windows.sh)"
  "package|whole|the Debian package, installed and purged (scripts/test_package.sh; root or sudo)"
  "fuzz|whole|each fuzz target for 15 s (scripts/fuzz.sh)"
)
stage_field() { # name field-number
  local entry
  for entry in "${stages[@]}"; do
    if [ "${entry%%|*}" = "$1" ]; then
      cut -d'|' -f"$2" <<<"$entry"
      return 0
    fi
  done
  return 1
}
usage() {
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  echo
  echo "Stages (quick: in --quick; whole: only in the whole command):"
  local entry
  for entry in "${stages[@]}"; do
    IFS='|' read -r name tier what <<<"$entry"
    printf '  %-9s %-6s %s\n' "$name" "$tier" "$what"
  done
}

chosen=()
mode=whole
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) mode=quick ;;
    --stage)
      [ $# -ge 2 ] || { echo "test.sh: --stage needs a stage's name (--help lists them)" >&2; exit 2; }
      stage_field "$2" 1 >/dev/null || { echo "test.sh: no stage '$2' (--help lists them)" >&2; exit 2; }
      mode=stages
      chosen+=("$2")
      shift
      ;;
    --help | -h) usage; exit 0 ;;
    *) echo "test.sh: unknown argument '$1' (--help lists what it takes)" >&2; exit 2 ;;
  esac
  shift
done
if [ "$mode" != stages ]; then
  for entry in "${stages[@]}"; do
    IFS='|' read -r name tier _ <<<"$entry"
    if [ "$mode" = whole ] || [ "$tier" = quick ]; then chosen+=("$name"); fi
  done
fi

# What the chosen stages need installed: the quick tier's packages, or everything.
setup=quick
for name in "${chosen[@]}"; do
  [ "$(stage_field "$name" 2)" = quick ] || setup=test
done
"$root/scripts/setup.sh" "$setup"
# The presets are read from the source folder.
cd "$root"

# A platform's own script, which installs what it needs, builds its own folder and tests it. A
# script that is missing fails the stage.
platform_script() { # script arguments...
  local script="$root/scripts/$1"
  shift
  [ -f "$script" ] || { echo "test.sh: $script is missing" >&2; return 1; }
  [ -x "$script" ] || { echo "test.sh: $script is not executable" >&2; return 1; }
  "$script" "$@"
}
default_build() { "$root/scripts/build.sh" "$root/build" --preset default; }
# The same for a stage that only needs the build up to date: its output only when it fails.
build_quietly() {
  local log
  log="$(mktemp)"
  if ! default_build >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

stage_build() { default_build; }
stage_headless() { build_quietly && ctest --preset headless -j "$jobs"; }
stage_format() { "$root/scripts/style.sh" format; }
stage_tidy() { build_quietly && "$root/scripts/style.sh" tidy "$root/build"; }
stage_js() { "$root/scripts/style.sh" js; }
stage_python() { "$root/scripts/style.sh" python; }
stage_window() { build_quietly && ctest --preset default -L e2e -j "$window_jobs"; }
stage_portable() {
  "$root/scripts/build.sh" "$root/build-portable" --preset portable
  ctest --preset portable -j "$window_jobs"
}
stage_asan() {
  # The test presets carry the sanitizers' settings: leaks checked without a window, not with one.
  "$root/scripts/build.sh" "$root/build-asan" --preset asan
  ctest --preset asan -j "$jobs"
  ctest --preset asan-e2e -j "$window_jobs"
}
stage_web() { platform_script test_web.sh; }
stage_windows() { platform_script test_windows.sh; }
stage_package() { platform_script test_package.sh; }
stage_fuzz() { platform_script fuzz.sh; }

names=()
seconds=()
results=()
summary() {
  local status=$? i failed=0
  [ ${#names[@]} -gt 0 ] || exit $status
  echo
  echo "== summary ($SECONDS s in all)"
  printf '%-10s %8s  %s\n' stage seconds result
  for i in "${!names[@]}"; do
    printf '%-10s %8s  %s\n' "${names[$i]}" "${seconds[$i]}" "${results[$i]}"
    [ "${results[$i]}" = passed ] || failed=1
  done
  if [ $failed -ne 0 ] || [ $status -ne 0 ]; then
    echo "test.sh: failed" >&2
    exit 1
  fi
  echo "test.sh: all stages passed"
}
trap summary EXIT
trap 'exit 130' INT TERM

build_failed=false
for name in "${chosen[@]}"; do
  echo "== $name: $(stage_field "$name" 3) (at $SECONDS s)"
  names+=("$name")
  seconds+=("")
  results+=("running")
  last=$((${#names[@]} - 1))
  started=$SECONDS
  case "$name" in
    headless | tidy | window)
      if $build_failed; then
        seconds[last]=0
        results[last]="not run: the build failed"
        continue
      fi
      ;;
  esac
  # A subshell of its own, so that a failing command ends the stage and not the run.
  set +e
  (
    set -e
    "stage_$name"
  )
  status=$?
  set -e
  seconds[last]=$((SECONDS - started))
  if [ $status -eq 0 ]; then
    results[last]=passed
  else
    results[last]="FAILED (exit $status)"
    [ "$name" = build ] && build_failed=true
  fi
done
