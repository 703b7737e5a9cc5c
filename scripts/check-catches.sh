#!/usr/bin/env bash
# Checks that the program (ui/) has no empty catch-all:
# a "catch (...)" whose block holds nothing or only comments. A place that goes on from an error catches what
# it means and says it (LogCaught, a status line, a message), re-raises it with its own source, or has no
# try where nothing can be raised.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/ui"
hits=$(find . -type f \( -name '*.h' -o -name '*.cpp' \) -print | sort |
  xargs awk '
    FNR == 1 { open = 0 }
    # A catch-all whose block closes on its own line.
    /catch[[:space:]]*\([[:space:]]*\.\.\.[[:space:]]*\)[[:space:]]*\{[[:space:]]*\}/ {
      print FILENAME ":" FNR ": " $0; next
    }
    /catch[[:space:]]*\([[:space:]]*\.\.\.[[:space:]]*\)[[:space:]]*\{[[:space:]]*(\/\/.*)?$/ {
      open = FNR; next
    }
    open && /^[[:space:]]*(\/\/.*)?$/ { next }
    open && /^[[:space:]]*\}/ { print FILENAME ":" open ": empty catch (...)"; open = 0; next }
    { open = 0 }
  ' | sed 's|^\./||')
if [ -n "$hits" ]; then
  echo "ui/ has a catch (...) that is empty or holds only comments:"
  echo "$hits"
  exit 1
fi
