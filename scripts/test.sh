#!/usr/bin/env bash
# One command from a fresh Debian machine to a full test run:
# installs missing packages, configures, builds and runs every test.
#   scripts/test.sh                 plain build in build/
#   BUILD_DIR=... CMAKE_ARGS=... CTEST_ARGS=... scripts/test.sh   variants (used by CI)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j "$JOBS"
# The host runs play whole rounds; under the sanitizers one may take minutes.
# shellcheck disable=SC2086
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 900 ${CTEST_ARGS:-}
