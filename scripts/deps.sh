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
  xvfb xauth imagemagick xclip xdotool libxcb1-dev
  nodejs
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

# Skia's path simplification (npm's pathkit-wasm under node), the figure
# sarvil_bench is set beside (outlinedlls/sarvil/bench/pathkit_reference.js):
# NODE_PATH=$ORL_NODE_DIR/node_modules. Optional: without npm or the
# registry the reference is left out.
ORL_NODE_DIR=${ORL_NODE_DIR:-/usr/local/lib/orl-node}
if [ ! -f "$ORL_NODE_DIR/node_modules/pathkit-wasm/bin/pathkit.wasm" ]; then
  if command -v npm >/dev/null 2>&1; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" mkdir -p "$ORL_NODE_DIR"
    timeout 300 "${sudo_cmd[@]}" npm install --prefix "$ORL_NODE_DIR" --no-audit --no-fund --silent pathkit-wasm@1.0.0 ||
      echo "deps.sh: pathkit-wasm not installed (npm failed); the Skia reference of sarvil_bench is left out" >&2
  else
    echo "deps.sh: no npm; the Skia reference of sarvil_bench (pathkit-wasm) is left out" >&2
  fi
fi
