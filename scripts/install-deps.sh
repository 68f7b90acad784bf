#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need. Idempotent: installs
# only what is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev
  libfbclient2 firebird-dev firebird3.0-server firebird3.0-utils
  libpugixml-dev libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libcpp-httplib-dev
  libxlsxwriter-dev python3-openpyxl
  libgtest-dev libgmock-dev
  xvfb xauth x11-apps fonts-liberation2
  dpkg-dev lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
# The server package would otherwise ask questions and start a system-wide server; we run our own.
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
