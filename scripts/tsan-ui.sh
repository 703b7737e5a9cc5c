#!/usr/bin/env bash
# Builds the program's tests with ThreadSanitizer (clang, build-tsan/) and runs them, each program whole:
# the run's worker thread and the window's thread must share nothing unguarded. Qt comes from the system,
# built without the sanitizer, so the locks inside it are invisible to it: the races it reports within Qt's
# own libraries (its painting's thread pool, its event queue) are left out (scripts/tsan-qt.supp); a race
# with a frame of our code on both sides is still reported. Any report fails.
#
#   scripts/tsan-ui.sh [test program ...]     (default: the shell, results, main window and program tests)
set -euo pipefail
cd "$(dirname "$0")/.."
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(ui_tests ui_mainwindow_tests ui_shell_tests ui_results_tests)
# The shared libraries leave the sanitizer's symbols to the program that loads them (they refuse undefined
# symbols otherwise); the sanitizer's operator new stands in for the tests' counting one.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_BUILD_BENCHMARKS=OFF -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread -Wl,--allow-multiple-definition" \
  -DCMAKE_CXX_STANDARD_LIBRARIES=-Wl,-z,undefs >/dev/null
targets=()
for p in "${programs[@]}"; do targets+=(--target "$p"); done
cmake --build build-tsan --parallel "$(nproc)" "${targets[@]}"
status=0
export TSAN_OPTIONS="halt_on_error=0 report_signal_unsafe=0 suppressions=$PWD/scripts/tsan-qt.supp"
for p in "${programs[@]}"; do
  log="build-tsan/$p.tsan.log"
  if ! (cd build-tsan && "./bin/$p" >"$p.tsan.log" 2>&1); then status=1; fi
  reports=$(grep -c "WARNING: ThreadSanitizer" "$log" || true)
  echo "$p: $(grep -E '^\[  (PASSED|FAILED)  \]' "$log" | tr '\n' ' ')$reports ThreadSanitizer reports ($log)"
  [ "$reports" = 0 ] || status=1
done
exit $status
