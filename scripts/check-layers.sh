#!/usr/bin/env bash
# Checks the include directions the build cannot see.
# - engine/: a folder includes only itself and the layers below it. Layers from the bottom; a folder
#   may include those to its left.
# - surface/ (the plot control): a folder includes only itself and the layers below it (format,
#   gridding, control/render, control/axes, control/labels, control/plot, the files of control/
#   itself, then the property pages and the Qt widget); it includes nothing of the engine, the
#   utilities or the program, and its "control/" includes are its own folder's (the engine has a
#   folder of that name too).
# - ui/ (the program): a folder includes only its own layer and the layers below it (the core without windows:
#   shell, results, session, sweeps/core, main, editors/tyremodel, which include no Qt; then the windows up to the
#   main window and the program's entry); of the engine it includes no solver, self-test or other internal
#   header, and of the engine's control layer only the entry object, the results view and a run's results.
# - public headers: engine/PublicHeaders.cmake and surface/PublicHeaders.cmake each list every header of
#   their library that their headers include; ui/ and tools/ include only those, and none listed only
#   because another public header includes it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0

report() {
  echo "$1"
  echo "$2"
  status=1
}

# --- engine ---
cd "$root/engine"
layers=(foundation external track vehicle suspension powertrain event solver selftest control)
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[$i]}
  [ -d "$folder" ] || continue
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    above=${layers[$j]}
    if hits=$(grep -rnE "#include \"${above}/" "$folder" 2>/dev/null); then
      report "engine/$folder includes engine/$above, which lies above it:" "$hits"
    fi
  done
done

# --- surface ---
cd "$root/surface"
engine_only="foundation|external|track|vehicle|suspension|powertrain|event|solver|selftest"
if hits=$(grep -rnE "#include \"(${engine_only}|utilities|shell|editors|results)/" . 2>/dev/null); then
  report "surface/ includes the engine, the utilities or the program:" "$hits"
fi
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  header=$(sed -E 's/.*#include "(control\/[^"]+)".*/\1/' <<<"$hit")
  [ -f "$header" ] || report "surface/ includes a control/ header that is not the plot control's:" "$hit"
done < <(grep -rnE '#include "control/' . 2>/dev/null || true)
# Layers from the bottom; "control" is the files directly in control/ (Surface and its parts).
surface_layers=(format gridding control/render control/axes control/labels control/plot control control/pages widget)
surface_files_of() {
  if [ "$1" = control ]; then
    find control -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \)
  else
    find "$1" -type f \( -name '*.h' -o -name '*.cpp' \)
  fi
}
surface_include_of() {
  if [ "$1" = control ]; then
    echo '#include "control/[^/"]+"'
  else
    echo "#include \"$1/"
  fi
}
for ((i = 0; i < ${#surface_layers[@]}; i++)); do
  folder=${surface_layers[$i]}
  [ -d "$folder" ] || continue
  mapfile -t files < <(surface_files_of "$folder")
  [ ${#files[@]} -gt 0 ] || continue
  for ((j = i + 1; j < ${#surface_layers[@]}; j++)); do
    above=${surface_layers[$j]}
    if hits=$(grep -nE "$(surface_include_of "$above")" "${files[@]}" 2>/dev/null); then
      report "surface/$folder includes surface/$above, which lies above it:" "$hits"
    fi
  done
done

# --- ui ---
cd "$root/ui"
# Layers from the bottom; a folder includes only its own layer and the layers to its left. The core without
# windows first (shell's services, results, the program-wide state, sweeps, the main window's commands, the
# tyre-model import), then the windows; a layer of several folders joins them with "+" (the editors' folders
# include each other). "." is the program's entry. A folder of ui/ in no layer is reported.
ui_layers=(shell results session sweeps/core main editors/tyremodel shell/task results/model shell/widgets
  results/view "editors/framework+editors/event+editors/powertrain+editors/track+editors/vehicle+editors/tyremodel/widgets"
  results/dialogs sweeps/graph sweeps/dialogs sweeps/window mainwindow .)
ui_core_layers=6
ui_layer_map=$(for ((i = 0; i < ${#ui_layers[@]}; i++)); do tr '+' '\n' <<<"${ui_layers[$i]}" | sed "s/^/$i /"; done)
while IFS= read -r folder; do
  grep -qE "^[0-9]+ ${folder}\$" <<<"$ui_layer_map" ||
    report "ui/$folder holds sources but lies in no layer of scripts/check-layers.sh:" "$folder"
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%h\n' | sed 's|^\./||' | sort -u)
if hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' --include='*.h' --include='*.cpp' . |
          sed 's|^\./||' |
          awk -v map="$ui_layer_map" -v files="$(find . -type f | sed 's|^\./||')" -v core="$ui_core_layers" '
            BEGIN {
              n = split(map, lines, "\n"); for (i = 1; i <= n; i++) { split(lines[i], f, " "); layer[f[2]] = f[1] }
              n = split(files, list, "\n"); for (i = 1; i <= n; i++) exists[list[i]] = 1
            }
            function folder_of(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "." }
            {
              file = substr($0, 1, index($0, ":") - 1)
              inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
              if (!(inc in exists)) next
              from = folder_of(file); to = folder_of(inc)
              if ((from in layer) && (to in layer) && layer[to] > layer[from])
                print $0 "   (" to " lies above " from ")"
            }'); [ -n "$hits" ]; then
  report "ui/ includes a folder of a layer above its own:" "$hits"
fi
# The core without windows uses no Qt.
core_folders=$(for ((i = 0; i < ui_core_layers; i++)); do echo "${ui_layers[$i]}"; done)
# shellcheck disable=SC2086
if hits=$(for f in $core_folders; do find "$f" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -exec grep -nHE '#include <Q' {} +; done); [ -n "$hits" ]; then
  report "ui's core without windows includes Qt:" "$hits"
fi
if hits=$(grep -rnE '#include "(solver|selftest)/' . 2>/dev/null); then
  report "ui/ includes the engine's solver or self-test layer:" "$hits"
fi
if hits=$(grep -rnE '#include "control/' . 2>/dev/null | grep -vE '#include "control/(SimControl|ResultsView|RunResults)\.h"'); then
  report "ui/ includes an engine control header other than the entry object, the results view and a run's results:" "$hits"
fi
if hits=$(grep -rnE '#include "foundation/(MLibDataClass|FieldIndex|ComponentTables|MServices|CRegistry|MLibProcessInfo|MLibTransform|MHandshakeCrc|RootSearchState|SecantSearch)\.h"' . 2>/dev/null); then
  report "ui/ includes an engine foundation internal:" "$hits"
fi
# --- public headers ---
# The headers of the engine and the plot control that code outside them sees (engine/PublicHeaders.cmake,
# surface/PublicHeaders.cmake). Each list holds every header of its library that its headers include (the
# build would refuse one it does not, but only where it is included); ui/ and tools/ include only listed
# headers, and none that is listed only because another includes it ("# by inclusion").
public_headers() {  # <list file> [by-inclusion]: the headers listed (or only those marked by inclusion)
  sed -n '/^set(/,/^)/p' "$1" | grep -E '^  [A-Za-z]' |
    if [ "${2:-}" = by-inclusion ]; then grep '# by inclusion'; else cat; fi | awk '{print $1}'
}
check_public_closed() {  # <library folder> <list file> <folder pattern of its includes>
  local folder=$1 list=$2 pattern=$3 header inc
  local -A listed=()
  while IFS= read -r header; do listed[$header]=1; done < <(public_headers "$list")
  for header in "${!listed[@]}"; do
    while IFS= read -r inc; do
      [ -n "$inc" ] || continue
      [ -f "$root/$folder/$inc" ] || continue
      [ -n "${listed[$inc]:-}" ] ||
        report "$folder/$header is public but includes $inc, which $(basename "$(dirname "$list")")/PublicHeaders.cmake does not list:" "$folder/$header"
    done < <(sed -nE "s/^[[:space:]]*#[[:space:]]*include[[:space:]]+\"(($pattern)\/[^\"]+)\".*/\1/p" "$root/$folder/$header")
  done
}
engine_folders="foundation|external|track|vehicle|suspension|powertrain|event|solver|selftest|control"
surface_folders="format|gridding|control|widget"
check_public_closed engine "$root/engine/PublicHeaders.cmake" "$engine_folders"
check_public_closed surface "$root/surface/PublicHeaders.cmake" "$surface_folders"

declare -A engine_public=() surface_public=() by_inclusion=()
while IFS= read -r h; do engine_public[$h]=1; done < <(public_headers "$root/engine/PublicHeaders.cmake")
while IFS= read -r h; do surface_public[$h]=1; done < <(public_headers "$root/surface/PublicHeaders.cmake")
while IFS= read -r h; do by_inclusion[$h]=1; done < <(public_headers "$root/engine/PublicHeaders.cmake" by-inclusion;
                                                      public_headers "$root/surface/PublicHeaders.cmake" by-inclusion)
cd "$root"
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  inc=$(sed -E 's/.*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$hit")
  file=${hit%%:*}
  # A program folder of the same name (ui/main, ui/results...) is the program's own.
  [ -f "$(dirname "$file")/$inc" ] && continue
  [ -f "ui/$inc" ] && continue
  if [ -z "${engine_public[$inc]:-}" ] && [ -z "${surface_public[$inc]:-}" ]; then
    report "$file includes $inc, which is not a public header of the engine or the plot control:" "$hit"
  elif [ -n "${by_inclusion[$inc]:-}" ]; then
    report "$file includes $inc, which is public only because another public header includes it:" "$hit"
  fi
done < <(grep -rnE "#[[:space:]]*include[[:space:]]+\"(${engine_folders}|${surface_folders})/" ui tools 2>/dev/null || true)

exit $status
