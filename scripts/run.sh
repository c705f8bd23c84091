#!/usr/bin/env bash
# One command from a fresh Debian machine to the game on screen: installs
# missing packages, configures, builds the desktop host with its package and
# starts it, in a window when there is a display, headless otherwise.
#   scripts/run.sh [host options]     e.g. --size 1136x640, --frames 600 --screenshot shot.png
#   BUILD_DIR=... scripts/run.sh      another build folder (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake --build "$BUILD_DIR" -j "$JOBS" --target harlowtide-desktop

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
exec "$host" "$@"
