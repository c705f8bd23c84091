#!/usr/bin/env bash
# Fails (exit 1) on an include that points up the layers, naming each file and
# line: platform <- framework <- publisher <- game <- app, each layer may
# include itself and those below it only. The include roots already make such
# an include fail to compile; this names it before any build.
#   scripts/check-layers.sh [source root]   (default: this checkout)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

status=0
# check FOLDER FORBIDDEN-LAYER...
check() {
  local dir=$1
  shift
  [ -d "$dir" ] || return 0
  local alt
  alt=$(
    IFS='|'
    echo "$*"
  )
  local hits
  # A quoted or angled include of <layer>/..., also through leading ../ steps.
  if hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](\.\./)*($alt)/" "$dir"); then
    while IFS= read -r hit; do
      echo "check-layers: ${hit%%:*}:$(echo "$hit" | cut -d: -f2): includes a layer above $dir ($*): $(echo "$hit" | cut -d: -f3-)"
    done <<<"$hits"
    status=1
  fi
}

check Classes/framework publisher game app
check Classes/publisher game app
check Classes/game app
check platform framework publisher game app

if [ "$status" -eq 0 ]; then
  echo "check-layers: no include points up a layer"
fi
exit "$status"
