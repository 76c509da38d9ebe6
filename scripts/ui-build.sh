#!/usr/bin/env bash
# Builds the UI into ui/dist unless nothing it is made from changed since the last build: the
# sources, the lock file, the build settings and the build-time environment (TIDEWELL_ENV and
# VITE_*). An untouched ui/dist also keeps the host's asset table from being packed again.
set -euo pipefail
cd "$(dirname "$0")/../ui"
export VITE_TIDEWELL_ENV=${TIDEWELL_ENV:-development}
stamp=node_modules/.tidewell-ui-build

fingerprint() {
  env | grep -E '^VITE_' | LC_ALL=C sort
  find . \( -path ./node_modules -o -path ./dist \) -prune -o -type f ! -name '*.tsbuildinfo' -print0 |
    LC_ALL=C sort -z | xargs -0 sha256sum
}
sum=$(fingerprint | sha256sum | cut -d' ' -f1)

if [ -f dist/index.html ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
  exit 0
fi
rm -f "$stamp"
npm run build
echo "$sum" >"$stamp"
