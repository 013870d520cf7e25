#!/usr/bin/env bash
# Creates the Wine prefix once; safe to run again.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    wine wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
# Y: is a network drive whose share Wine cannot name, as a drive letter connected by other
# means looks: Wine's mount manager reads the drive's kind when it starts, so the prefix's
# Wine is restarted once after the change.
network_drive="$repo_root/build/network-drive"
mkdir -p "$network_drive"
if [ "$(readlink "$WINEPREFIX/dosdevices/y:" 2>/dev/null)" != "$network_drive" ]; then
    ln -sfn "$network_drive" "$WINEPREFIX/dosdevices/y:"
    wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d network /f >/dev/null 2>&1
    wineserver -k || true
    wineserver --wait
fi
