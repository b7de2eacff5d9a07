#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail
pkgs=(
  cmake g++ ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libf2c2-dev libfreetype-dev
  clang libclang-rt-14-dev gfortran
  afdko-bin python3-fonttools opentype-sanitizer t1utils ghostscript fontforge-nox poppler-utils freetype2-demos ttfautohint psautohint
  libpolyclipping-dev python3-shapely python3-booleanoperations
  fonts-dejavu-core fonts-liberation2 lmodern fonts-lmodern fonts-cantarell
  xvfb xauth imagemagick
)
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
