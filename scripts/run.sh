#!/usr/bin/env bash
# Installs the packages, builds the program and runs it. On a machine without a display, and
# without arguments, it nests the bundled samples/ folder in the headless regression mode.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  if [ $# -eq 0 ]; then
    set -- --regression-dxf "$PWD/samples"
  fi
fi
exec ./build/orbelant "$@"
