#!/bin/bash
# Makes the installers of the signature tests from the unsigned test installer. A test root
# (made here, into the build tree, never kept anywhere else) issues the code-signing
# certificates of "the maker" and of someone else; root.reg puts that root into a Wine
# prefix's trusted roots (imported with `wine regedit /S`). A self-made twin carries the
# maker's subject without the root. Hostile variants of the maker's installer: altered after
# signing, bytes appended after signing, the certificate table's size changed (also with the
# code altered).
set -euo pipefail
folder=$1
unsigned=$2
mkdir -p "$folder"
cd "$folder"

if ! openssl verify -CAfile Root.crt Maker.crt Other.crt >/dev/null 2>&1 || [ ! -e Twin.key ]; then
    rm -f Root.* Maker.* Other.* Twin.*
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -keyout Root.key -out Root.crt \
        -subj "/CN=Tarnwick Test Root/O=Tarnwick Test" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        2>/dev/null
    printf 'extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\nbasicConstraints=CA:FALSE\n' \
        >signer.ext
    for who in Maker Other; do
        openssl req -newkey rsa:2048 -nodes -keyout "$who.key" -out "$who.csr" \
            -subj "/CN=Tarnwick Test $who/O=$who GmbH" 2>/dev/null
        openssl x509 -req -in "$who.csr" -CA Root.crt -CAkey Root.key -CAcreateserial \
            -days 3650 -extfile signer.ext -out "$who.crt" 2>/dev/null
    done
    # The maker's subject, made by anyone: no trusted root stands behind it.
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -keyout Twin.key -out Twin.crt \
        -subj "/CN=Tarnwick Test Maker/O=Maker GmbH" \
        -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature 2>/dev/null
fi

# The root as the registry keeps a trusted root: a serialized certificate property
# (CERT_CERT_PROP_ID 32, flags 1, length, DER) under its SHA-1 thumbprint.
python3 - Root.crt root.reg <<'PYTHON'
import base64, hashlib, struct, sys
pem = open(sys.argv[1]).read()
der = base64.b64decode("".join(line for line in pem.splitlines() if "-----" not in line))
thumbprint = hashlib.sha1(der).hexdigest().upper()
blob = struct.pack("<III", 32, 1, len(der)) + der
hexed = ",".join("%02x" % byte for byte in blob)
with open(sys.argv[2], "w", newline="\r\n") as reg:
    reg.write("Windows Registry Editor Version 5.00\n\n")
    reg.write("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\n"
              % thumbprint)
    reg.write('"Blob"=hex:%s\n' % hexed)
PYTHON

cp "$unsigned" unsigned.exe
sign() {
    rm -f "$2"
    osslsigncode sign -h sha256 -certs "$1.crt" -key "$1.key" ${3:+-ac "$3"} -in unsigned.exe \
        -out "$2" >/dev/null
}
sign Maker Maker.exe Root.crt
sign Other Other.exe Root.crt
sign Twin untrusted.exe

python3 - <<'PYTHON'
import struct

def security_directory(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    magic = struct.unpack_from("<H", image, pe + 24)[0]
    return pe + 24 + (112 if magic == 0x20B else 96) + 8 * 4

signed = open("Maker.exe", "rb").read()

def altered(image):
    # One byte of the code, which the signature's hash covers.
    image = bytearray(image)
    image[0x500] ^= 0xFF
    return bytes(image)

def table_size_changed(image):
    image = bytearray(image)
    entry = security_directory(image)
    size = struct.unpack_from("<I", image, entry + 4)[0]
    struct.pack_into("<I", image, entry + 4, size + 8)
    return bytes(image)

variants = {
    "altered.exe": altered(signed),
    "appended.exe": signed + b"appended after signing" * 4,
    "tablesize.exe": table_size_changed(signed),
    "tablesize-altered.exe": altered(table_size_changed(signed)),
}
for name, image in variants.items():
    with open(name, "wb") as installer:
        installer.write(image)
PYTHON
