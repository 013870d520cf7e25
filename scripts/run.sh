#!/usr/bin/env bash
# Builds Tarnwick.exe, prepares a demo installation and opens Tarnwick's window on it under
# Wine. Without a display it runs in a virtual one and saves a screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ "${1:-}" != --screenshot ]; then
    scripts/install-deps.sh
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" --screenshot
fi

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target Tarnwick
source scripts/demo-env.sh

if [ "${1:-}" = --screenshot ]; then
    # A virtual desktop, so that Wine draws the window's title bar itself.
    wine explorer /desktop=Tarnwick,1000x420 "$demo/Tarnwick.exe" "${arguments[@]}" &
    sleep 8
    xwd -root -silent | convert xwd:- -crop 1000x420+0+0 "$demo/screenshot.png"
    wineserver -k || true
    echo "There is no display: Tarnwick ran in a virtual one. Screenshot: $demo/screenshot.png"
    exit 0
fi

echo "Demo: Tarnwick.exe \"${arguments[0]}\" \"${arguments[1]}\" ${arguments[2]} ${arguments[3]}"
echo "A folder to try as the target: $(winepath -w "$demo/LAN-Server/Updates" 2>/dev/null)"
status=0
wine "$demo/Tarnwick.exe" "${arguments[@]}" || status=$?
echo "Tarnwick ended with exit code $status."
