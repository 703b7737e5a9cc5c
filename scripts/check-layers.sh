#!/usr/bin/env bash
# Checks that the engine's folders include only themselves and the layers below them.
# Layers from the bottom; folders on one line form one layer's order (a folder may include those
# to its left on the same line too).
set -euo pipefail
cd "$(dirname "$0")/../engine"
layers=(foundation external track vehicle suspension powertrain event solver control selftest)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[$i]}
  [ -d "$folder" ] || continue
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    above=${layers[$j]}
    if hits=$(grep -rnE "#include \"${above}/" "$folder" 2>/dev/null); then
      echo "engine/$folder includes engine/$above, which lies above it:"
      echo "$hits"
      status=1
    fi
  done
done
exit $status
