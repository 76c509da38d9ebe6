#!/usr/bin/env bash
# `make lint`: the server's layer rules, the C++ format and the UI's own lint.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/check-includes.sh

# Any C++ file off .clang-format fails the lint (`make format` fixes it); CHECK_FORMAT=0 skips it.
CHECK_FORMAT=${CHECK_FORMAT:-1}
if [ "$CHECK_FORMAT" = 1 ]; then
  git ls-files -- 'server/*.cpp' 'server/*.h' 'host/*.cpp' 'host/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' \
    | xargs clang-format --dry-run -Werror
  echo "clang-format: every file formatted"
fi

if [ -f ui/package.json ] && [ -d ui/node_modules ]; then
  (cd ui && npm run lint --if-present)
fi
