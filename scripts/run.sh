#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the contour checker.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/bin/orlisk ]; then
  exec build/bin/orlisk "$@"
fi
echo "Built into build/bin:"
ls build/bin
