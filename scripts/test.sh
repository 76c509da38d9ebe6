#!/usr/bin/env bash
# Every test suite, one after another; a failing suite does not stop the others.
set -uo pipefail
cd "$(dirname "$0")/.."
export CI="${CI:-}"

passed=0; failed=0; failures=()
suite() {
  local name=$1; shift
  echo
  echo "=== $name ==="
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$name"); fi
}

suite "C++ unit and integration (ctest)" ctest --test-dir build --output-on-failure -j2
suite "Server under ASan and UBSan, wire fuzzer" scripts/test-sanitized.sh
suite "UI unit (vitest)" bash -c 'cd ui && npx vitest run'
[ -x e2e/run.sh ] && suite "End-to-end in Chromium" e2e/run.sh
[ -x e2e/host/run.sh ] && suite "Host window under Xvfb" e2e/host/run.sh
suite "Host window: money typed the Brazilian way" e2e/host/money.sh
suite "Host window: the counter typed at 60 ms a key" e2e/host/counter.sh
[ -x e2e/launcher/run.sh ] && suite "make run's launcher under Xvfb" e2e/launcher/run.sh

echo
((failed)) && printf 'failed suite: %s\n' "${failures[@]}"
echo "suites: $passed passed, $failed failed"
((failed == 0))
