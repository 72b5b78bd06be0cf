#!/usr/bin/env bash
# The browser tests: tests/browser/run.sh PSUI_BINARY OUTPUT_DIR. Skips (exit
# 0, saying why) only when chromium or node isn't installed; scripts/deps.sh
# installs both and the npm packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
psui=$(realpath "$1")
out=$(realpath -m "$2")
for tool in chromium node; do
  if ! command -v "$tool" >/dev/null; then
    echo "browser tests skipped: $tool is not installed (scripts/deps.sh installs it)"
    exit 0
  fi
done
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "browser tests: playwright-core is missing; run scripts/deps.sh (npm ci in tests/browser)" >&2
  exit 1
fi
cd "$here"
timeout 300 node sheets.test.mjs "$psui" "$out"
echo "browser tests: screenshots in $out"
