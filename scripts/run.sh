#!/usr/bin/env bash
# Installs the packages, builds the program and runs it. On a machine without a display, and
# without arguments, it nests the bundled samples/ folder in the headless regression mode.
# Only the program is built (with the resources compiled into it); scripts/test.sh builds the
# tests and benchmarks in the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_TARGETS=orbelant bash scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  if [ $# -eq 0 ]; then
    set -- --regression-dxf "$PWD/samples"
  fi
fi
exec ./build/orbelant "$@"
