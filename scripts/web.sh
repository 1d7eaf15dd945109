#!/usr/bin/env bash
# The game in a browser: installs what is missing, prepares the wasm libraries, builds the page
# (build/web/page) and serves it on 127.0.0.1, printing the address.
#   scripts/web.sh [--port N] [--build-only] [--jobs N]
# --build-only builds without serving and prints the page folder's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

PORT=8080
BUILD_ONLY=0
JOBS=${WB_JOBS:-$(nproc)}
while (($#)); do
  case $1 in
    --port) PORT=$2; shift 2 ;;
    --build-only) BUILD_ONLY=1; shift ;;
    --jobs) JOBS=$2; shift 2 ;;
    *) echo "web.sh: unknown argument $1 (usage: scripts/web.sh [--port N] [--build-only] [--jobs N])" >&2; exit 2 ;;
  esac
done
if ! [[ $PORT =~ ^[0-9]+$ ]] || ((PORT > 65535)); then
  echo "web.sh: --port takes a number from 0 to 65535" >&2
  exit 2
fi

bash scripts/install-deps.sh >&2
bash scripts/web-deps.sh --jobs "$JOBS" >&2
export NODE_PATH=/usr/share/nodejs
cmake --preset web >&2
cmake --build --preset web -j "$JOBS" >&2
PAGE=$(pwd)/build/web/page
if ((BUILD_ONLY)); then
  echo "$PAGE"
  exit 0
fi
exec node scripts/serve-web.js "$PAGE" --port "$PORT"
