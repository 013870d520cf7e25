#!/usr/bin/env bash
# The folders on servers that the end-to-end tests use, as Wine reaches \\server\share:
#   \\lanserver\updates   a folder of the build tree; where FUSE can be mounted, behind a
#                         FUSE file system that refuses every change while the file
#                         build/shares/lanserver.readonly exists (a share its users may only
#                         read), else a plain folder
#   \\slowserver\updates  the same kind of folder behind a FUSE file system whose writes are
#                         slow, as over a busy network; only where FUSE can be mounted
#   \\stalledserver\updates  the same, but each listing of a folder takes 4 s, as on a server
#                         that is slow to answer: Wine lists the folder to create a new file;
#                         while build/shares/stalledserver.stall exists, listings wait for
#                         as long as it does
#   \\smallserver\updates  a tmpfs of 256 KiB, a share whose disk is full for a large
#                         installer; only where it can be mounted (root)
#   \\lanserver\berichte  a plain folder of the build tree: the report share that the
#                         workstations of the deployment guide leave their records in
# "up" makes them (safe to run again), "down" unmounts and removes them.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
shares="$repo_root/build/shares"
unc="$WINEPREFIX/dosdevices/unc"

fuse_usable() {
    [ -e /dev/fuse ] && [ "$(id -u)" -eq 0 ] && command -v fusermount >/dev/null &&
        /usr/bin/python3 -c 'import fusepy' 2>/dev/null
}

down() {
    # /proc/mounts, not mountpoint: a mount whose file system process died cannot be stat'ed.
    for mount in "$shares"/*-mount; do
        if grep -qs " $mount " /proc/mounts; then
            fusermount -uz "$mount" 2>/dev/null || umount -l "$mount"
        fi
    done
    rm -rf "$unc/lanserver" "$unc/slowserver" "$unc/stalledserver" "$unc/smallserver" "$shares"
}

# Mounts a slow share as \\$1\updates; the rest are slow_share.py's delays.
mount_slow() {
    local server=$1
    shift
    local mount="$shares/$server-mount"
    mkdir -p "$shares/$server-backing" "$mount" "$unc/$server"
    setsid /usr/bin/python3 "$repo_root/tools/slow_share.py" "$shares/$server-backing" "$mount" \
        "$@" >"$shares/$server.log" 2>&1 </dev/null &
    for _ in $(seq 100); do
        mountpoint -q "$mount" && break
        sleep 0.1
    done
    if ! mountpoint -q "$mount"; then
        echo "test-shares: \\\\$server\\updates did not mount:" >&2
        cat "$shares/$server.log" >&2
        return
    fi
    ln -sfn "$mount" "$unc/$server/updates"
}

# Mounts a small tmpfs as \\smallserver\updates.
mount_small() {
    local mount="$shares/smallserver-mount"
    mkdir -p "$mount" "$unc/smallserver"
    if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=256k,mode=0777 tmpfs "$mount"; then
        echo "test-shares: no tmpfs could be mounted (needs root): the tests on" \
            "\\\\smallserver\\updates are skipped"
        return
    fi
    ln -sfn "$mount" "$unc/smallserver/updates"
}

# The report share of the deployment guide's examples.
make_report_share() {
    mkdir -p "$shares/lanserver-reports" "$unc/lanserver"
    ln -sfn "$shares/lanserver-reports" "$unc/lanserver/berichte"
}

up() {
    down
    mount_small
    make_report_share
    if ! fuse_usable; then
        mkdir -p "$shares/lanserver-backing" "$unc/lanserver"
        ln -sfn "$shares/lanserver-backing" "$unc/lanserver/updates"
        echo "test-shares: no FUSE here (needs root, /dev/fuse, fusermount and python3-fusepy):" \
            "the tests on \\\\slowserver and \\\\stalledserver and those for read-only" \
            "users of \\\\lanserver are skipped"
        return
    fi
    mount_slow lanserver --read-only-switch "$shares/lanserver.readonly"
    if [ ! -e "$unc/lanserver/updates" ]; then
        mkdir -p "$shares/lanserver-backing" "$unc/lanserver"
        ln -sfn "$shares/lanserver-backing" "$unc/lanserver/updates"
    fi
    mount_slow slowserver --write-delay 0.02
    mount_slow stalledserver --list-delay 4 --stall-switch "$shares/stalledserver.stall"
}

"${1:?usage: test-shares.sh up|down}"
