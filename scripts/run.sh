#!/usr/bin/env bash
# Installs what is missing, builds the contour checker (the program and the
# libraries it links, no test or benchmark) and the sample font maker,
# leaves the sample fonts in Orlisk's data folder and starts it. Orlisk is a
# desktop program: it needs a graphical session, or a virtual one made by
# Xvfb (xvfb-run -a bash scripts/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target orlisk orlisk-samples
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Orlisk needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
  echo "Without one, start it inside Xvfb: xvfb-run -a bash scripts/run.sh" >&2
  exit 2
fi
# Sample fonts for a first try; a sample that cannot be made is reported
# and does not keep the program from starting.
build/bin/orlisk-samples || echo "Some sample fonts could not be made (see above)." >&2
exec build/bin/orlisk "$@"
