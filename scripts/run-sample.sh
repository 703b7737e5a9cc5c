#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the main job: a lap of the bundled sample event by the
# program without windows, its results exported to build/sample-run/results.csv. The event is run from a
# copy, so the logs a run writes beside its event stay out of samples/.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the main job needs: the program, the libraries it loads and the sample generator, not the
# tests or the benchmarks (scripts/test.sh builds those).
echo "run-sample: building velmoraui (the program), the engine and utilities libraries it loads, and velmora-make-sample"
./scripts/install-deps.sh
./scripts/build.sh --target velmoraui --target velmora-make-sample

run="$PWD/build/sample-run"
rm -rf "$run"
mkdir -p "$run"
cp -R samples/single-seater "$run/event"
results="$run/results.csv"

./build/bin/velmoraui /no_gui /input_filepath "$run/event/sample.evt" /output_filepath "$results" \
  | tee "$run/console.txt"

# The exported file: comment lines ("'") and "$" lines, the names line, the units line, one line per segment.
top=$(awk -F, '
  /^"/ && !names { for (i = 1; i <= NF; i++) if ($i == "\"Speed\"") col = i; names = 1; next }
  /^"/ { split($col, u, "\""); units = u[2]; next }
  names && /^[-0-9.]/ { if (!seen || $col + 0 > top) top = $col + 0; seen = 1 }
  END { if (seen) printf "%.1f %s\n", top, units }' "$results")
# The summary: what the lap is of (event, car and track by description), its time and speeds, the results.
echo
echo "Summary of the main job"
grep -E '^(Event|Car|Track|Lap time|Mean speed): ' "$run/console.txt" || true
echo "Top speed: $top"
echo "Results: $results"
