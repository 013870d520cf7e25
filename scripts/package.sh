#!/usr/bin/env bash
# Builds both programs and writes the release archive dist/Tarnwick-<version>-win64.zip:
# the programs, the documentation with its examples, LIESMICH.txt and SHA256SUMS (the hashes
# of the archive's files), and dist/SHA256SUMS with the archive's own hash. The archive holds
# the same bytes for the same commit: fixed order, fixed times (the commit's), fixed modes.
# Safe to run again: an earlier archive of the same version is replaced whole.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset windows >/dev/null
cmake --build --preset windows --target Tarnwick TarnwickCmd
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)"
name="Tarnwick-$version"

staging="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-package.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
root="$staging/$name"
mkdir -p "$root/docs/examples"
cp build/windows/bin/Tarnwick.exe build/windows/bin/TarnwickCmd.exe "$root/"
cp docs/handbuch.md docs/bereitstellung.md docs/screenshot.png docs/progress.png "$root/docs/"
cp docs/examples/* "$root/docs/examples/"
# Notepad and every Windows editor read CR LF; the version stands in the text.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/LIESMICH.txt >"$root/LIESMICH.txt"
(cd "$root" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
    xargs -d '\n' sha256sum >SHA256SUMS)

# The commit's time, for every entry of the archive.
epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}"
mkdir -p dist
/usr/bin/python3 - "$staging" "$name" "$epoch" "dist/$name-win64.zip.tmp" <<'PYTHON'
import os, sys, time, zipfile
staging, name, epoch, archive = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot hold a time before 1980
paths = []
for folder, _, files in os.walk(os.path.join(staging, name)):
    paths += [os.path.relpath(os.path.join(folder, f), staging) for f in files]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as zip_file:
    for path in sorted(paths):
        entry = zipfile.ZipInfo(path.replace(os.sep, "/"), stamp)
        entry.external_attr = 0o644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(staging, path), "rb") as source:
            zip_file.writestr(entry, source.read())
PYTHON
mv -f "dist/$name-win64.zip.tmp" "dist/$name-win64.zip"
(cd dist && sha256sum "$name-win64.zip" >SHA256SUMS.tmp && mv -f SHA256SUMS.tmp SHA256SUMS)
echo "dist/$name-win64.zip"
cat dist/SHA256SUMS
