#!/usr/bin/env bash
# scripts/fuzz.sh over stand-in targets that fail in each way a real one can: the run fails and
# names the target whenever one fails, whether or not it left an input behind, and passes only
# when none did.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# A stand-in target: does what it is told, with the real ones' final stats.
stand_in() { # name behaviour
  cat >"$scratch/build/fuzz/fuzz_$1" <<SCRIPT
#!/usr/bin/env bash
prefix=""
for argument in "\$@"; do
  case "\$argument" in -artifact_prefix=*) prefix="\${argument#-artifact_prefix=}" ;; esac
done
echo "#100	DONE   cov: 1 ft: 1 corp: 1/1b exec/s: 100 rss: 1Mb"
echo "stat::number_of_executed_units: 100"
echo "stat::average_exec_per_sec:     100"
$2
SCRIPT
  chmod +x "$scratch/build/fuzz/fuzz_$1"
}

# case | behaviour of the failing target | the run's expected outcome
cases=(
  "exits non-zero, no file|exit 1|fail"
  "aborts, no file|kill -ABRT \$\$|fail"
  "exits zero, leaves a crash input|echo x >\"\${prefix}crash-1\"; exit 0|fail"
  "exits non-zero, leaves a timeout input|echo x >\"\${prefix}timeout-1\"; exit 70|fail"
  "every target passes|exit 0|pass"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what behaviour expected <<<"$entry"
  rm -rf "$scratch/build" && mkdir -p "$scratch/build/fuzz"
  stand_in good_one "exit 0"
  stand_in odd_one "$behaviour"
  status=0
  UFO_FUZZ_BUILD="$scratch/build" UFO_FUZZ_TARGETS="good_one odd_one" TMPDIR="$scratch" \
    bash "$root/scripts/fuzz.sh" 1 >"$scratch/out" 2>&1 || status=$?
  if [ "$expected" = fail ]; then
    if [ $status -eq 0 ] || ! grep -q 'fuzz: inputs broke odd_one;' "$scratch/out"; then
      echo "FAILED: a target that $what: fuzz.sh exited $status and said:" >&2
      cat "$scratch/out" >&2
      failures=$((failures + 1))
    fi
  elif [ $status -ne 0 ] || ! grep -q '^fuzz: no findings$' "$scratch/out"; then
    echo "FAILED: $what: fuzz.sh exited $status and said:" >&2
    cat "$scratch/out" >&2
    failures=$((failures + 1))
  fi
  echo "$what: exit $status ($expected expected)"
done
[ $failures -eq 0 ]
