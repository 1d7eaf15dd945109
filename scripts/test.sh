#!/usr/bin/env bash
# Builds and runs every test: the debug build, the browser build with its test in headless Chromium,
# then the whole suite again under address and undefined-behaviour sanitizers, then the tests whose code
# runs on several threads under the thread sanitizer. First a copy of the sources
# under a path holding web/ and sdl/ folders is configured.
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

# The same matches end in the same state in both builds: optimisation and the sanitizers change no
# result. A scripted match and a bot's, compared by the state hash sim play prints.
same_state_across_builds() {
  echo "== state hash: debug against sanitize =="
  local script
  script=$(mktemp)
  printf '%s\n' '{"t":0.5,"press":0}' '{"t":1.0,"drag":2}' '{"t":1.2,"release":true}' >"$script"
  local matches=("--level 1 --seconds 240 --seed 3 --script $script" "--level 4 --bot greedy --seconds 40 --seed 1")
  local failed=0
  for match in "${matches[@]}"; do
    local a b
    # shellcheck disable=SC2086
    a=$(build/debug/apps/sim/sim play $match | grep -o '"stateHash":"[0-9a-f]*"')
    # shellcheck disable=SC2086
    b=$(build/sanitize/apps/sim/sim play $match | grep -o '"stateHash":"[0-9a-f]*"')
    if [[ -z "$a" || "$a" != "$b" ]]; then
      echo "sim play $match: debug $a, sanitize $b" >&2
      failed=1
    fi
  done
  rm -f "$script"
  return "$failed"
}

# The source lists must not depend on where the checkout lives: a copy under folders named like the
# engine's backend folders (web/, sdl/) configures with the same sources (configure only).
configure_elsewhere() {
  echo "== configure under web/sdl/ =="
  local base
  base=$(mktemp -d)
  mkdir -p "$base/web/sdl/waybound"
  git ls-files -z --cached --others --exclude-standard | (cd "$(pwd)" && xargs -0 cp --parents -t "$base/web/sdl/waybound")
  local status=0
  cmake -S "$base/web/sdl/waybound" -B "$base/web/sdl/waybound/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >"$base/configure.log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    cat "$base/configure.log" >&2
  fi
  rm -rf "$base"
  return "$status"
}

configure_elsewhere
run_preset debug
if [[ "${1:-}" != "--quick" ]]; then
  echo "== web build =="
  bash scripts/web.sh --build-only --jobs "$JOBS"
  ctest --preset web
  run_preset sanitize
  same_state_across_builds
  run_preset tsan
fi
