#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and fuzzes each for a bounded time from its
# seed corpus and kept findings: the bitmap and palette loaders, the loaders under failing file
# operations, large pictures made from a few bytes, recorded games (read, then replayed), and the
# file store's names in a scratch folder. Exits non-zero when any input broke a target; the input is left in the findings folder
# it prints. Keep a finding by copying it into fuzz/regressions/<target>/, where CTest replays it.
#
# Usage: scripts/fuzz.sh [seconds per target]     (default 15, or FUZZ_SECONDS)
# A longer campaign, an hour per target, each in one process (FUZZ_FORK=8 spreads each over 8):
#   FUZZ_SECONDS=3600 scripts/fuzz.sh
# UFO_FUZZ_BUILD=<folder> fuzzes the targets already in <folder>/fuzz/ without building them, and
# UFO_FUZZ_TARGETS="load_bitmap read_recording" only those.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-15}}"
fork="${FUZZ_FORK:-0}"
build="${UFO_FUZZ_BUILD:-$root/build-fuzz}"
read -r -a targets <<<"${UFO_FUZZ_TARGETS:-load_bitmap load_palette load_faults large_bitmap read_recording posix_names posix_names_portable}"

cd "$root"
if [ -z "${UFO_FUZZ_BUILD:-}" ]; then
  "$root/scripts/need_packages.sh" clang cmake ninja-build python3
  # The fuzzers' run-time comes with the version of whichever clang the system's default is.
  "$root/scripts/need_packages.sh" "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  "$root/scripts/build.sh" "$build" --preset fuzz -- --target "${targets[@]/#/fuzz_}"
fi

findings="$(mktemp -d "${TMPDIR:-/tmp}/ufo-fuzz.XXXXXX")"
# One target a core, side by side: each has its own folder, and the store's its own scratch folder.
# A target fuzzed in forks takes the cores alone.
side_by_side="$(nproc)"
[ "$fork" -gt 0 ] && side_by_side=1
fuzz_one() { # target
  local target="$1" work="$findings/$1"
  mkdir -p "$work/corpus"
  local options=(-max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$work/")
  [ "$fork" -gt 0 ] && options+=(-fork="$fork")
  # New inputs go to the scratch corpus first in the list; the committed seeds stay as they are.
  local broke=0
  local seeds="${target%_portable}" # the portable path shares the store's corpus
  # The store's target makes and removes files all the time: in memory where there is room.
  local scratch="${TMPDIR:-/tmp}"
  [ "$seeds" = posix_names ] && [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
  # A target that fails counts whether or not it left an input behind.
  TMPDIR="$scratch" "$build/fuzz/fuzz_$target" "${options[@]}" "$work/corpus" "$root/fuzz/corpus/$seeds" \
    "$root/fuzz/regressions/$seeds" >"$work/log" 2>&1 || broke=1
  local found
  for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$found" ] && broke=1
  done
  echo "$broke" >"$work/broke"
}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$side_by_side" ]; do wait -n || true; done
  echo "== fuzz $target for ${seconds}s"
  fuzz_one "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
  # How many inputs ran, how fast, and what the last progress line says they covered.
  log="$findings/$target/log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" 2>/dev/null | tail -n 1)"
  covered="$(grep -E '^#[0-9]+' "$log" 2>/dev/null | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' || true)"
  printf '%-22s %8s inputs, %6s a second; %s\n' "$target:" "${runs:-?}" "${rate:-?}" "${covered:-no progress line}"
  [ "$(cat "$findings/$target/broke" 2>/dev/null || echo 1)" -eq 0 ] || failed+=("$target")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: inputs broke ${failed[*]}; see $findings" >&2
  for target in "${failed[@]}"; do tail -n 40 "$findings/$target/log" >&2; done
  exit 1
fi
rm -rf "$findings"
echo "fuzz: no findings"
