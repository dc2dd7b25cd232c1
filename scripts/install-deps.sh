#!/usr/bin/env bash
# Installs the Debian 12 packages the game, its tools and its tests need.
# Idempotent: packages already present are skipped, and apt is used only when
# something is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache git curl
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libturbojpeg0-dev
  libopenal-dev libsndfile1-dev
  libcurl4-openssl-dev libsqlite3-dev libmd-dev
  nlohmann-json3-dev libpugixml-dev libfmt-dev libglm-dev libcpp-httplib-dev libmicrohttpd-dev libcli11-dev zlib1g-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev libfuzzer-14-dev llvm-14
  xvfb xauth imagemagick
  desktop-file-utils appstream dpkg-dev file man-db
  nginx openssl wrk libjpeg-turbo-progs
  libpq-dev postgresql
  mate-backgrounds
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "[deps] all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "[deps] installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# nginx is here for the front's test and the load bench, which run their own on
# free loopback ports: keep the package from starting a system nginx on port 80.
if [[ " ${missing[*]} " == *" nginx "* ]] && [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d > /dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "[deps] done"
