#!/bin/sh
# Installs the Debian packages the project needs, when any is missing.
# Quick and silent when everything is already there. (python3, espeak-ng and
# sox are for the content scripts that make the committed sounds.)
set -eu

PACKAGES="
build-essential cmake pkg-config
libgtest-dev libgmock-dev libbenchmark-dev
libglm-dev libsqlite3-dev nlohmann-json3-dev
libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libboost1.81-dev
libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libgl-dev libgl1-mesa-dri libpng-dev
fonts-dejavu-core xvfb xauth
libasio-dev libenet-dev libsodium-dev
iproute2 vde2
libpq-dev postgresql
python3 espeak-ng sox
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "These packages are missing and neither root nor sudo is available:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
