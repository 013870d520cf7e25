#!/usr/bin/env bash
# Runs the benchmarks: natively the rewrite of 1, 10 and 100 MB configuration files against
# sed, and connect's judgement of generated published files (long runs of blanks, many
# addresses on a line, many lines through a link, a line of 1 MiB, 100 MB); under Wine set-up of a 100 MB configuration file and the extract command's copy of a
# 1 GiB installer (into an empty folder and over an earlier copy) against "cmd /c copy", the
# write probe against a bare create, close and delete, and status of a folder that holds a
# 1 GiB installer (by size and time, against status without comparing; --verify against
# reading both installers once; with --report= against status alone), and the fleet overview of
# 10,000 records locally and on \\slowserver against opening and reading each record once, with
# its peak memory for 100,000 records. Then the checks of what is published, against TarnwickCmd.exe
# of an earlier commit (TARNWICK_BENCH_BEFORE, by default the one before the signature check
# came in; built once into build/bench-before/<commit>): status with and without --verify and
# extract on a signed 1 GiB installer, extract of an unsigned one, and extract against
# "cmd /c copy" with its flush. Needs about 5 GiB of free space in the build tree and the
# temporary folders.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/config_rewrite_benchmark
build/bench/bench/published_config_benchmark
cmake --preset windows >/dev/null
cmake --build --preset windows --target extract_copy_benchmark setup_config_benchmark \
    write_probe_benchmark status_benchmark report_benchmark trust_benchmark trust_installer
scripts/wine-run.sh build/windows/bench/write_probe_benchmark.exe
scripts/wine-run.sh build/windows/bench/setup_config_benchmark.exe
scripts/wine-run.sh build/windows/bench/extract_copy_benchmark.exe
scripts/wine-run.sh build/windows/bench/status_benchmark.exe
scripts/test-shares.sh up # \\slowserver for the overview's benchmark
echo "load before the overview's benchmark: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/wine-run.sh build/windows/bench/report_benchmark.exe

# TarnwickCmd.exe of the earlier commit, built from its files alone and kept by commit.
before=$(git rev-parse "${TARNWICK_BENCH_BEFORE:-a1fd55a}^{commit}")
before_tool="build/bench-before/$before/TarnwickCmd.exe"
if [ ! -e "$before_tool" ]; then
    sources="build/bench-before/$before.src"
    rm -rf "$sources"
    mkdir -p "$sources" "$(dirname "$before_tool")"
    git archive "$before" | tar -x -C "$sources"
    (cd "$sources" && cmake --preset windows >/dev/null &&
        cmake --build --preset windows --target TarnwickCmd)
    cp "$sources/build/windows/bin/TarnwickCmd.exe" "$before_tool.part"
    mv "$before_tool.part" "$before_tool"
    rm -rf "$sources"
fi

# A 1 GiB installer: the small test installer with its version, and random data after it,
# which the signature's hash covers; signed by a certificate made for this run only.
program="$PWD/build/bench-trust"
rm -rf "$program"
mkdir -p "$program"
trap 'rm -rf "$program"' EXIT
cp build/windows/trust/trust_installer.exe "$program/BigUnsigned.exe"
head -c $((1 << 30)) /dev/urandom >>"$program/BigUnsigned.exe"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -keyout "$program/bench.key" \
    -out "$program/bench.crt" -subj "/CN=Tarnwick Benchmark/O=Benchmark" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature 2>/dev/null
osslsigncode sign -h sha256 -certs "$program/bench.crt" -key "$program/bench.key" \
    -in "$program/BigUnsigned.exe" -out "$program/BigSetup.exe" >/dev/null
rm "$program/bench.key"
cp "$before_tool" "$program/TarnwickCmdBefore.exe"
echo "before: TarnwickCmd.exe of $(git log -1 --format='%h %s' "$before")"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/wine-run.sh build/windows/bench/trust_benchmark.exe "Z:${program//\//\\}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
