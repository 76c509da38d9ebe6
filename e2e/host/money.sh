#!/usr/bin/env bash
# Money typed the Brazilian way in the real desktop window (WebKitGTK) under Xvfb, against a fresh
# tidewell-server: the intake line price "15,9", a product's price "18,90", a price table's kg
# price "12,50", a balance top-up "50,00" and an order's "Valor pago" "1,5" are held by the server
# as 15.90, 18.90, 12.50, 50.00 and 1.50; "abc" in each is refused on the field and nothing is
# sent (the server's request log shows no write). Screenshots of each refusal go to
# e2e/out/host-money/ (look at them).
#
# Where to click is measured by money-probe.mjs in Chromium on the same embedded UI at the
# window's size; every value is typed with xdotool into the window itself.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN_DIR=$(cd "${TIDEWELL_BIN_DIR:-$ROOT/build/bin}" && pwd)
OUT=$ROOT/e2e/out/host-money

source "$HERE/session.sh"

fail() { echo "FAIL: $*"; [ -n "${wid:-}" ] && import -window "$wid" "$OUT/failed.png" 2>/dev/null; exit 1; }
[ -x "$BIN_DIR/tidewell" ] || fail "no tidewell at $BIN_DIR (make build)"
SERVER_BIN=${TIDEWELL_SERVER_BIN:-$BIN_DIR/tidewell-server}
[ -x "$SERVER_BIN" ] || fail "no tidewell-server at $SERVER_BIN"
[ -f "$ROOT/ui/dist/index.html" ] || fail "no ui/dist (make build)"
(exec 3<>/dev/tcp/127.0.0.1/5013) 2>/dev/null && fail "127.0.0.1:5013 is already taken; stop that server first"

# ---- The server (the product UI talks to 127.0.0.1:5013) and the fixtures of run.sh's walk.
PROBE_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
PASSWORD="Host-money-$RANDOM$RANDOM"
mkdir -p "$TMP/server/storage"
"$SERVER_BIN" --listen 127.0.0.1:5013 --db "sqlite:$TMP/server/tidewell.db" --storage "$TMP/server/storage" \
  --seed-demo --admin-user admin --admin-password "$PASSWORD" --allow-origin "http://127.0.0.1:$PROBE_PORT" \
  >"$OUT/server.log" 2>&1 &
started+=("$!")
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/5013) 2>/dev/null && break; sleep 0.1; done
(exec 3<>/dev/tcp/127.0.0.1/5013) 2>/dev/null || fail "tidewell-server did not start, see $OUT/server.log"
for _ in $(seq 100); do curl -sf -o /dev/null http://127.0.0.1:5013/api/health && break; sleep 0.2; done
# A loaded machine may answer the first login slowly (argon2): one more try before giving up.
fixtures=$(python3 "$HERE/fixtures.py" http://127.0.0.1:5013 DEMO admin "$PASSWORD" 2>"$OUT/fixtures.err" ||
  python3 "$HERE/fixtures.py" http://127.0.0.1:5013 DEMO admin "$PASSWORD" 2>>"$OUT/fixtures.err") ||
  fail "fixtures (see $OUT/fixtures.err)"
read -r rol c1 _c2 _c3 _c4 cliente <<<"$fixtures"

# api <method> <path> [python expression over the answer `d`]: a call with the admin's session
api() {
  python3 - "$PASSWORD" "$@" <<'PY'
import http.cookiejar, json, sys, urllib.request
password, method, path = sys.argv[1:4]
expr = sys.argv[4] if len(sys.argv) > 4 else "d"
jar = http.cookiejar.CookieJar()
op = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
def call(m, p, body=None):
    data = json.dumps(body).encode() if body is not None else None
    r = urllib.request.Request("http://127.0.0.1:5013" + p, data=data, method=m,
                               headers={"Content-Type": "application/json"} if data else {})
    return json.loads(op.open(r, timeout=20).read() or b"{}")
call("POST", "/api/Auth/v1/login", {"codigoEmpresa": "DEMO", "username": "admin", "password": password})
a = call(method, path)
d = a.get("data", a) if isinstance(a, dict) and "success" in a else a
print(eval(expr))
PY
}

step "where to click, measured in Chromium on the same UI"
declare -A at
while read -r name x y; do at[$name]="$x $y"; done < <(
  node "$HERE/money-probe.mjs" "$ROOT/ui/dist" "$PROBE_PORT" DEMO admin "$PASSWORD" "$cliente" "$c1") || fail "probe"
for k in produto_editar produto_preco tabela_editar tabela_kg tabela_salvar cliente_busca cliente_saldo_tabs pagamento_situacao pagamento_salvar; do
  [ -n "${at[$k]:-}" ] || fail "probe did not find $k"
  echo "    $k at ${at[$k]}"
done

# ---- The window, logged in with the keyboard.
server_calls() { tail -n +"$(($1 + 1))" "$OUT/server.log" | awk '$3 ~ /^\/api\// {print $2, $3, $4}'; }
# writes <from-line>: the calls that change something, after that line
writes() { server_calls "$1" | grep -v -E '^(GET|OPTIONS) ' | grep -v -E '^POST /api/Auth/v1/' || true; }
wait_call() { # wait_call <from-line> <regex> <what>
  for _ in $(seq 80); do server_calls "$1" | grep -q -E "$2" && return; sleep 0.25; done
  fail "$3: no '$2' in the server log"
}
# tela <key> <list path>: opens a screen from the keyboard and waits for its list from the server
tela() {
  local m
  m=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 700 30 click 1
  xdotool key "$1"
  [ -z "${2:-}" ] || wait_call "$m" "^GET $2[^ ]* 200$" "$1"
  sleep 1.5
}
shot() { import -window "$wid" "$OUT/$1.png"; echo "    $OUT/$1.png"; }
click() { read -r x y <<<"${at[$1]}"; xdotool mousemove --window "$wid" "$x" "$y" click 1; sleep 0.4; }
typed() { xdotool type --delay 40 "$1"; }
# refused <from-line> <shot>: nothing written since the mark; the refusal is photographed
refused() {
  sleep 1
  local w
  w=$(writes "$1")
  [ -z "$w" ] || fail "\"abc\" was sent: $w"
  shot "$2"
}

"$BIN_DIR/tidewell" >"$OUT/tidewell.log" 2>&1 &
host=$!
started+=("$host")
wid=""
for _ in $(seq 240); do
  wid=$(xdotool search --onlyvisible --name "^${TITLE}\$" 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.25
done
[ -n "$wid" ] || fail "no window"
sleep 3
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
mark=$(wc -l <"$OUT/server.log")
typed DEMO; xdotool key Tab; typed admin; xdotool key Tab; typed "$PASSWORD"; xdotool key Return
wait_call "$mark" '^POST /api/Auth/v1/login 200$' "login"
sleep 4

# The details first: the orders list is then the one the probe measured.
step "order details: \"Valor pago\" \"abc\" refused, \"1,5\" recorded as 1.50"
tela ctrl+5 /api/Pedidos/v1
# Enter opens the focused row once the list has painted it; a slow first paint gets another Enter.
mark=$(wc -l <"$OUT/server.log")
for _ in 1 2 3; do
  xdotool key Return
  for _ in $(seq 20); do
    server_calls "$mark" | grep -q "^GET /api/Pedidos/v1/obterTimelineResumida/$rol 200$" && break 2
    sleep 0.25
  done
done
wait_call "$mark" "^GET /api/Pedidos/v1/obterTimelineResumida/$rol 200$" "details of order $rol"
sleep 1.5
click pagamento_situacao
sleep 0.5
# The situation list opens on "Pendente": two down is "Incompleto". The field comes next in the
# tab order (it may sit under the dialog's footer, where a click would miss it).
xdotool key Down Down Return
sleep 0.5
xdotool key Tab
mark=$(wc -l <"$OUT/server.log")
xdotool key ctrl+a
typed abc
sleep 0.5
click pagamento_salvar
refused "$mark" valor-pago-recusado
click pagamento_situacao
xdotool key Escape Tab ctrl+a
typed "1,5"
sleep 0.3
shot valor-pago-aceito
click pagamento_salvar
wait_call "$mark" "^PATCH /api/Pedidos/v1/$rol/payment 200$" "payment saved"
pago=$(api GET "/api/Pagamentos/v1/pedido/$rol" "(d[0] if isinstance(d, list) else d)['valorPago']")
[ "$pago" = "1.5" ] || fail "the order shows $pago paid, not 1.5"

step "product price: \"abc\" refused, \"18,90\" saved"
tela ctrl+6 /api/Produtos/v1
click produto_editar
sleep 1
click produto_preco
mark=$(wc -l <"$OUT/server.log")
xdotool key ctrl+a
typed abc
xdotool key Return
refused "$mark" produto-preco-recusado
xdotool key ctrl+a
typed "18,90"
xdotool key Return
wait_call "$mark" '^PUT /api/Produtos/v1/[0-9]+ 200$' "product saved"
preco=$(api GET "/api/Produtos/v1/$c1" "(d[0] if isinstance(d, list) else d)['precoPadrao']")
[ "$preco" = "18.9" ] || fail "the product holds $preco, not 18.9"
sleep 1
shot produtos-lista

step "price table kg price: \"abc\" refused, \"12,50\" saved"
tela ctrl+7 /api/Tabelacoes/v1
click tabela_editar
sleep 1
click tabela_kg
mark=$(wc -l <"$OUT/server.log")
xdotool key ctrl+a
typed abc
sleep 0.5
click tabela_salvar
refused "$mark" tabela-kg-recusado
click tabela_kg
xdotool key ctrl+a
typed "12,50"
# The keys reach the page before the click does: what the field shows is what is saved.
sleep 0.5
click tabela_salvar
wait_call "$mark" '^PUT /api/Tabelacoes/v1/[0-9]+ 200$' "table saved"
kg=$(api GET "/api/Tabelacoes/v1?pageNum=1&itemsPerPage=50" "[t['precoTotalKg'] for t in d if t['desTabelacao'] == 'Tabela Balcão'][0]")
[ "$kg" = "12.5" ] || fail "the table holds $kg per kg, not 12.5"

step "balance top-up: \"abc\" refused, \"50,00\" added"
tela ctrl+3 /api/Clientes/v1
antes=$(api GET "/api/Clientes/v1?pageNum=1&itemsPerPage=50" "[c['creditos'] for c in d if c['nome'] == '$cliente'][0]")
mark=$(wc -l <"$OUT/server.log")
click cliente_busca
typed "${cliente%% *}"
wait_call "$mark" "^GET /api/Clientes/v1 200$" "customer search"
sleep 1.5
read -r tabs _ <<<"${at[cliente_saldo_tabs]}"
for _ in $(seq "$tabs"); do xdotool key Tab; done
xdotool key Return
sleep 1
shot saldo-aberto
mark=$(wc -l <"$OUT/server.log")
typed abc
xdotool key Return
refused "$mark" saldo-recusado
xdotool key ctrl+a
typed "50,00"
sleep 0.3
shot saldo-aceito
xdotool key Return
wait_call "$mark" '^POST /api/Clientes/v1/[0-9]+/adicionar-saldo 20[01]$' "balance added"
depois=$(api GET "/api/Clientes/v1?pageNum=1&itemsPerPage=50" "[c['creditos'] for c in d if c['nome'] == '$cliente'][0]")
python3 -c "import sys; sys.exit(0 if abs($depois - $antes - 50) < 1e-9 else 1)" || fail "balance went from $antes to $depois"

step "intake: line price \"abc\" refused, \"15,9\" saved as 15.90"
tela ctrl+4
typed "${cliente%% *}"
sleep 1.5
xdotool key Down Return
sleep 2
typed "$c1"
xdotool key Return
sleep 1.5
xdotool key F4
sleep 0.5
mark=$(wc -l <"$OUT/server.log")
typed abc
xdotool key Return ctrl+Return
refused "$mark" intake-preco-recusado
xdotool key ctrl+a
typed "15,9"
xdotool key Return
sleep 0.5
shot intake-preco-aceito
xdotool key ctrl+Return
wait_call "$mark" '^POST /api/Pedidos/v1 20[01]$' "order saved"
novo=$(api GET "/api/Pedidos/v1?pageNum=1&itemsPerPage=1&newOrderBy=rol%20desc" "d[0]['rol']")
preco=$(api GET "/api/Pedidos/v1/$novo" "(d[0] if isinstance(d, list) else d)['lstProdutos'][0]['preco']")
[ "$preco" = "15.9" ] || fail "the line was saved at $preco, not 15.9"
echo "    order $novo: line price $preco"
xdotool key Escape
sleep 1

kill -TERM "$host"
wait "$host" || true
echo "host money checks passed"
