#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, only those missing
# (the CUPS scheduler, client and filters for the printing tests' private server),
# then the browser tests' npm packages (tests/browser, from its lockfile).
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(g++ cmake make pkg-config libsqlite3-dev libicu-dev libfontconfig-dev fontconfig
          fonts-dejavu-core fonts-liberation2 fonts-ipafont-gothic
          libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev util-linux libphonenumber-dev libcups2-dev libmicrohttpd-dev curl
          cups-daemon cups-client cups-filters cups-core-drivers
          hyperfine jq time)  # the last line: bench/startup.sh
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser tests: chromium and node by command, since node may come from
# elsewhere than Debian (and bring its own npm).
browser=()
command -v chromium >/dev/null || browser+=(chromium)
command -v node >/dev/null || browser+=(nodejs)
command -v npm >/dev/null || browser+=(npm)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ] || [ ${#browser[@]} -gt 0 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# The build works without them; tests/browser/run.sh then says why it skips.
if [ ${#browser[@]} -gt 0 ]; then
  echo "installing for the browser tests: ${browser[*]}" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${browser[@]}" >/dev/null ||
    echo "deps: ${browser[*]} could not be installed; the browser tests will be skipped" >&2
fi
# Once per lockfile: node_modules keeps a copy of the one it was made from.
lock=tests/browser/package-lock.json
if command -v npm >/dev/null && ! cmp -s "$lock" tests/browser/node_modules/.installed-lock.json; then
  (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error >/dev/null &&
     cp package-lock.json node_modules/.installed-lock.json)
fi
