#!/usr/bin/env bash
# UI benchmarks: entry chunk size after Brotli and time to an interactive login form vs a blank page;
# then the production panel with an order of 200 lines, the catalogue screens and the order intake
# (these need tidewell-server: TIDEWELL_BIN_DIR).
# Builds the UI afresh into bench/out/ui-dist, so the figures are those of the current source.
# Every step has a time-out (BENCH_STEP_TIMEOUT seconds, default 900); an overrun fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
mkdir -p bench/out
limit=${BENCH_STEP_TIMEOUT:-900}
bounded() { timeout -k 10 "$limit" "$@" || { s=$?; [ $s -eq 124 ] && echo "bench/ui: '$*' took over ${limit}s" >&2; exit $s; }; }
(cd ui && bounded npx vite build --logLevel warn --outDir ../bench/out/ui-dist --emptyOutDir >/dev/null)
[ -d e2e/node_modules/playwright-core ] || (cd e2e && bounded npm ci --no-audit --no-fund >/dev/null)
BENCH_UI_DIST="$PWD/bench/out/ui-dist" bounded node bench/ui/bench.mjs
# Production panel with an order of 200 lines, against a real tidewell-server (TIDEWELL_BIN_DIR).
bounded node bench/ui/panel.mjs
# Catalogue screens against the real server (TIDEWELL_BIN_DIR picks the binary, default build/bin).
bounded node bench/ui/catalog.mjs
# Orders list with 100,000 orders (BENCH_ORDERS) against the real server: page, sort, search.
bounded node bench/ui/orders.mjs
# Order intake: local product search over a 2,000-product table, the 100th cart line, and the
# keystrokes of the counter flow, against the real server.
bounded node bench/ui/intake.mjs
