#!/usr/bin/env bash
# End-to-end tests in Chromium against a fresh tidewell-server: the client core checks, then each
# feature suite under suites/ (each with its own server and database). The UI is built once for
# the run's server address. TIDEWELL_BIN_DIR picks the server binary folder (default: build/bin);
# E2E_ONLY=name runs only suites/name.mjs.
set -uo pipefail
cd "$(dirname "$0")"
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >/dev/null
port() { node -e "const s=require('net').createServer();s.listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"; }
export E2E_API_PORT=${E2E_API_PORT:-$(port)}
export E2E_UI_PORT=${E2E_UI_PORT:-$(port)}
export E2E_CEP_PORT=${E2E_CEP_PORT:-$(port)}
node -e "import('./lib.mjs').then(m => m.buildUi('http://127.0.0.1:$E2E_API_PORT'))" || exit 1
export E2E_UI_BUILT_FOR="http://127.0.0.1:$E2E_API_PORT"

failed=0
if [ -z "${E2E_ONLY:-}" ]; then node tests.mjs || failed=1; fi
for suite in suites/*.mjs; do
  [ -e "$suite" ] || continue
  name=$(basename "$suite" .mjs)
  [ -n "${E2E_ONLY:-}" ] && [ "$E2E_ONLY" != "$name" ] && continue
  echo
  node "$suite" || failed=1
done
exit $failed
