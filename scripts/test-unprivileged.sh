#!/usr/bin/env bash
# Runs the tests that need file permissions to bind (unreadable files, read-only folders) as a user they
# bind, with a scratch folder that user may write. Run as root (as CI is), where those tests skip:
# they run again as "nobody", or, when the build tree is out of that user's reach, as root without the
# capabilities that override file permissions. Not as root, they already ran in the ordinary run.
# Fails when one of them fails or skips.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build}

if [ "$(id -u)" -ne 0 ]; then
  echo "test-unprivileged: not root, the permission tests ran in the ordinary run"
  exit 0
fi

# program  gtest filter (the tests of that program that need permissions to bind)
tests=(
  "platform_tests Files.AFolderThatTakesNoTemporaryFileKeepsTheOldFile"
  "utilities_tests CFileRead.AnUnreadableFileAnswersFalseWithTheMessage:CFileWrite.AFileInAReadOnlyFolderKeepsItsOldText:CFileStreamSuite.TestsInAReadOnlyFolderFail:CImportColumnDataTest.AFileThatCannotBeOpenedFailsWithTheReason"
  "engine_foundation_tests UnitsFile.AFileThatCannotBeOpenedChangesNothing"
  "ui_tests ProgramRun.BadInputEndsWithItsMessageAndAFailureStatus"
  "engine_event_tests EventOpenSave.AModuleFileThatCannotBeReadSaysSo:RefusedRead.EachRefusalGivesItsNumberSourceDescriptionAndMessagesAndChangesNothing"
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
# The test programs read their fixtures beside their sources and load their libraries by absolute paths,
# so the probe goes by absolute paths too: a relative one starts in this folder and would pass where a
# folder above it is closed to that user (a checkout under a private temporary folder).
here=$(pwd -P)
case "$tree" in /*) bin="$tree/bin" ;; *) bin="$here/$tree/bin" ;; esac
if "${as_nobody[@]}" test -x "$bin/platform_tests" -a -r "$here/tests/utilities/CFileStreamSuiteTest.cpp" \
    -a -r "$here/utilities/selftest/3d ref.txt" 2>/dev/null; then
  runner=("${as_nobody[@]}")
  how="as nobody"
  chown nobody:nogroup "$scratch"
else
  runner=(setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search,-fowner)
  how="as root without the file capabilities"
fi
chmod 0700 "$scratch"

status=0
for entry in "${tests[@]}"; do
  program=${entry%% *}
  filter=${entry#* }
  expected=$(tr ':' '\n' <<<"$filter" | wc -l)
  if ! output=$("${runner[@]}" env HOME="$scratch" TMPDIR="$scratch" VELMORA_SETTINGS_DIR="$scratch/settings" LC_ALL=C \
      "$tree/bin/$program" --gtest_filter="$filter" 2>&1); then
    echo "$output"
    echo "test-unprivileged: $program failed ($how)"
    status=1
    continue
  fi
  if grep -q '\[  SKIPPED \]' <<<"$output" || ! grep -qE "\[  PASSED  \] $expected tests?\." <<<"$output"; then
    echo "$output"
    echo "test-unprivileged: $program did not run its $expected permission tests ($how)"
    status=1
    continue
  fi
  echo "test-unprivileged: $program: $expected passed ($how)"
done
exit $status
