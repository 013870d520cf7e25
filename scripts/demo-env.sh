# Sourced by run.sh and screenshots.sh: Wine in German with the title bar's font, and the
# demo installation in build/demo (Tarnwick.exe with the updater configuration file and
# installer beside it, an installation record, and a folder that stands in for the LAN
# server). Expects build/windows/bin/Tarnwick.exe.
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
