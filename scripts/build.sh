#!/usr/bin/env bash
# Configures and builds the program, the tests and the benchmarks into build/ (or $BUILD_DIR);
# with BUILD_TARGETS set (for example "orbelant"), only those targets and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
# Headers added since the last build (a merge, a new subsystem) are not always seen by the
# automatic moc step of an existing build folder; dropping its stamps makes it rescan.
find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
targets=()
for target in ${BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
# Progress goes to standard error: the standard output of scripts/run.sh is the program's.
cmake --build "$BUILD_DIR" --parallel "${BUILD_JOBS:-$(nproc)}" "${targets[@]}" >&2
