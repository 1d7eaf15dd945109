#!/bin/sh
# Matches the window recorded while a way was being dragged (pressed and moving, not released) replay
# headless to the state hash the window wrote at its end, whichever frame of the drag they end on.
#   mid-drag-replays.sh WAYBOUND SIM XVFB-RUN FOLDER
set -eu
waybound=$1 sim=$2 xvfb=$3 dir=$4
rm -rf "$dir"
mkdir -p "$dir"
# The smoke test presses on building 0 at frame 70 and drags for 20 frames.
for frames in 74 78 81 84 89; do
  match="$dir/match-$frames.jsonl"
  XDG_DATA_HOME="$dir/data-$frames" "$xvfb" -a -s '-screen 0 1280x1024x24' "$waybound" --smoke-test "$dir/shot-$frames.png" \
    --frames "$frames" --record "$match" >/dev/null 2>&1 || true  # cut short before its check, the smoke test fails; its recording stands
  presses=$(grep -c '"press"' "$match")
  releases=$(grep -c '"release"' "$match")
  last=$(tail -n 2 "$match" | head -n 1)
  if [ "$presses" -ne $((releases + 1)) ] || ! echo "$last" | grep -q '"drag"'; then
    echo "the recording of $frames frames does not end in the middle of a drag: $presses presses, $releases releases, last $last" >&2
    exit 1
  fi
  if ! "$sim" play --script "$match" >/dev/null; then
    echo "the recording of $frames frames does not replay to its end" >&2
    exit 1
  fi
done
echo "every recording that ends mid-drag replays to its state hash"
