#!/bin/sh
# Installs every Debian package the project needs to build, run, test and
# benchmark the client and the herd-book server, and to build and check its
# Debian packages (the last line). Safe to run again: packages
# already present are left alone and apt is only refreshed when needed.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config git
qt6-base-dev qt6-translations-l10n libqt6sql6-sqlite
libgsf-1-dev libfreexl-dev libglib2.0-dev
libmicrohttpd-dev libsqlite3-dev libsodium-dev
libcpp-httplib-dev
libbenchmark-dev
clang libclang-rt-14-dev
fonts-dejavu-core fonts-wine
xvfb xauth xdotool poppler-utils
dpkg-dev file lintian desktop-file-utils appstream systemd systemd-container groff-base
man-db debootstrap"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
