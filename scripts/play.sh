#!/usr/bin/env bash
# Builds the game in release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target waybound sim
exec ./build/release/apps/game/waybound "$@"
