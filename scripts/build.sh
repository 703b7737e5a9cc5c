#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache when present): everything, or only the targets named
# with --target and what they need. Other arguments go to the configuration.
#
#   scripts/build.sh [--target NAME ...] [cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${options[@]+"${options[@]}"} >/dev/null
cmake --build build --parallel "$(nproc)" ${targets[@]+"${targets[@]}"}
