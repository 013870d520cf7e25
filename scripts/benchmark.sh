#!/usr/bin/env bash
# Runs the benchmarks: natively the rewrite of 1, 10 and 100 MB configuration files against
# sed, and connect's judgement of generated published files (long runs of blanks, many
# addresses on a line, many lines through a link, a line of 1 MiB, 100 MB); under Wine set-up of
# a 100 MB configuration file and the extract command's copy of a 1 GiB installer (into an empty
# folder and over an earlier copy) against "cmd /c copy", the write probe against a bare create,
# close and delete, and status of a folder that holds a 1 GiB installer (by size and time,
# against status without comparing; --verify against reading both installers once; with
# --report= against status alone), and the fleet overview of 10,000 records locally and on
# \\slowserver against opening and reading each record once, with its peak memory for 100,000
# records. Then the checks of what is published on a signed and an unsigned 1 GiB installer,
# each beside its yardstick (bench/trust_benchmark.cpp): extract against "cmd /c copy" with its
# flush and the system's signature check alone, status --verify against that check, setup
# --if-changed against cmp, set-up of a 100 MB configuration file, --version and status against
# a console hello, the window's start-up against a bare window, and peak memory against the
# copy. Needs about 5 GiB of free space in the build tree and the temporary folders.
#
# Usage: scripts/benchmark.sh [trust]
#   trust                         only the checks of what is published
#   TARNWICK_BENCH_INSTALLER_MIB  size of their installers in MiB (1024)
#   TARNWICK_BENCH_CONFIG_MB      size of their configuration file in MB (100)
#   TARNWICK_BENCH_BEFORE         an earlier commit whose TarnwickCmd.exe is timed beside this
#                                 build's (built once into build/bench-before/<commit>)
set -euo pipefail
cd "$(dirname "$0")/.."
part=${1:-all}
case "$part" in
    all | trust) ;;
    *)
        echo "usage: scripts/benchmark.sh [trust]" >&2
        exit 2
        ;;
esac
installer_mib=${TARNWICK_BENCH_INSTALLER_MIB:-1024}
config_mb=${TARNWICK_BENCH_CONFIG_MB:-100}
scripts/install-deps.sh
# The window's start-up is timed on a display: a virtual one where there is none.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" "$@"
fi
if [ "$part" = all ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench
    build/bench/bench/config_rewrite_benchmark
    build/bench/bench/published_config_benchmark
fi
cmake --preset windows >/dev/null
cmake --build --preset windows --target trust_benchmark trust_installer
if [ "$part" = all ]; then
    cmake --build --preset windows --target extract_copy_benchmark setup_config_benchmark \
        write_probe_benchmark status_benchmark report_benchmark
    scripts/wine-run.sh build/windows/bench/write_probe_benchmark.exe
    scripts/wine-run.sh build/windows/bench/setup_config_benchmark.exe
    scripts/wine-run.sh build/windows/bench/extract_copy_benchmark.exe
    scripts/wine-run.sh build/windows/bench/status_benchmark.exe
    scripts/test-shares.sh up # \\slowserver for the overview's benchmark
    echo "load before the overview's benchmark: $(cut -d' ' -f1-3 /proc/loadavg)"
    scripts/wine-run.sh build/windows/bench/report_benchmark.exe
fi

# The installers: the small test installer with its version, and random data after it, which
# the signature's hash covers. The signer's certificate comes from a root made for this run
# only, which the Wine prefix trusts while the run lasts: set-up and extract publish a signed
# installer only where its chain ends in a trusted root.
program="$PWD/build/bench-trust"
rm -rf "$program"
mkdir -p "$program"
root_key=""
cleanup() {
    if [ -n "$root_key" ]; then
        scripts/wine-run.sh reg delete "$root_key" /f >/dev/null 2>&1 || true
    fi
    rm -rf "$program"
}
trap cleanup EXIT
cp build/windows/trust/trust_installer.exe "$program/BigUnsigned.exe"
head -c $((installer_mib << 20)) /dev/urandom >>"$program/BigUnsigned.exe"
(
    cd "$program"
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -keyout root.key -out root.crt \
        -subj "/CN=Tarnwick Benchmark Root/O=Benchmark" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        2>/dev/null
    printf 'extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\nbasicConstraints=CA:FALSE\n' \
        >signer.ext
    openssl req -newkey rsa:2048 -nodes -keyout bench.key -out bench.csr \
        -subj "/CN=Tarnwick Benchmark/O=Benchmark" 2>/dev/null
    openssl x509 -req -in bench.csr -CA root.crt -CAkey root.key -CAcreateserial -days 1 \
        -extfile signer.ext -out bench.crt 2>/dev/null
    osslsigncode sign -h sha256 -certs bench.crt -key bench.key -ac root.crt \
        -in BigUnsigned.exe -out BigSetup.exe >/dev/null
    rm root.key bench.key
)
# The root as the registry keeps a trusted root: a serialized certificate property
# (CERT_CERT_PROP_ID 32, flags 1, length, DER) under its SHA-1 thumbprint.
root_key=$(python3 - "$program/root.crt" "$program/root.reg" <<'PYTHON'
import base64, hashlib, struct, sys
pem = open(sys.argv[1]).read()
der = base64.b64decode("".join(line for line in pem.splitlines() if "-----" not in line))
key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\"
key += hashlib.sha1(der).hexdigest().upper()
blob = struct.pack("<III", 32, 1, len(der)) + der
with open(sys.argv[2], "w", newline="\r\n") as reg:
    reg.write("Windows Registry Editor Version 5.00\n\n[%s]\n" % key)
    reg.write('"Blob"=hex:%s\n' % ",".join("%02x" % byte for byte in blob))
print(key)
PYTHON
)
scripts/wine-run.sh regedit /S "Z:${program//\//\\}\\root.reg"

# TarnwickCmd.exe of an earlier commit, where one is named: built from its files alone and kept
# by commit.
if [ -n "${TARNWICK_BENCH_BEFORE:-}" ]; then
    before=$(git rev-parse "$TARNWICK_BENCH_BEFORE^{commit}")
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
    cp "$before_tool" "$program/TarnwickCmdBefore.exe"
    echo "before: TarnwickCmd.exe of $(git log -1 --format='%h %s' "$before")"
fi
echo "installers of $installer_mib MiB and more, a configuration file of $config_mb MB"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/wine-run.sh build/windows/bench/trust_benchmark.exe "Z:${program//\//\\}" "$config_mb"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
