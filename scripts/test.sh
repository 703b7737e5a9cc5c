#!/usr/bin/env bash
# Installs what the build needs, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# ccache (in ~/.cache/ccache) serves the objects of earlier runs where the machine keeps that folder.
./scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 120
# The tests that need file permissions to bind skip as root: they run again as a user they bind.
./scripts/test-unprivileged.sh build
# The windowed program on a real X server under a window manager, driven as an engineer drives it; its
# screenshots are kept in build/x11-session-pictures/.
./scripts/x11-session-test.sh build
# The fuzz targets under the sanitizers (clang, build-fuzz/), a few seconds each from a fixed seed, so that
# a finding can be repeated: any finding fails. The optimised fuzz build takes about half as long again to
# build as an unoptimised one (--quick-build) and runs about three times the inputs in those seconds.
./scripts/fuzz.sh --time 3 --seed 1
