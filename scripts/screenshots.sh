#!/usr/bin/env bash
# Screenshots of levels 1, 4, 8 and 10 in play at 10 s and 40 s, and the same pictures as players with
# protanopia, deuteranopia and tritanopia see them: the level_screens test (which keeps them in
# BUILD_DIR/tests/screens) run into another folder. Test artefacts, not part of the game.
#   scripts/screenshots.sh OUT_DIR [BUILD_DIR]   (default build/release)
# No display is needed (SDL's offscreen driver); the pictures are anti-aliased (4x MSAA) even on the
# software rasteriser. tools/screens/crop.py crops them for a close look.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screenshots.sh OUT_DIR [BUILD_DIR]}
build=${2:-build/release}
mkdir -p "$out"
WB_SCREENS_DIR=$(cd "$out" && pwd) "$build/tests/waybound_sdl_tests" --gtest_filter='LevelScreens.*' >/dev/null
ls "$out"/level*.png
