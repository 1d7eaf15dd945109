#!/bin/sh
# A hang-up or a quit signal ends the windowed game the way SIGTERM does: it saves and exits 0.
# signal-saves.sh WAYBOUND XVFB_RUN DIR
game=$1
xvfb=$2
dir=$3
display=200
for signal in TERM HUP QUIT; do
  display=$((display + 10))  # a search base of its own each: the last one's server may still be going away
  rm -rf "$dir/$signal" && mkdir -p "$dir/$signal"
  XDG_DATA_HOME="$dir/$signal" "$xvfb" -a -n "$display" -s "-screen 0 1280x1024x24" "$game" --level 3 --frames 100000 >"$dir/$signal/out.txt" 2>&1 &
  runner=$!
  # The game's own process (xvfb-run's child), once it has run for a while.
  pid=""
  for _ in $(seq 1 100); do
    pid=$(pgrep -P "$runner" -f "$game" 2>/dev/null | head -1)
    [ -z "$pid" ] && pid=$(pgrep -f -n "$game --level 3 --frames 100000" 2>/dev/null)
    [ -n "$pid" ] && [ -n "$(find "$dir/$signal" -name 'SaveData.lock' 2>/dev/null)" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "signal-saves.sh: the game did not start"; cat "$dir/$signal/out.txt"; exit 1; }
  sleep 1
  kill -"$signal" "$pid"
  wait "$runner"
  status=$?
  save=$(find "$dir/$signal" -name 'GameData.json' | head -1)
  if [ "$status" -ne 0 ] || [ -z "$save" ] || ! grep -q '"CurrentLevelNum":3' "$save"; then
    echo "signal-saves.sh: SIG$signal: exit status $status, save: ${save:-none}"
    cat "$dir/$signal/out.txt"
    exit 1
  fi
done
echo "signal-saves.sh: TERM, HUP and QUIT each saved level 3 and exited 0"
