#!/usr/bin/env bash
# The windowed program as an engineer uses it, on a real X server (Xvfb, 1600x1000) under a window manager
# (openbox), driven by xdotool: it opens the sample event, runs its lap, shows each view kind, opens every
# editor of the Data menu and closes it, runs a sweep of five runs, and closes. A screenshot of every step is
# kept in <build>/x11-session-pictures/. It fails on any Qt warning, a crash, a window left open after its
# step (a dialog that stays where none should), a dialog off the screen or moved by being opened again, or
# a step that does not finish in time.
#   scripts/x11-session-test.sh [build folder]
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="$build/bin/velmoraui"
generator="$build/bin/velmora-make-sample"
pictures="$build/x11-session-pictures"
for tool in Xvfb openbox xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "x11-session-test: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
[ -x "$program" ] && [ -x "$generator" ] || { echo "x11-session-test: build $program and $generator first"; exit 1; }

work="$(mktemp -d /tmp/velmora-x11-XXXXXX)"
rm -rf "$pictures" && mkdir -p "$pictures"
xvfb_pid="" wm_pid="" app_pid=""
finish() {
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() { echo "x11-session-test: FAILED: $*"; failures=$((failures + 1)); }

# A display of our own: the server picks a free number and tells it.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "x11-session-test: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 0.5

# A scratch home, the sample event made afresh, and every Qt message marked so that a warning is seen.
project="$work/project"
"$generator" "$project" >/dev/null || { echo "x11-session-test: the sample could not be made"; exit 1; }
printf '[FILEVERSION]\tSWEEPSETTINGS 1.0\r\n[DEC SEP]\t.\r\n[PARAM COUNT]\t1\r\n[P1 PARAM NAME]\tFixed aero Cz\r\n[P1 RANGE AUTOSTEP]\t0\r\n[P1 RANGE START]\t3\r\n[P1 RANGE END]\t3.8\r\n[P1 RANGE STEP]\t0.2\r\n[OUTPUT FOLDER]\t%s/SweepOutput/\r\n[SAVE REPORT FILE]\t-1\r\n' \
  "$project" >"$project/sweepsettings.dat"
mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
export HOME="$work/home" VELMORA_SETTINGS_DIR="$work/settings" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" \
  QT_MESSAGE_PATTERN='QT-%{type}: %{message}'

shot() { import -window root "$pictures/$1.png" 2>/dev/null || fail "no screenshot $1"; }
alive() { kill -0 "$app_pid" 2>/dev/null || { fail "the program ended during: $1"; exit 1; }; }
# The program's visible top-level windows, "id title" a line.
windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app_pid" --name '.' 2>/dev/null); do
    echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
  done | grep -v ' velmoraui$' | grep -v ' Qt Selection Owner' || true
}
# Waits until a window whose title matches appears; its id.
wait_window() {
  local pattern="$1" limit="${2:-10}" w
  for _ in $(seq $((limit * 10))); do
    w="$(windows | grep -E " $pattern" | head -n1 | cut -d' ' -f1)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# Only the main window left, within two seconds: no dialog stays after its step.
others() { windows | grep -v " Velmora [0-9]" || true; }
only_main() {
  for _ in $(seq 20); do
    [ -z "$(others)" ] && return 0
    sleep 0.1
  done
  fail "after $1 a window stays open: $(others)"
  shot "stuck-${1// /-}"
}
# The first window other than the main one, within five seconds.
wait_other() {
  local w
  for _ in $(seq 50); do
    w="$(others | head -n1 | cut -d' ' -f1)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# Where a window's inside lies on the screen, "x y w h".
place() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print x, y, w, h}'; }
on_screen() {
  local x y w h
  read -r x y w h <<<"$(place "$2")"
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt 1600 ] || [ $((y + h)) -gt 1000 ]; then
    fail "$1 lies off the screen at $x,$y ${w}x$h"
  fi
}
log_runs() {
  local n
  n="$(grep -c "Log stopped" "$project/log.txt" 2>/dev/null)"
  echo "${n:-0}"
}
wait_runs() {
  local want="$1" limit="$2"
  for _ in $(seq $((limit * 10))); do
    [ "$(log_runs)" -ge "$want" ] && return 0
    sleep 0.1
  done
  fail "$3 did not finish in ${limit}s ($(log_runs) of $want runs)"
  return 1
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.1; }

"$program" >"$work/out.txt" 2>"$work/err.txt" &
app_pid=$!
main="$(wait_window 'Velmora [0-9]' 20)" || { fail "no main window"; cat "$work/err.txt"; exit 1; }
xdotool windowsize "$main" 1590 950
xdotool windowactivate --sync "$main" 2>/dev/null
sleep 0.3
shot 01-started

# Open the sample event through File, Open Event.
key ctrl+o
dialog="$(wait_window 'Open' 10)" || fail "no open dialog"
on_screen "the open dialog" "$dialog"
xdotool type --delay 5 "$project/sample.evt"
key Return
only_main "opening the event"
sleep 0.5
alive "opening the event"
only_main "opening the event"
shot 02-event-opened

# Run the lap and show each view kind.
runs="$(log_runs)"
key ctrl+g
wait_runs $((runs + 1)) 20 "the lap"
sleep 0.3
alive "the lap"
only_main "the lap"
shot 03-lap-graphs
key ctrl+t && sleep 0.3 && shot 04-lap-tables
key ctrl+r && sleep 0.3 && shot 05-lap-reports
key ctrl+h && sleep 0.3
alive "the views"

# Every editor of the Data menu: the event, the modules, the new component files; each closed with Escape.
editors=("e" "m a" "m c" "m e" "m r" "m g" "m s" "m y" "m n" "m t" "c a" "c v" "c b" "c s" "c i" "c p" "c t")
n=0
for keys in "${editors[@]}"; do
  n=$((n + 1))
  xdotool windowactivate --sync "$main" 2>/dev/null
  key alt+d
  for k in $keys; do key "$k"; done
  if ! editor="$(wait_other)"; then
    fail "Data menu entry '$keys' opened no window"
    continue
  fi
  sleep 0.3  # drawn
  on_screen "the editor of '$keys'" "$editor"
  shot "$(printf '06-editor-%02d' "$n")"
  key Escape
  # An editor asking about unsaved changes (it has none) would stay: said as a stuck dialog.
  only_main "the editor of '$keys'"
  alive "the editor of '$keys'"
done

# The units dialog twice: where it was closed, it opens again.
xdotool windowactivate --sync "$main" 2>/dev/null
first="" second=""
for round in 1 2; do
  key alt+t
  key u
  units="$(wait_window 'Units' 5)" || { fail "no units dialog"; break; }
  on_screen "the units dialog" "$units"
  [ "$round" = 1 ] && first="$(place "$units")" || second="$(place "$units")"
  [ "$round" = 1 ] && shot 07-units
  key Return
  only_main "the units dialog"
done
[ "$first" = "$second" ] || fail "the units dialog opened at $first, then at $second"

# A sweep of five runs from the project's sweep settings.
xdotool windowactivate --sync "$main" 2>/dev/null
key alt+r
key p
sweep="$(wait_window 'Parameter Sweep' 10)" || fail "no sweep window"
if [ -n "$sweep" ]; then
  on_screen "the sweep window" "$sweep"
  shot 08-sweep-set-up
  key alt+w
  # The sweep's report file is written when its last run is recorded.
  for _ in $(seq 300); do
    [ -n "$(find "$project/SweepOutput" -name '*Report*' 2>/dev/null | head -n1)" ] && break
    sleep 0.1
  done
  [ -n "$(find "$project/SweepOutput" -name '*Report*' 2>/dev/null | head -n1)" ] || fail "the sweep wrote no report in 30 s"
  sleep 0.5
  shot 09-sweep-done
  alive "the sweep"
  extra="$(windows | grep -v -E " Velmora [0-9]| Parameter Sweep" || true)"
  [ -z "$extra" ] || { fail "a window stays open after the sweep: $extra"; shot stuck-sweep; }
  xdotool windowactivate --sync "$sweep" 2>/dev/null
  key alt+c
  only_main "the sweep window"
fi

# Close: the program ends by itself, without a question (nothing was changed).
xdotool windowactivate --sync "$main" 2>/dev/null
key ctrl+q
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  shot stuck-closing
  fail "the program did not end when closed: $(windows)"
else
  wait "$app_pid"
  status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
fi

if grep -E '^QT-(warning|critical|fatal)' "$work/err.txt"; then fail "Qt warnings (above)"; fi
if [ "$failures" -ne 0 ]; then
  echo "--- standard error ---"
  cat "$work/err.txt"
  echo "x11-session-test: 0 passed, $failures failed (pictures in $pictures)"
  exit 1
fi
echo "x11-session-test: every step passed (pictures in $pictures)"
