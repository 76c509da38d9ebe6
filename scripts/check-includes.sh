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

# Files not moved to the layers yet, each with the rule it still breaks. Remove a line when its
# file moves; the check fails on a listed file that no longer breaks its rule, so the list only
# shrinks.
known_exceptions=(
  # Orders cancel a deleted or cancelled order's open charges through the payments service,
  # still in api/: the include names app/ once payments move.
  "app/pedidos.cpp app-http"
  # Payments: the same step, after the orders.
  "api/pagamentos.cpp api-sql"
  "api/pagamentos_pedido.cpp api-sql"
  "api/pagamentos_pedido.cpp api-store"
  "api/pagamentos_servico.cpp api-sql"
  "api/pagamentos_servico.cpp api-store"
  "api/pagamentos_servico.h api-store"
  "api/pagamentos_pedido.h api-store"
  # Sessions and company creation still run their SQL from domain/.
  "domain/auth.h domain-store"
  "domain/auth.cpp domain-store"
  "domain/empresas.h domain-store"
)

declare -A allowed=()
for e in "${known_exceptions[@]}"; do allowed[$e]=1; done
declare -A used=()
failures=0

report() {  # file rule message
  local key="$1 $2"
  if [ -n "${allowed[$key]:-}" ]; then
    used[$key]=1
    return
  fi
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

for e in "${known_exceptions[@]}"; do
  if [ -z "${used[$e]:-}" ]; then
    echo "check-includes: listed exception no longer needed, remove it: $e" >&2
    failures=$((failures + 1))
  fi
done

if ((failures)); then
  echo "check-includes: $failures problem(s)" >&2
  exit 1
fi
echo "check-includes: layer rules hold"
