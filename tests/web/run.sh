#!/usr/bin/env bash
# Runs the browser test on a built page: installs the pinned puppeteer-core from the npm registry when
# the lock file changed (or nothing is installed), then drives Debian's Chromium. NATIVE-SIM is the
# native command-line tool that replays the match recorded in the page.
#   tests/web/run.sh PAGE-FOLDER OUT-FOLDER NATIVE-SIM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! cmp -s "$here/package-lock.json" "$here/node_modules/.wb-installed-lock" 2>/dev/null; then
  (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
  cp "$here/package-lock.json" "$here/node_modules/.wb-installed-lock"
fi
exec node "$here/browser_test.js" "$1" --out "$2" --sim "$3"
