#!/usr/bin/env bash
# One command from a fresh Debian machine to the game on screen: installs
# missing packages, configures, builds the desktop host with its package and
# the local world, starts the local world on loopback, then the host against
# it (in a window when there is a display, headless otherwise), and stops the
# local world when the host ends.
#   scripts/run.sh [host options]     e.g. --size 1136x640, --frames 600 --screenshot shot.png
#   BUILD_DIR=... scripts/run.sh      another build folder (default build/)
#   LOCALWORLD_PORT=N                 the local world's port (default 18080); its database is
#                                     $BUILD_DIR/localworld.sqlite, its request log $BUILD_DIR/localworld.log
#   LOCALWORLD_GAME_PORT=N            the local world's game server port (default 9933), given to
#                                     the host as --game-server 127.0.0.1:N
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake --build "$BUILD_DIR" -j "$JOBS" --target harlowtide-desktop localworld

port=${LOCALWORLD_PORT:-18080}
game_port=${LOCALWORLD_GAME_PORT:-9933}
"$BUILD_DIR/tools/localworld/localworld" --port "$port" --game-port "$game_port" --db "$BUILD_DIR/localworld.sqlite" \
  >"$BUILD_DIR/localworld.out" 2>"$BUILD_DIR/localworld.log" &
world=$!
trap 'kill "$world" 2>/dev/null; wait "$world" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q "^listening on" "$BUILD_DIR/localworld.out" 2>/dev/null && break
  kill -0 "$world" 2>/dev/null || { echo "run: the local world did not start:"; cat "$BUILD_DIR/localworld.log"; exit 1; }
  sleep 0.1
done
echo "run: local world on http://127.0.0.1:$port, game server on 127.0.0.1:$game_port (requests logged to $BUILD_DIR/localworld.log)"

host="$BUILD_DIR/host/desktop/harlowtide-desktop"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display (\$DISPLAY, \$WAYLAND_DISPLAY); running headless"
  # Headless, a run without a frame count would go on until the game quits,
  # and one without a screenshot would show nothing.
  case " $* " in
    *" --frames "*) ;;
    *) set -- --frames 600 "$@" ;;
  esac
  case " $* " in
    *" --screenshot "*) ;;
    *)
      set -- "$@" --screenshot "$BUILD_DIR/run-last-frame.png"
      echo "run: the last frame goes to $BUILD_DIR/run-last-frame.png"
      ;;
  esac
fi
status=0
"$host" --backend "http://127.0.0.1:$port" --game-server "127.0.0.1:$game_port" "$@" || status=$?
exit "$status"
