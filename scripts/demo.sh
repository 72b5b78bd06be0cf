#!/usr/bin/env bash
# Builds psui and runs the main job on the embedded default store: the demo
# printer from the shipped sample PPD, created on first run, then shown.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target psui-cli >/dev/null
psui=build/default/cli/psui
"$psui" printer show "PSUI Demo Color Laser" >/dev/null 2>&1 ||
  "$psui" printer add "PSUI Demo Color Laser" --ppd samples/psui-demo.ppd
"$psui" printer show "PSUI Demo Color Laser"
