#!/usr/bin/env bash
# Screenshots of levels in play under Xvfb, and the same pictures as players with protanopia,
# deuteranopia and tritanopia see them (tools/screens/cvd.py). Test artefacts, not part of the game.
#   scripts/screenshots.sh OUT_DIR [BUILD_DIR] [LEVELS] [SECONDS]   (default build/release, "1 4 8 10", "10 40")
# The pictures are anti-aliased (--msaa 4) even on the software rasteriser.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screenshots.sh OUT_DIR [BUILD_DIR] [LEVELS] [SECONDS]}
build=${2:-build/release}
levels=${3:-1 4 8 10}
seconds=${4:-10 40}
mkdir -p "$out"
for level in $levels; do
  for s in $seconds; do
    data=$(mktemp -d)
    mkdir -p "$data/Waybound/Waybound/SaveData"
    printf '{"CurrentLevelNum":%d,"Coin":0}' "$level" >"$data/Waybound/Waybound/SaveData/GameData.json"
    # Start is pressed on frame 30; the match time is then the frames after it at 60 a second.
    XDG_DATA_HOME="$data" xvfb-run -a -s "-screen 0 1080x1920x24" "$build/apps/game/waybound" --start --msaa 4 \
      --frames $((30 + 60 * s)) --screenshot "$out/level${level}_${s}s.png" >/dev/null 2>&1
    rm -rf "$data"
    python3 tools/screens/cvd.py simulate "$out/level${level}_${s}s.png" "$out/level${level}_${s}s"
    echo "$out/level${level}_${s}s.png"
  done
done
