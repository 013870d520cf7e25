#!/usr/bin/env bash
# Makes the README's pictures in a virtual display: docs/screenshot.png, the window on the
# demo installation, and docs/progress.png, the window during a long copy. The pictures are
# taken by a capture tool inside Wine (tools/screen_capture), since the X server's own
# capture shows Wine's popup windows black. docs/uebersicht.png, the overview of all
# workstations, is a page that headless Chromium photographs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --inside ]; then
    scripts/install-deps.sh
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" --inside
fi

cmake --preset windows >/dev/null
cmake --build --preset windows --target Tarnwick TarnwickCmd screen_capture
source scripts/demo-env.sh
capture() {
    wine build/windows/bin/screen_capture.exe "$demo/capture.bmp" 0 0 1000 420
    convert "$demo/capture.bmp" "$1"
    rm -f "$demo/capture.bmp"
}
# The demo starts with nothing stored, so that the typed folder is the field's only text.
wine reg delete 'HKCU\Software\Tarnwick Demo' /f >/dev/null 2>&1 || true
rm -rf "$demo/LAN-Server/Updates" && mkdir -p "$demo/LAN-Server/Updates"
# An installer large enough that its copy takes a few seconds; sparse, so it costs no space.
truncate -s 3G "$demo/DemoSetup.exe"

wine explorer /desktop=Tarnwick,1000x420 "$demo/Tarnwick.exe" "${arguments[@]}" &
sleep 8
capture docs/screenshot.png
window=$(xdotool search --name "Updates  konfigurieren" | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool type --delay 20 "$(winepath -w "$demo/LAN-Server/Updates" 2>/dev/null)"
sleep 2
xdotool key alt+f
sleep 2.5
capture docs/progress.png
sleep 10
wineserver -k || true

printf 'MZ demo installer\r\n' >"$demo/DemoSetup.exe"
rm -rf "$demo/LAN-Server/Updates" && mkdir -p "$demo/LAN-Server/Updates"
wine reg delete 'HKCU\Software\Tarnwick Demo' /f >/dev/null 2>&1 || true

# The overview: a few dozen workstations' records in every state, as status --report writes
# them, in a report share \\fileserver\berichte that Wine finds in the demo folder, made into
# a page by TarnwickCmd report. Chromium photographs it in a window taller than the page, in
# a profile of its own; the picture is cut to the page with a margin.
rm -rf "$demo/Berichte" && /usr/bin/python3 scripts/demo-records.py "$demo/Berichte"
mkdir -p "$WINEPREFIX/dosdevices/unc/fileserver"
ln -sfn "$PWD/$demo/Berichte" "$WINEPREFIX/dosdevices/unc/fileserver/berichte"
wine build/windows/bin/TarnwickCmd.exe report '\\fileserver\berichte' \
    --html="$(winepath -w "$demo/uebersicht.html")"
rm -rf "$demo/chromium-profile"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1100,2400 \
    --user-data-dir="$PWD/$demo/chromium-profile" --screenshot="$PWD/$demo/uebersicht.png" \
    "file://$PWD/$demo/uebersicht.html"
convert "$demo/uebersicht.png" -trim +repage -bordercolor white -border 24 docs/uebersicht.png
rm -rf "$demo/chromium-profile" "$WINEPREFIX/dosdevices/unc/fileserver"
wineserver -k || true
echo "Pictures: docs/screenshot.png docs/progress.png docs/uebersicht.png"
