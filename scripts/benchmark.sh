#!/usr/bin/env bash
# Runs the benchmarks: natively the rewrite of 1, 10 and 100 MB configuration files against
# sed; under Wine set-up of a 100 MB configuration file and the extract command's copy of a
# 1 GiB installer (into an empty folder and over an earlier copy) against "cmd /c copy", the
# write probe against a bare create, close and delete, and status of a folder that holds a
# 1 GiB installer (by size and time, against status without comparing; --verify against
# reading both installers once). Needs about 3 GiB of free space in
# the temporary folders.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/config_rewrite_benchmark
cmake --preset windows >/dev/null
cmake --build --preset windows --target extract_copy_benchmark setup_config_benchmark \
    write_probe_benchmark status_benchmark
scripts/wine-run.sh build/windows/bench/write_probe_benchmark.exe
scripts/wine-run.sh build/windows/bench/setup_config_benchmark.exe
scripts/wine-run.sh build/windows/bench/extract_copy_benchmark.exe
scripts/wine-run.sh build/windows/bench/status_benchmark.exe
