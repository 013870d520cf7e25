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
source scripts/wine-env.sh
scripts/wine-prefix.sh

# German, as on a German Windows: Wine takes the language of the system's own texts (the
# reasons in Tarnwick's messages) from the locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
# The title bar's buttons are glyphs of the Marlett font; the prefix gets it where Wine's
# own font folder is not searched.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi

# The demo installation: Tarnwick.exe with the updater configuration file and installer
# beside it, an installation record, and a folder that stands in for the LAN server.
demo="build/demo"
mkdir -p "$demo/LAN-Server/Updates"
cp build/windows/bin/Tarnwick.exe "$demo/"
printf '[Update]\r\nURL=http://updates.example.invalid/demo/\r\nServerFileName="DemoSetup.exe"\r\n' \
    >"$demo/DemoUpdate.ini"
printf 'MZ demo installer\r\n' >"$demo/DemoSetup.exe"
wine reg add 'HKLM\Software\Tarnwick Demo\Demo App\General' /v Installed /t REG_SZ /d 1 /f \
    >/dev/null 2>&1

arguments=("Tarnwick Demo" "Demo App" "http://updates.example.invalid/demo/" "DemoUpdate.ini")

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
