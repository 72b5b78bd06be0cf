#!/usr/bin/env bash
# Runs a set of psui commands with two builds of the command and compares
# what each printed (stdout, stderr), its exit code and the files it wrote,
# byte for byte: a start-up change must change none of them. The commands
# cover every group's help, the demo and corpus PPDs, a spool store built
# from scratch, the sheets, the errors and the locales that decide paper.
#
# Usage: bench/same_outputs.sh OLD_PSUI NEW_PSUI
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ $# -eq 2 ] || { echo "usage: $0 OLD_PSUI NEW_PSUI" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

demo=$root/samples/psui-demo.ppd
printer="PSUI Demo Color Laser"
mapfile -t corpus < <(find /work/shared/corpus "$root/samples" -name '*.ppd' 2>/dev/null | sort | head -8)

# Every case: a name and the command's arguments, one case a line, words
# split as the shell splits them.
cases() {
  cat <<EOF
help --help
help-none
usage-bad --frobnicate
usage-unknown frobnicate
help-after-group --help ppd
help-group-after ppd --help check
group-alone ppd
group-unknown ppd chek
group-twice ppd ppd
leaf-alone caps
leaf-one caps 'No Such Printer'
leaf-extra printer list extra
missing-option printer add Name
spool-first --spool $work/spool printer list
spool-after printer list --spool $work/spool
spool-missing printer list --spool
two-groups printer list forms list
EOF
  for g in ppd printer forms devmode caps job sheet; do echo "help-$g $g --help"; done
  for c in "ppd show" "ppd check" "ppd dump" "ppd compile" "ppd conflicts" "printer add" "printer list" "forms add" \
    "devmode default" "devmode set" "devmode convert" "caps" "job check" "sheet document" "sheet printer"; do
    echo "help-${c// /-} $c --help"
  done
  cat <<EOF
add printer add '$printer' --ppd '$demo'
add-again printer add '$printer' --ppd '$demo'
list printer list
show printer show '$printer'
refresh printer refresh '$printer'
forms forms list
check ppd check -q '$demo'
check-verbose ppd check '$demo'
show-ppd ppd show '$demo'
conflicts ppd conflicts '$demo'
dump ppd dump '$demo'
missing-ppd ppd check /nonexistent.ppd
unknown-printer caps 'No Such Printer' DC_PAPERNAMES
EOF
  for cap in DC_PAPERNAMES DC_PAPERS DC_PAPERSIZE DC_BINNAMES DC_ENUMRESOLUTIONS DC_FIELDS DC_COPIES; do
    echo "caps-$cap caps '$printer' $cap"
  done
  cat <<EOF
devmode-default devmode default '$printer' -o $work/OUT/devmode.bin
devmode-show devmode show $work/OUT/devmode.bin
job-check job check '$printer' --devmode $work/OUT/devmode.bin
sheet-document sheet document '$printer' --list
sheet-document-json sheet document '$printer' --list --json
sheet-printer sheet printer '$printer' --list
sheet-printer-json sheet printer '$printer' --list --json
EOF
  local i=0 ppd
  for ppd in "${corpus[@]}"; do
    echo "corpus$i-check ppd check '$ppd'"
    echo "corpus$i-show ppd show '$ppd'"
    i=$((i + 1))
  done
}

# The locales that decide paper (and so the defaults and the sheets).
locales=("LANG=C.UTF-8" "LANG=de_DE.UTF-8" "LC_PAPER=en_GB.UTF-8" "PSUI_COUNTRY=1" "PSUI_COUNTRY=fr" "LANG=xx_QQ")

# Runs every case with BINARY as $work/bin/psui into OUT: the same program
# name and store path for both builds, so that only the builds differ.
run_all() {
  local binary=$1 out=$2 name args locale i
  mkdir -p "$out" "$work/bin"
  cp "$binary" "$work/bin/psui"
  for i in "${!locales[@]}"; do
    locale=${locales[$i]}
    rm -rf "$work/spool" "$work/OUT"
    mkdir -p "$work/OUT"
    while read -r name args; do
      eval "set -- $args"
      local rc=0
      env -u LANG -u LC_ALL -u LC_PAPER -u PSUI_COUNTRY "$locale" PSUI_SPOOL="$work/spool" \
        "$work/bin/psui" "$@" >"$out/$i-$name.out" 2>"$out/$i-$name.err" || rc=$?
      echo "$rc" >"$out/$i-$name.rc"
    done < <(cases)
    for f in "$work/OUT"/*; do cp "$f" "$out/$i-file-$(basename "$f")"; done
  done
}

run_all "$old" "$work/old"
run_all "$new" "$work/new"
count=$(find "$work/old" -name '*.rc' | wc -l)
if diff -r "$work/old" "$work/new" >"$work/diff"; then
  echo "same outputs: $count command runs (${#locales[@]} locales), stdout, stderr, exit codes and files identical"
else
  head -50 "$work/diff"
  echo "outputs differ" >&2
  exit 1
fi
