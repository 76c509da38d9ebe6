#!/usr/bin/env bash
# The counter flow in the real desktop window under Xvfb, typed ahead as a fast typist does: every
# key at 60 ms, never waiting for the screen (xdotool sends the whole sequence in one go). From the
# intake screen: the customer's first letters, Down and Enter before the search has answered, five
# garment codes each with Enter, Ctrl+Enter to save, Enter to charge, F6 for cash, Enter, Enter.
# The order and its payment are then checked on tidewell-server: the customer, the five lines and
# one cash payment of the whole total.
#
# Uses the fixtures of the window walk (fixtures.py). Executables come from build/bin unless
# TIDEWELL_BIN_DIR says otherwise; the UI's development build talks to 127.0.0.1:5013, so the server
# is started there with a fresh database. Screenshots and logs go to e2e/out/host-counter/.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN_DIR=$(cd "${TIDEWELL_BIN_DIR:-$ROOT/build/bin}" && pwd)
OUT=$ROOT/e2e/out/host-counter
DELAY_MS=${COUNTER_DELAY_MS:-60}

source "$HERE/session.sh"

shot() { import -window "$wid" "$OUT/$1.png" 2>/dev/null || true; echo "    $1: $OUT/$1.png"; }

server_calls() { tail -n +"$(($1 + 1))" "$OUT/server.log" | awk '$3 ~ /^\/api\// {print $2, $3, $4}'; }
wait_call() { # wait_call <from-line> <regex> <what> [tries]
  for _ in $(seq "${4:-80}"); do
    server_calls "$1" | grep -q -E "$2" && return
    sleep 0.25
  done
  shot failed
  fail "$3: no '$2' in the server log (see $OUT/failed.png)"
}

SERVER_BIN=${TIDEWELL_SERVER_BIN:-$BIN_DIR/tidewell-server}
[ -x "$SERVER_BIN" ] || fail "no tidewell-server at $SERVER_BIN (build it first)"
[ -x "$BIN_DIR/tidewell" ] || fail "no tidewell at $BIN_DIR (build it first)"
(exec 3<>/dev/tcp/127.0.0.1/5013) 2>/dev/null && fail "127.0.0.1:5013 is already taken; stop that server first"

PASSWORD="Counter-e2e-$RANDOM$RANDOM"
mkdir -p "$TMP/server/storage"
"$SERVER_BIN" --listen 127.0.0.1:5013 --db "sqlite:$TMP/server/tidewell.db" --storage "$TMP/server/storage" \
  --seed-demo --admin-user admin --admin-password "$PASSWORD" >"$OUT/server.log" 2>&1 &
started+=("$!")
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/5013) 2>/dev/null && break; sleep 0.1; done
(exec 3<>/dev/tcp/127.0.0.1/5013) 2>/dev/null || fail "tidewell-server did not start, see $OUT/server.log"

read -r _walk_rol c1 c2 c3 c4 cliente_nome \
  < <(python3 "$HERE/fixtures.py" http://127.0.0.1:5013 DEMO admin "$PASSWORD") || fail "fixtures"
echo "    garments $c1 $c2 $c3 $c4 for $cliente_nome"

step "login with the keyboard"
mark=$(wc -l <"$OUT/server.log")
"$BIN_DIR/tidewell" >"$OUT/tidewell.log" 2>&1 &
host=$!
started+=("$host")
wid=$(wait_window "$host")
# Painted, then a moment for the script to take over the login form painted before it.
for _ in $(seq 120); do
  import -window "$wid" "$OUT/login.png" 2>/dev/null || true
  [ "$(convert "$OUT/login.png" -format %k info: 2>/dev/null || echo 0)" -gt 8 ] && break
  sleep 0.5
done
sleep 6
login_keys "$wid"
wait_call "$mark" '^POST /api/Auth/v1/login 200$' "login" 120
sleep 3

step "the intake screen, then the whole order typed ahead at ${DELAY_MS} ms a key"
xdotool mousemove --window "$wid" 700 30 click 1
xdotool key ctrl+4
# The screen's first opening loads its code; once it is up the timed run starts from another page.
sleep 3
xdotool key ctrl+5
sleep 2
shot before
mark=$(wc -l <"$OUT/server.log")
# The customer's first three letters ("Yar" of the fixtures' customer), Down and Enter; five
# garments (the first twice) each as its code and Enter; save; charge in cash.
keys=(ctrl+4 Y a r Down Return)
for c in "$c1" "$c2" "$c3" "$c4" "$c1"; do
  for ((i = 0; i < ${#c}; i++)); do keys+=("${c:i:1}"); done
  keys+=(Return)
done
keys+=(ctrl+Return Return F6 Return Return)
t0=$(date +%s%N)
xdotool key --delay "$DELAY_MS" "${keys[@]}"
t1=$(date +%s%N)
echo "    ${#keys[@]} keys sent in $(((t1 - t0) / 1000000)) ms"
wait_call "$mark" '^POST /api/Pagamentos/v1/registrar-manual 201$' "cash payment" 120
sleep 1
shot after

step "the order and its payment on the server"
python3 - "$PASSWORD" "$cliente_nome" "$c1" "$c2" "$c3" "$c4" <<'PY'
import http.cookiejar, json, sys, urllib.request
password, nome, *codigos = sys.argv[1:]
jar = http.cookiejar.CookieJar()
op = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
def call(method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request("http://127.0.0.1:5013" + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"} if data else {})
    with op.open(req, timeout=20) as r:
        return json.loads(r.read() or b"{}")
call("POST", "/api/Auth/v1/login", {"codigoEmpresa": "DEMO", "username": "admin", "password": password})
ultimo = call("GET", "/api/Pedidos/v1?pageNum=1&itemsPerPage=1&newOrderBy=rol%20desc")["data"][0]["rol"]
p = call("GET", f"/api/Pedidos/v1/{ultimo}")["data"][0]
linhas = [l["codProduto"] for l in sorted(p["lstProdutos"], key=lambda l: l.get("item") or 0)]
esperado = [int(c) for c in codigos] + [int(codigos[0])]
resumo = call("GET", f"/api/Pagamentos/v1/pedido/{ultimo}")["data"]
resumo = resumo[0] if isinstance(resumo, list) else resumo
transacoes = [t for t in call("GET", f"/api/Pagamentos/v1?itemsPerPage=100&defFilter={ultimo}")["data"] if t.get("rol") == ultimo]
problemas = []
if p.get("nomeCliente") != nome: problemas.append(f"customer {p.get('nomeCliente')!r}")
if linhas != esperado: problemas.append(f"lines {linhas} (expected {esperado})")
if p.get("flgSituacaoPagamento") != "C": problemas.append(f"payment situation {p.get('flgSituacaoPagamento')}")
if abs((resumo.get("valorPago") or 0) - p["valorTotal"]) > 0.005: problemas.append(f"paid {resumo.get('valorPago')} of {p['valorTotal']}")
if [t.get("formaPagamento") for t in transacoes] != ["DINHEIRO"]: problemas.append(f"transactions {transacoes}")
print(f"    ROL {ultimo}: {nome}, lines {linhas}, total {p['valorTotal']}, paid {resumo.get('valorPago')} in cash")
if problemas:
    print("    wrong: " + "; ".join(problemas), file=sys.stderr)
    sys.exit(1)
PY
kill -TERM "$host" 2>/dev/null || true
wait "$host" 2>/dev/null || true
echo "counter flow in the window passed"
