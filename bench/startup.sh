#!/usr/bin/env bash
# Start-up of the psui command against a yardstick: `cupstestppd -q` on the
# demo PPD, measured in the same hyperfine run as each psui command, so that
# the ratios hold on a busy or slow machine. Prints each command's median,
# its ratio to the yardstick's and whether it meets its goal, then the peak
# memory of `psui --help` and what the dynamic loader did for it.
#
# An old binary (say, a build of an earlier commit) is measured the same way
# by naming it, in a run of its own right before or after.
#
# Usage: bench/startup.sh [PSUI]   (default: a Release build in build/release)
# Environment: BENCH_CPU pins every process to that CPU (taskset); BENCH_ROUNDS
# paired runs (default 3), each of BENCH_RUNS runs per command after
# BENCH_WARMUP (default 100, 20). A figure is the median over the rounds of
# each round's median, so that a burst of load on a shared machine spoils at
# most one round.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

psui=${1:-}
if [ -z "$psui" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPSUI_BENCH=OFF >/dev/null
  cmake --build build/release -j4 --target psui-cli >/dev/null
  psui=build/release/cli/psui
fi
psui=$(realpath "$psui")
for tool in hyperfine cupstestppd jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "startup: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

rounds=${BENCH_ROUNDS:-3}
runs=${BENCH_RUNS:-100}
warmup=${BENCH_WARMUP:-20}
pin=()
[ -n "${BENCH_CPU:-}" ] && pin=(taskset -c "$BENCH_CPU")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ppd=$root/samples/psui-demo.ppd
printer="PSUI Demo Color Laser"
export PSUI_SPOOL=$work/spool
"$psui" printer add "$printer" --ppd "$ppd" >/dev/null

yardstick="cupstestppd -q $ppd"
# label|arguments|goal as a ratio to the yardstick
commands=(
  "--help|--help|0.5"
  "ppd check -q|ppd check -q $ppd|1"
  "caps DC_PAPERNAMES|caps '$printer' DC_PAPERNAMES|1"
  "printer list|printer list|1"
  "sheet document --list|sheet document '$printer' --list|1"
  "sheet printer --list|sheet printer '$printer' --list|2"
)

# ROUNDS hyperfine runs into JSON.1 ...: the yardstick first, then every
# command of BINARY.
measure() {
  local binary=$1 json=$2 entry args round
  local list=("$yardstick")
  for entry in "${commands[@]}"; do
    IFS='|' read -r _ args _ <<<"$entry"
    list+=("$binary $args")
  done
  # Its warnings about outliers say nothing on a shared machine; errors show.
  for round in $(seq "$rounds"); do
    "${pin[@]}" hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$json.$round" \
      "${list[@]}" >/dev/null 2>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
  done
}

# Median over the rounds of result I's median, in ms; with a second index J,
# of the ratio of I's median to J's.
over_rounds() {
  local json=$1 i=$2 j=${3:-}
  local expr=".results[$i].median * 1000"
  [ -n "$j" ] && expr=".results[$i].median / .results[$j].median"
  jq -s "[.[] | $expr] | sort | .[length / 2 | floor]" "$json".*
}

report() {
  local title=$1 json=$2 i=1 entry label goal yard median ratio verdict
  yard=$(over_rounds "$json" 0)
  echo "== $title"
  printf '%-24s %9s %7s %6s  %s\n' command "median" ratio goal ""
  printf '%-24s %6.2f ms\n' "yardstick" "$yard"
  for entry in "${commands[@]}"; do
    IFS='|' read -r label _ goal <<<"$entry"
    median=$(over_rounds "$json" "$i")
    ratio=$(over_rounds "$json" "$i" 0)
    verdict=$(jq -rn "if $ratio <= $goal then \"met\" else \"NOT met\" end")
    printf '%-24s %6.2f ms %7.2f %6s  %s\n' "$label" "$median" "$ratio" "<=$goal" "$verdict"
    i=$((i + 1))
  done
}

# Peak resident memory (median of 21) and the loader's statistics for --help.
footprint() {
  local binary=$1 peaks stats
  peaks=$(for _ in $(seq 21); do /usr/bin/time -f %M "$binary" --help 2>&1 >/dev/null; done | sort -n | sed -n 11p)
  stats=$(LD_DEBUG=statistics "$binary" --help 2>&1 >/dev/null)
  printf -- '--help peak memory: %.1f MB (goal < 8 MB)\n' "$(jq -n "$peaks / 1024")"
  printf -- '--help loader: %s shared objects, %s relocations, %s relative relocations\n' \
    "$(LD_TRACE_LOADED_OBJECTS=1 "$binary" | grep -c '=>\|ld-linux')" \
    "$(sed -n 's/.*final number of relocations: \([0-9]*\).*/\1/p' <<<"$stats")" \
    "$(sed -n 's/.*number of relative relocations: \([0-9]*\).*/\1/p' <<<"$stats" | head -1)"
}

echo "hyperfine: $rounds rounds of $runs runs after $warmup warm-up runs, medians${BENCH_CPU:+, pinned to CPU $BENCH_CPU}"
measure "$psui" "$work/built.json"
report "psui as built ($psui)" "$work/built.json"
footprint "$psui"
