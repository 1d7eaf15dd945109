#!/usr/bin/env bash
# Builds and runs every test: the debug build, the browser build with its test in headless Chromium,
# then the whole suite again under address and undefined-behaviour sanitizers.
# `scripts/test.sh --quick` runs the debug build only.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
JOBS=$(nproc)

run_preset() {
  local preset=$1
  echo "== $preset build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  ctest --preset "$preset" -j "$JOBS"
}

run_preset debug
if [[ "${1:-}" != "--quick" ]]; then
  echo "== web build =="
  bash scripts/web.sh --build-only --jobs "$JOBS"
  ctest --preset web
  run_preset sanitize
fi
