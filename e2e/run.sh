#!/usr/bin/env bash
# End-to-end tests in Chromium against a fresh tidewell-server; prints "N passed, N failed".
# TIDEWELL_BIN_DIR picks the server binary folder (default: build/bin).
set -uo pipefail
cd "$(dirname "$0")"
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >/dev/null
exec node tests.mjs
