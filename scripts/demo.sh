#!/usr/bin/env bash
# Builds psui and runs the main job on the embedded default store: the demo
# printer from the shipped sample PPD, created on first run, then what the
# module answers for it: the printer and its PPD image, the choices its
# constraints rule out, what a print dialog asks, the document sheet's
# first items, and the check of a job with the driver's default settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target psui-cli >/dev/null
psui=build/default/cli/psui
printer="PSUI Demo Color Laser"
# Only an unknown printer means first run; any other failure (a store that
# can't be used) is reported by the add as well as it would be here.
if ! "$psui" printer list | cut -f1 | grep -qxF "$printer"; then
  "$psui" printer add "$printer" --ppd samples/psui-demo.ppd
  echo "Created \"$printer\" in the spool store."
fi
"$psui" printer show "$printer"

echo
echo "== Choices ruled out at the printer's defaults"
"$psui" ppd conflicts samples/psui-demo.ppd

echo
echo "== What a print dialog asks"
"$psui" caps "$printer" DC_PAPERNAMES
"$psui" caps "$printer" DC_BINNAMES
"$psui" caps "$printer" DC_ENUMRESOLUTIONS

echo
echo "== The document sheet, down to its printer features (psui sheet document \"$printer\" --list)"
"$psui" sheet document "$printer" --list | sed -n '1,/Printer Features:/p'

echo
echo "== A job with the driver's default settings"
devmode=$(mktemp)
trap 'rm -f "$devmode"' EXIT
"$psui" devmode default "$printer" -o "$devmode" >/dev/null
"$psui" job check "$printer" --devmode "$devmode"
