#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively, a short fuzzing run, then
# the unit tests and the end-to-end tests of Tarnwick.exe under Wine (in a virtual display
# when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
# How many operations the fault injection failed, one by one, in each command's run.
grep -h '^\[ fault' build/native/Testing/Temporary/LastTest.log || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

cmake --preset windows >/dev/null
cmake --build --preset windows
if [ -n "${DISPLAY:-}" ]; then
    ctest --preset windows
else
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" ctest --preset windows
fi
