#!/usr/bin/env bash
# Checks that the programs come out byte for byte the same from every build: clones the
# committed sources (HEAD, or the revision given) twice, into folders of different names
# and lengths, builds Tarnwick.exe and TarnwickCmd.exe in each, one after the other, and
# compares their SHA-256 hashes. Exit code 0 when they are equal, 1 when not.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

revision="$(git rev-parse "${1:-HEAD}")"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-reproducible.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
first="$scratch/a"
second="$scratch/second clone/with a longer name"
programs=(build/windows/bin/Tarnwick.exe build/windows/bin/TarnwickCmd.exe)

for clone in "$first" "$second"; do
    git clone --quiet --no-checkout "$PWD" "$clone"
    git -C "$clone" checkout --quiet "$revision"
    (cd "$clone" &&
        cmake --preset windows >/dev/null &&
        cmake --build --preset windows --target Tarnwick TarnwickCmd >/dev/null)
done

echo "Revision $revision"
(cd "$first" && sha256sum "${programs[@]}") | tee "$scratch/first.sha256"
if (cd "$second" && sha256sum --quiet -c "$scratch/first.sha256"); then
    echo "Both builds are byte for byte the same."
else
    echo "The builds differ:" >&2
    (cd "$second" && sha256sum "${programs[@]}") >&2
    exit 1
fi
