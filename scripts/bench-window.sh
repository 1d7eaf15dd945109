#!/usr/bin/env bash
# The windowed game's figures under Xvfb, from the release build: cold start to first frame, and frame
# time with 500 to 599 warriors walking (apps/game/WarriorStress.json, ways laid to own towers), the
# frame unpaced (--fps 1000). Prints each run and the medians over the runs.
#   scripts/bench-window.sh [RUNS]   (default 5)
# Xvfb renders with Mesa llvmpipe, on the CPU: "frame" includes its rasterising and the swap to the X
# server, "work" is the game's frame with both render passes handing their draws to the GL, without
# the swap, and "render" the part of work in the renderers.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
cmake --preset release >/dev/null
cmake --build build/release -j4 --target waybound >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else print v[int((NR + 1) / 2)]}'; }

cold=() work=() render=() frame=() draws=()
for ((i = 1; i <= runs; ++i)); do
  out=$(XDG_DATA_HOME="$data" xvfb-run -a -s "-screen 0 1080x1920x24" build/release/apps/game/waybound \
          --level-file apps/game/WarriorStress.json --start --lay-ways --stats --fps 1000 --frames 4000 \
          --until-warriors 500 --max-draw-calls 60 2>/dev/null)
  line=$(grep -E "warriors +500\.\. *599" <<<"$out" || true)
  c=$(sed -nE 's/.*cold start to first frame ([0-9.]+) ms.*/\1/p' <<<"$out")
  w=$(sed -nE 's/.*median work +([0-9.]+) ms.*/\1/p' <<<"$line")
  r=$(sed -nE 's/.*\(render +([0-9.]+)\).*/\1/p' <<<"$line")
  f=$(sed -nE 's/.*, frame +([0-9.]+) ms.*/\1/p' <<<"$line")
  d=$(sed -nE 's/.*draw calls median ([0-9]+) \((3D [0-9]+).*(UI [0-9]+)\).*/\1 (\2, \3)/p' <<<"$line")
  echo "run $i: cold start $c ms; at 500-599 warriors: work $w ms (render $r ms), frame $f ms; draw calls $d"
  cold+=("$c") work+=("$w") render+=("$r") frame+=("$f") draws+=("${d%% *}")
done
echo "medians over $runs runs (nproc $(nproc)): cold start to first frame $(printf '%s\n' "${cold[@]}" | median) ms;" \
     "with 500-599 warriors: frame $(printf '%s\n' "${frame[@]}" | median) ms," \
     "work without the swap $(printf '%s\n' "${work[@]}" | median) ms (render $(printf '%s\n' "${render[@]}" | median) ms)," \
     "draw calls $(printf '%s\n' "${draws[@]}" | median)"
