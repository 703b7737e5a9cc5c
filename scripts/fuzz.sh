#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang: libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a while, seeded with tests/fuzz/corpus/<target>/ and the kept regressions.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N] [--timeout SECONDS] [--rss-limit-mb MB] [--seed N] [--quick-build]
#                   [--build-only] [target ...]
#
# --time       seconds each target runs (default 5)
# --jobs       targets run at once (default: the number of processors, at most 4)
# --timeout    seconds one input may take before it counts as a hang (default 10)
# --rss-limit-mb  memory one run may use before it counts as a blow-up (default 2048)
# --seed       the mutations' random seed (default: a new one each run), so that a run can be repeated
# --quick-build  build without optimisation: a shorter build, about a third of the inputs per second
# Runs of a minute or less use libFuzzer's plain schedule (-entropic=0): the entropic schedule's bookkeeping of
# every feature an input reaches takes a quarter to a third of each input's time in the larger readers, and in
# runs of 20 s the plain schedule ran 1.3 to 2.6 times the inputs to about the same coverage. Longer runs keep
# libFuzzer's default (entropic) schedule.
# Without targets every one runs. A crash, hang, memory blow-up or broken check of any target is a
# finding: its input is kept in build-fuzz/findings/<target>/, its log in build-fuzz/logs/<target>.log,
# and the script ends with status 1. The inputs a run adds to its corpus stay in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=5
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
timeout=10
rss=2048
build_only=0
seed=0
optimization=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --rss-limit-mb) rss=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --quick-build) optimization=0; shift ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

root=$(pwd)
tree=$root/build-fuzz   # absolute: the targets work in a scratch folder of their own
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_BUILD_FUZZERS=ON -DVELMORA_FUZZ_OPTIMIZATION="$optimization" -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF -DVELMORA_BUILD_UI=OFF \
  >/dev/null
cmake --build "$tree" --target velmora_fuzzers --parallel "$(nproc)"
[ "$build_only" -eq 1 ] && exit 0

if [ ${#targets[@]} -eq 0 ]; then
  for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
for t in "${targets[@]}"; do
  [ -x "$tree/bin/fuzz_$t" ] || { echo "fuzz.sh: no fuzz target $t" >&2; exit 2; }
done

# Stack traces with file and line.
if ! command -v llvm-symbolizer >/dev/null; then
  for s in /usr/bin/llvm-symbolizer-*; do [ -x "$s" ] && export ASAN_SYMBOLIZER_PATH=$s; done
fi
# Allocation and free stacks are kept two frames deep: the allocator and the code that called it, which the
# sanitizer takes without unwinding. Deeper stacks are unwound and stored at every allocation and free (at
# 8 frames about 15 % of an event input's CPU time; the default is 30); a finding's input is run again with
# the full stacks for its log (below).
full_asan=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:malloc_context_size=2}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# A dictionary per target: the field names of its seeds and the texts that border on a reader's limits.
write_dictionary() {
  local t=$1 dict=$2
  {
    grep -aoh '\[[^][]*\]' "$root/tests/fuzz/corpus/$t"/* 2>/dev/null | LC_ALL=C sort -u |
      LC_ALL=C grep -a '^[][ -~]*$' | sed 's/\\/\\\\/g; s/"/\\"/g; s/.*/"&"/' || true
    for token in '\x09' '\x0d\x0a' '\x0a' '[' ']' ',' ':' ' PAGE ' ' COUNT' '0' '-1' '1E+38' '3.4E+39' '1e400' \
        '-1e400' '1E-45' '2147483647' '2147483648' '-2147483649' '10000000' '200000000' 'NaN' 'Inf' '&H' '&O'; do
      printf '"%s"\n' "$token"
    done
  } >"$dict"
}

schedule=()
[ "$seconds" -le 60 ] && schedule=(-entropic=0)

run_one() {
  local t=$1
  local corpus=$tree/corpus/$t findings=$tree/findings/$t log=$tree/logs/$t.log dict=$tree/dict/$t.dict
  mkdir -p "$corpus" "$findings" "$tree/logs" "$tree/dict"
  write_dictionary "$t" "$dict"
  local seeds=("$root/tests/fuzz/corpus/$t")
  [ -d "$root/tests/fuzz/regressions/$t" ] && seeds+=("$root/tests/fuzz/regressions/$t")
  if "$tree/bin/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" \
      -malloc_limit_mb="$rss" -seed="$seed" "${schedule[@]}" -dict="$dict" -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz $t: clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs in ${seconds} s)"
  else
    echo "fuzz $t: FINDING (log $log, input in $findings/)"
    grep -m1 -E "^==[0-9]+==ERROR|runtime error|==== finding|ERROR: libFuzzer" "$log" | sed 's/^/    /' || true
    # The input at fault: an earlier one the entry kept when its check came later, else the fuzzer's.
    local input
    input=$(grep -a -m1 -o 'whose input is saved as [^)]*' "$log" | sed 's/^whose input is saved as //' || true)
    [ -n "$input" ] || input=$(ls -t "$findings"/* 2>/dev/null | head -n1 || true)
    if [ -n "$input" ] && [ -f "$input" ]; then
      { echo; echo "==== $input run again with full allocation stacks"; } >>"$log"
      ASAN_OPTIONS=$full_asan "$tree/bin/fuzz_$t" -timeout="$timeout" -rss_limit_mb="$rss" -malloc_limit_mb="$rss" \
        "$input" >>"$log" 2>&1 || true
    fi
    return 1
  fi
}

status=0
running=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
[ "$status" -eq 0 ] && echo "fuzz: no finding in ${#targets[@]} targets" || echo "fuzz: findings (see above)"
exit $status
