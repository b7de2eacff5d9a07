#!/usr/bin/env bash
# Installs what is missing, builds the outline editor Glimret (the program,
# its raster tables and the libraries it links, no test or benchmark) and
# starts it, with the arguments given (a BE font to open). Glimret is a
# desktop program: it needs a graphical session, or a virtual one made by
# Xvfb (xvfb-run -a bash scripts/run-glimret.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target glimret glimret_tables
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Glimret needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
  echo "Without one, start it inside Xvfb: xvfb-run -a bash scripts/run-glimret.sh" >&2
  exit 2
fi
exec build/bin/glimret "$@"
