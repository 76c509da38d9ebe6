#!/usr/bin/env bash
# UI benchmark: entry chunk size after Brotli and time to an interactive login form vs a blank page.
set -euo pipefail
cd "$(dirname "$0")/../.."
mkdir -p bench/out
[ -f ui/dist/index.html ] || (cd ui && VITE_TIDEWELL_ENV=development npm run build >/dev/null)
[ -d e2e/node_modules/playwright-core ] || (cd e2e && npm ci --no-audit --no-fund >/dev/null)
node bench/ui/bench.mjs
