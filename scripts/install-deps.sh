#!/usr/bin/env bash
# Installs what building and testing Tarnwick needs on Debian; installs nothing that is
# already there, so it is safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ googletest clang libclang-rt-dev
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine
    xvfb xauth x11-apps imagemagick xdotool
    fuse3 python3-fusepy locales
    osslsigncode openssl e2fsprogs
    nlohmann-json3-dev chromium
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
