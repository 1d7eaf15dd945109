#!/usr/bin/env bash
# Fuzzes the readers of outside input (templates, configuration records, behaviour trees, images,
# sounds, ...).
#
#   scripts/fuzz.sh [seconds-per-target]      (default 60)
#
# Builds the "fuzz" preset (clang, libFuzzer + ASan + UBSan) and runs every fuzz/fuzz_*.cpp target for
# the given time, FUZZ_JOBS (default 4) at once; FUZZ_TARGETS="fuzz_record fuzz_template" picks some.
# Seeds: fuzz/corpus/<target>/ and the assets of the target's kind (assets/**/*.json, *.png). Scratch,
# not in git, under build/fuzz/: corpus/<target>/ (new entries, kept between runs), artifacts/<target>/
# (crashing inputs), logs/.
# Exits non-zero when any target found a crash, hang, leak, out-of-memory or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang and its runtime libraries (libFuzzer, the sanitizers) come with the build's packages.
bash scripts/install-deps.sh clang libclang-rt-dev

SECONDS_PER_TARGET=${1:-60}
JOBS=${FUZZ_JOBS:-4}
OUT=build/fuzz

if [[ -n "${FUZZ_TARGETS:-}" ]]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

cmake --preset fuzz >/dev/null
cmake --build "$OUT" -j 4 --target "${targets[@]}"

# Shipped assets as they exist, flattened into one seed folder per kind (a reader keeps what adds
# coverage): the image reader gets the textures, the sound reader only its own seeds, the rest the JSON.
rm -rf "$OUT/seeds" && mkdir -p "$OUT/seeds/json" "$OUT/seeds/png" "$OUT/logs"
for kind in json png; do
  [[ -d assets ]] || break
  while IFS= read -r -d '' file; do
    cp "$file" "$OUT/seeds/$kind/$(echo "${file#assets/}" | tr '/' '_')"
  done < <(find assets -name "*.$kind" -type f -print0)
done

seed_kind() {
  case $1 in
    fuzz_png) echo png ;;
    fuzz_wav) echo none ;;
    fuzz_ogg) echo none ;;
    *) echo json ;;
  esac
}

run_target() {
  local target=$1
  local corpus=("$OUT/corpus/$target")
  mkdir -p "$OUT/corpus/$target" "$OUT/artifacts/$target"
  [[ -d fuzz/corpus/$target ]] && corpus+=("fuzz/corpus/$target")
  local kind
  kind=$(seed_kind "$target")
  [[ -d $OUT/seeds/$kind && -n "$(ls -A "$OUT/seeds/$kind")" ]] && corpus+=("$OUT/seeds/$kind")
  local dict=()
  [[ -f fuzz/dict/$target.dict ]] && dict=("-dict=fuzz/dict/$target.dict")
  local rc=0
  ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
    "$OUT/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=5 -rss_limit_mb=2048 \
    -artifact_prefix="$OUT/artifacts/$target/" -print_final_stats=1 "${dict[@]}" "${corpus[@]}" \
    >"$OUT/logs/$target.log" 2>&1 || rc=$?
  echo "$rc" >"$OUT/logs/$target.rc"
}

echo "fuzzing ${targets[*]} for ${SECONDS_PER_TARGET}s each, $JOBS at a time"
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || true; done
  run_target "$target" &
done
wait

failed=0
# corpus: entries libFuzzer kept at the end (seeds included) / files in the scratch corpus folder.
printf '%-20s %8s %12s %8s %12s %6s  %s\n' target seconds executions exec/s corpus cov result
for target in "${targets[@]}"; do
  log="$OUT/logs/$target.log"
  rc=$(cat "$OUT/logs/$target.rc")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  files=$(find "$OUT/corpus/$target" -type f | wc -l)
  kept=$(sed -n 's/.*DONE .* corp: \([0-9]*\)\/.*/\1/p' "$log" | tail -1)
  cov=$(sed -n 's/.*DONE *cov: \([0-9]*\) .*/\1/p' "$log" | tail -1)
  result=ok
  if [[ "$rc" != 0 ]]; then
    failed=1
    result="FAULT (exit $rc): $(grep -m1 -E 'ERROR: |runtime error|SUMMARY' "$log" || echo "see $log")"
    for artifact in "$OUT/artifacts/$target"/*; do [[ -e "$artifact" ]] && result+=$'\n    '"$artifact"; done
  fi
  printf '%-20s %8s %12s %8s %12s %6s  %s\n' "$target" "${took:--}" "${execs:--}" "${speed:--}" "${kept:--}/$files" \
    "${cov:--}" "$result"
done
exit "$failed"
