#!/usr/bin/env bash
# Benchmarks: each prints its figures beside a baseline measured in the same run.
set -uo pipefail
cd "$(dirname "$0")/.."
mkdir -p bench/out
status=0
for b in bench/*/run.sh; do
  [ -x "$b" ] || continue
  echo "=== $b ==="
  "$b" || status=1
done
exit $status
