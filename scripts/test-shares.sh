#!/usr/bin/env bash
# The folders on servers that the end-to-end tests use, as Wine reaches \\server\share:
#   \\lanserver\updates   a plain folder of the build tree
#   \\slowserver\updates  the same kind of folder behind a FUSE file system whose writes are
#                         slow, as over a busy network; only where FUSE can be mounted
# "up" makes them (safe to run again), "down" unmounts and removes them.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
shares="$repo_root/build/shares"
unc="$WINEPREFIX/dosdevices/unc"
slow_mount="$shares/slow-mount"

fuse_usable() {
    [ -e /dev/fuse ] && [ "$(id -u)" -eq 0 ] && command -v fusermount >/dev/null &&
        /usr/bin/python3 -c 'import fusepy' 2>/dev/null
}

down() {
    if mountpoint -q "$slow_mount" 2>/dev/null; then
        fusermount -u "$slow_mount" || umount -l "$slow_mount"
    fi
    rm -rf "$unc/lanserver" "$unc/slowserver" "$shares"
}

up() {
    down
    mkdir -p "$shares/lan" "$unc/lanserver"
    ln -sfn "$shares/lan" "$unc/lanserver/updates"
    if ! fuse_usable; then
        echo "test-shares: no FUSE here (needs root, /dev/fuse, fusermount and python3-fusepy):" \
            "the tests on \\\\slowserver\\updates are skipped"
        return
    fi
    mkdir -p "$shares/slow-backing" "$slow_mount" "$unc/slowserver"
    setsid /usr/bin/python3 "$repo_root/tools/slow_share.py" "$shares/slow-backing" "$slow_mount" \
        --write-delay 0.02 >"$shares/slow-share.log" 2>&1 </dev/null &
    for _ in $(seq 100); do
        mountpoint -q "$slow_mount" && break
        sleep 0.1
    done
    if ! mountpoint -q "$slow_mount"; then
        echo "test-shares: the slow share did not mount:" >&2
        cat "$shares/slow-share.log" >&2
        return
    fi
    ln -sfn "$slow_mount" "$unc/slowserver/updates"
}

"${1:?usage: test-shares.sh up|down}"
