#!/bin/bash
# Makes the installers of the signature tests from the unsigned test installer: signed by
# "the maker" and by someone else (two self-signed code-signing certificates, generated here
# into the build tree and never kept anywhere else), and the maker's altered after signing.
set -euo pipefail
folder=$1
unsigned=$2
mkdir -p "$folder"
cd "$folder"
for who in Maker Other; do
    if [ ! -e "$who.key" ]; then
        openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -keyout "$who.key" -out "$who.crt" \
            -subj "/CN=Tarnwick Test $who/O=$who GmbH" \
            -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature 2>/dev/null
    fi
done
cp "$unsigned" unsigned.exe
for who in Maker Other; do
    rm -f "$who.exe"
    osslsigncode sign -h sha256 -certs "$who.crt" -key "$who.key" -in unsigned.exe \
        -out "$who.exe" >/dev/null
done
# One byte of the code, which the signature's hash covers, changed after signing.
cp Maker.exe altered.exe
python3 - altered.exe <<'PYTHON'
import sys
with open(sys.argv[1], "r+b") as installer:
    installer.seek(0x500)
    byte = installer.read(1)
    installer.seek(0x500)
    installer.write(bytes([byte[0] ^ 0xFF]))
PYTHON
