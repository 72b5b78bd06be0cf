#!/usr/bin/env bash
# Builds psui and runs the main job on the embedded default store: the demo
# printer from the shipped sample PPD, created on first run, then shown.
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
