#!/usr/bin/env bash
# The server's layer rules (server/ARCHITECTURE.md), checked on the include lines and, for api/,
# on SQL text. Tests (*_test.cpp) may drive several layers and are not checked.
#   api/     no store/ header (the connection comes through http/api.h, the repositories through
#            app/), no SQL text, no transaction
#   app/     no http/ or api/ header
#   domain/  no api/, app/, store/ or http/ header
#   store/   no api/, app/ or http/ header
#   http/    no api/ or app/ header
set -euo pipefail
cd "$(dirname "$0")/../server/src"

failures=0

report() {  # file rule message
  echo "check-includes: $1: $3" >&2
  failures=$((failures + 1))
}

# rule name, folder, include prefixes it may not use
check_includes() {
  local rule=$1 dir=$2; shift 2
  local pattern
  pattern=$(printf '|%s' "$@")
  pattern="^#include \"(${pattern:1})/"
  while IFS= read -r f; do
    if grep -Eq "$pattern" "$f"; then
      report "$f" "$rule" "$(grep -Eo "$pattern[^\"]*\"" "$f" | sed 's/#include //' | paste -sd' ') ($rule)"
    fi
  done < <(find "$dir" -name '*.cpp' -o -name '*.h' | grep -v '_test\.cpp$' | sort)
}

check_includes api-store api store
check_includes app-http app http api
check_includes domain-store domain store api app http
check_includes store-upper store api app http
check_includes http-upper http api app

# api/: SQL statements and transactions belong to store/ and app/.
while IFS= read -r f; do
  if grep -Eq '"(SELECT|INSERT INTO|UPDATE [a-z_]+ SET|DELETE FROM|WITH) |( =|LIKE) \?|\.transaction\(' "$f"; then
    report "$f" api-sql "SQL text or a transaction in api/ (api-sql)"
  fi
done < <(find api -name '*.cpp' -o -name '*.h' | grep -v '_test\.cpp$' | sort)

if ((failures)); then
  echo "check-includes: $failures problem(s)" >&2
  exit 1
fi
echo "check-includes: layer rules hold"
