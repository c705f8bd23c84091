#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop host need.
# Only packages that are missing are installed; runs apt-get through sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev curl libjsoncpp-dev libminizip-dev zlib1g-dev libssl-dev
  libpng-dev libfreetype-dev libexpat1-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libsdl2-mixer-dev
  libboost-dev libboost-system-dev libcpp-httplib-dev libsqlite3-dev
  openjdk-17-jdk-headless
  clang libclang-rt-14-dev
  fonts-dejavu-core xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
