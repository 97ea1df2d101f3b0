#!/usr/bin/env bash
# Installs the Debian packages Kavrano needs to build, test and show its demo.
# Extra package names given as arguments are installed as well.
# Does nothing (and needs no privileges) when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  qt6-base-dev libgl-dev libxkbcommon-dev libqt6sql6-sqlite libqt6sql6-psql qt6-serialport-dev qt6-charts-dev
  postgresql
  libsqlite3-dev libpq-dev
  tigervnc-standalone-server tigervnc-tools xauth
  fonts-dejavu-core
  poppler-utils
  clang-format
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ $status == ii* ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

if ((EUID == 0)); then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
