#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs each one for a
# bounded time from its seeds, several at once. Fails when any target finds a
# crash, a leak, a timeout or a memory blow-up; the input that did it is left
# in build/fuzz/artifacts/<target>/ and the log in build/fuzz/logs/.
#
#   scripts/fuzz.sh [target...]     targets by name (ppd, bpd, ...); default all
#   PSUI_FUZZ_SECONDS=60            time per target
#   PSUI_FUZZ_JOBS=$(nproc)         targets run at once
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${PSUI_FUZZ_SECONDS:-60}
jobs=${PSUI_FUZZ_JOBS:-$(nproc)}
out=$root/build/fuzz
corpus_dir=${PSUI_CORPUS:-$root/../shared/corpus}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  shopt -s nullglob
  for src in fuzz/fuzz_*.cpp; do
    name=${src#fuzz/fuzz_}
    targets+=("${name%.cpp}")
  done
fi

[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }

cmake --preset fuzz >/dev/null
mkdir -p "$out/logs"
cmake --build --preset fuzz -j"$jobs" --target "${targets[@]/#/fuzz-}" >"$out/logs/build.log" 2>&1 ||
  { tail -40 "$out/logs/build.log"; echo "fuzz: build failed" >&2; exit 1; }

# Every PPD the project has: the demo printer, test fixtures, the vendor corpus.
ppd_seeds() {
  find "$root/samples" "$root/tests/fixtures" -type f -iname '*.ppd' 2>/dev/null || true
  [ -d "$corpus_dir" ] && find "$corpus_dir" -maxdepth 1 -type f -iname '*.ppd' || true
}

# Options per target: the longest input worth mutating, and a dictionary.
target_options() {
  case $1 in
    ppd) echo "-max_len=131072 -dict=$root/fuzz/ppd.dict" ;;
    ppdquery) echo "-max_len=16384 -dict=$root/fuzz/ppd.dict" ;;
    dqpsprintf) echo "-max_len=1024 -dict=$root/fuzz/dqpsprintf.dict" ;;
    *) echo "-max_len=65536" ;;
  esac
}

# Environment per target: the query target reads PPD text in a multi-byte
# ANSI code page (Shift-JIS), the others in the default one.
target_env() {
  case $1 in
    ppdquery) echo "PSUI_ACP=932" ;;
    *) echo "PSUI_ACP=1252" ;;
  esac
}

# Seeds: kept regression inputs, then what the target derives from the PPDs
# (binary images, devmodes, tables), written by the target itself.
stage_seeds() {
  local target=$1 dir=$out/seeds/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ -d "$root/tests/fixtures/fuzz-regressions/$target" ]; then
    cp "$root/tests/fixtures/fuzz-regressions/$target"/* "$dir"/ 2>/dev/null || true
  fi
  if [ "$target" = ppd ] || [ "$target" = ppdquery ]; then
    ppd_seeds | while read -r f; do cp "$f" "$dir/$(basename "$f")"; done
  elif ! grep -q PSUI_FUZZ_SEEDS_OUT "$root/fuzz/fuzz_$target.cpp"; then
    # A target that derives nothing from the PPDs (sheet scripts) would take
    # the seed run for a fuzzing run without a time limit.
    return 0
  else
    ppd_seeds | PSUI_FUZZ_SEEDS_OUT=$dir "$out/fuzz/fuzz-$target" >"$out/logs/$target.seeds.log" 2>&1 ||
      { echo "fuzz-$target: writing seeds failed (see $out/logs/$target.seeds.log)" >&2; return 1; }
  fi
}

run_target() {
  local target=$1
  local corpus=$out/corpus/$target artifacts=$out/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  stage_seeds "$target" || return 1
  # shellcheck disable=SC2046
  env "$(target_env "$target")" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$out/fuzz/fuzz-$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" $(target_options "$target") \
    "$corpus" "$out/seeds/$target" >"$out/logs/$target.log" 2>&1
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$out/logs/$target.status"
  ( if run_target "$target"; then echo 0; else echo 1; fi >"$out/logs/$target.status" ) &
done
wait
failed=()
for target in "${targets[@]}"; do
  [ "$(cat "$out/logs/$target.status" 2>/dev/null)" = 0 ] || failed+=("$target")
done

printf '%-12s %12s %s\n' target inputs result
for target in "${targets[@]}"; do
  log=$out/logs/$target.log
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" 2>/dev/null | awk '{print $2}' | tail -1)
  result=ok
  [[ " ${failed[*]} " == *" $target "* ]] && result="FAILED, see $log"
  printf '%-12s %12s %s\n' "$target" "${execs:-?}" "$result"
done
if [ ${#failed[@]} -gt 0 ]; then
  for target in "${failed[@]}"; do
    echo "--- fuzz-$target:" >&2
    grep -E 'ERROR|SUMMARY|==[0-9]+==|psui fuzz check|Test unit written|runtime error' \
      "$out/logs/$target.log" 2>/dev/null | head -20 >&2 || true
  done
  exit 1
fi
