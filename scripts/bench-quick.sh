#!/usr/bin/env bash
# Runs every benchmark program of a build once, briefly, so that none rots:
# QND_BENCH_QUICK=1 (fewer frames and runs where a program counts its own) and
# Google Benchmark's shortest minimum time. Fails when a program exits
# non-zero, reports a benchmark error, or runs past its time-out.
#   scripts/bench-quick.sh              programs in build/bench
#   BUILD_DIR=... scripts/bench-quick.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
TIMEOUT=${BENCH_TIMEOUT:-120}
logs="$BUILD_DIR/bench-quick"
mkdir -p "$logs"
export QND_BENCH_QUICK=1

programs=("$BUILD_DIR"/bench/*_bench)
if [ ! -x "${programs[0]}" ]; then
  echo "bench: no benchmark programs in $BUILD_DIR/bench"
  exit 1
fi

failed=()
for b in "${programs[@]}"; do
  name=$(basename "$b")
  case "$name" in
    jsonrpc_bench) args=(200) ;;  # its argument: the calls per figure
    gameserver_bench) args=() ;;  # not a Google Benchmark program; fixed seconds
    *) args=(--benchmark_min_time=0.01) ;;
  esac
  start=$(date +%s)
  status=0
  timeout "$TIMEOUT" "$b" "${args[@]}" >"$logs/$name.log" 2>&1 || status=$?
  took=$(($(date +%s) - start))
  if [ "$status" -eq 0 ] && grep -q "ERROR OCCURRED" "$logs/$name.log"; then status=error; fi
  if [ "$status" = 0 ]; then
    echo "bench: $name ok (${took} s)"
  else
    [ "$status" = 124 ] && status="timed out after $TIMEOUT s"
    echo "bench: $name FAILED ($status, ${took} s); the end of $logs/$name.log:"
    tail -n 30 "$logs/$name.log" | sed 's/^/  /'
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "bench: ${#failed[@]} of ${#programs[@]} programs failed: ${failed[*]}"
  exit 1
fi
echo "bench: all ${#programs[@]} programs ran"
