#!/usr/bin/env bash
# CI: clang's thread-safety analysis over the library code. Builds every
# library target (platform_*, qnd_*, localworld*) and the shared library with
# clang++ in build-tsa, tests and benchmarks left out; a thread-safety warning
# is an error and fails the run.
#   scripts/ci-thread-safety.sh          (CXX=clang++-15 ... to pick another clang)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build-tsa}
JOBS=${JOBS:-$(nproc)}
CXX=${CXX:-$(command -v clang++-14 || command -v clang++)}
CC=${CC:-$(command -v clang-14 || command -v clang)}
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_COMPILER="$CC" "${launcher[@]}" \
  -DQND_TESTS=OFF -DQND_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-Wthread-safety -Werror=thread-safety"

# The library targets by name, so a library added later is checked too.
mapfile -t targets < <(cmake --build "$BUILD_DIR" --target help |
  sed -n -E 's/^(platform_[A-Za-z0-9_]+|qnd_[A-Za-z0-9_]+|localworld[A-Za-z0-9_]*|harlowtidebingo): .*/\1/p' |
  sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "ci-thread-safety: no library targets found" >&2
  exit 1
fi
echo "== clang thread-safety analysis: ${targets[*]}"
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"
