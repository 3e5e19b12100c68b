#!/usr/bin/env bash
# Installs what this machine lacks to build and test the system (Debian packages), through
# sudo when not run as root. Installs nothing that is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  dbus-daemon dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0 x11-utils
  libxml2-utils python3-stdnum bc
  xdg-utils acl attr abigail-tools
  man-db dpkg-dev file python3
  debhelper dh-python lintian blhc desktop-file-utils appstream
  python3-dev python3-setuptools python3-wheel python3-venv
  cups-daemon cups-client printer-driver-cups-pdf poppler-utils libcups2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || true
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
