#!/usr/bin/env bash
# Installs the packages, builds everything and runs the whole test suite through CTest.
#   scripts/test.sh            the normal suite
#   scripts/test.sh --tsan     the threaded tests (label "threads") under ThreadSanitizer
#   scripts/test.sh --asan     the suite under AddressSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

mode="${1:-}"
export QT_QPA_PLATFORM=offscreen
case "$mode" in
  --tsan)
    export BUILD_DIR=build-tsan
    # Only the programs this run starts: a build of everything under the sanitizer takes hours.
    BUILD_TARGETS=orbelant_thread_tests bash scripts/build.sh -DORBELANT_SANITIZE=thread -DORBELANT_BUILD_BENCH=OFF
    # The options reach the tests only, not the tools the build runs. QProcess starts a child by
    # vfork: the sanitizer's note that the process forked lands in the parent's own memory, and
    # without die_after_fork=0 the test that ran the child would die at its next thread.
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/tests/qtHandOver.tsan.supp" \
      ctest --test-dir build-tsan --output-on-failure -j "${BUILD_JOBS:-$(nproc)}" -L threads
    ;;
  --asan)
    export BUILD_DIR=build-asan ASAN_OPTIONS="detect_leaks=0"
    bash scripts/build.sh -DORBELANT_SANITIZE=address -DORBELANT_BUILD_BENCH=OFF
    ctest --test-dir build-asan --output-on-failure -j "${BUILD_JOBS:-$(nproc)}"
    ;;
  "")
    # CI builds without debug information (the library at the same optimisation, the test code at
    # -O1), with precompiled headers, links with gold where it is installed, and leaves out the
    # benchmarks (no test runs them; every developer build still builds them).
    ci_flags=()
    if [ -n "${CI:-}" ]; then
      ci_flags=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DORBELANT_PRECOMPILED_HEADERS=ON
                -DORBELANT_BUILD_BENCH=OFF -DORBELANT_TEST_CODE_OPTIMISATION=-O1)
      if command -v ld.gold >/dev/null; then
        ci_flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)
      fi
    fi
    bash scripts/build.sh "${ci_flags[@]}"
    ctest --test-dir build --output-on-failure -j "${BUILD_JOBS:-$(nproc)}"
    ;;
  *)
    echo "usage: scripts/test.sh [--tsan|--asan]" >&2
    exit 2
    ;;
esac
