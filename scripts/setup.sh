#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and is not there yet.
set -euo pipefail
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-translations-l10n libxkbcommon-dev libgl-dev
    libsqlite3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev libcrypto++-dev
    libxcb1-dev xvfb xauth x11-utils fonts-dejavu-core sqlite3
    dbus-x11 at-spi2-core python3-pyatspi xdotool
    xdg-utils desktop-file-utils
    libsm-dev libice-dev x11-session-utils x11-xserver-utils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
