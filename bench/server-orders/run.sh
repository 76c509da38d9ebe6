#!/usr/bin/env bash
# Orders with 100,000 orders in the database (SQLite), beside nginx serving the same JSON bodies
# as static files in the same run (nginx = the ceiling of HTTP on this machine):
#   list   GET /api/Pedidos/v1  page of 10, status filter, newest first   (wrk -t2 -c$BENCH_CONNS, 64)
#   by id  GET /api/Pedidos/v1/{rol}  with lines and the embedded customer (wrk -t2 -c$BENCH_CONNS, 64)
#   the same two again with the in-memory answers turned off (--cache-seconds 0): every request
#   goes to the database
#   create POST /api/Pedidos/v1  32 concurrent clients                     (wrk -t2 -c32)
#          SQLite runs with synchronous=FULL: every answered order is on the disk
#   writes the same creation again, beside the same run while another user's password is changed
#          in a loop (argon2id): hashing must not hold the writer (goal: 0.9x or better); beside
#          it the same loop changing the name only (no hash), three rounds, medians
# Prints requests/s, p99 and the ratios (server/nginx; creation against the 1,000/s goal).
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TIDEWELL_SERVER_BIN:-${BUILD_DIR:-build}/bin/tidewell-server}"
DURATION="${BENCH_DURATION:-8s}"
CONNS="${BENCH_CONNS:-64}"  # read benchmarks; creation always uses 32 clients
ORDERS="${BENCH_ORDERS:-100000}"
[ -x "$BIN" ] || { echo "server binary not found: $BIN (build first)"; exit 1; }
for t in wrk sqlite3 curl; do command -v $t >/dev/null || { echo "$t missing"; exit 1; }; done
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

T=$(mktemp -d)
SPID=""
cleanup() {
  [ -n "$SPID" ] && kill "$SPID" 2>/dev/null || true
  [ -f "$T/nginx.pid" ] && kill "$(cat "$T/nginx.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT

start_server() {  # [extra server flags...]
  : >"$T/server.log"
  "$BIN" "$@" --listen 127.0.0.1:0 --db "sqlite:$T/bench.db" --storage "$T/storage" --seed-demo \
    --admin-user admin --admin-password bench-senha-1 --threads 64 --db-pool 8 --quiet >"$T/server.log" 2>&1 &
  SPID=$!
  PORT=""
  for _ in $(seq 100); do
    PORT=$(grep -o 'ouvindo em http://127.0.0.1:[0-9]*' "$T/server.log" | grep -o '[0-9]*$' || true)
    [ -n "$PORT" ] && break
    sleep 0.1
  done
  [ -n "$PORT" ] || { echo "server did not start:"; cat "$T/server.log"; exit 1; }
  BASE="http://127.0.0.1:$PORT"
}
login() {  # sets SESSION
  curl -s -c "$T/cookies" -o /dev/null -H 'Content-Type: application/json' \
    -d '{"codigoEmpresa":"DEMO","username":"admin","password":"bench-senha-1"}' "$BASE/api/Auth/v1/login"
  SESSION=$(awk '$6=="tw_session"{print $7}' "$T/cookies")
}
stop_server() { kill "$SPID"; wait "$SPID" 2>/dev/null || true; SPID=""; }

# Schema and the demo catalogue, then the orders straight into the file (the server is stopped).
start_server
stop_server
# The server's triggers keep the order counts and the customer names' search index as rows go in.
EMP=$(sqlite3 "$T/bench.db" "SELECT id FROM empresas WHERE codigo = 'DEMO'")
sqlite3 "$T/bench.db" >/dev/null <<SQL
PRAGMA journal_mode=WAL;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $ORDERS)
INSERT INTO pedidos (empresa_id, rol, cod_cliente, nome_cliente, valor_total_cents, dta_emissao, dta_prazo, prazo_ordem,
  dta_conclusao, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, observacao, is_active, created_at,
  created_by, updated_at, updated_by)
SELECT $EMP, i, 1 + i % 3, (SELECT nome FROM clientes WHERE cod_cliente = 1 + i % 3), 2500 + (i % 50) * 100,
  strftime('%Y-%m-%dT%H:%M:%SZ', 1700000000 + i * 300, 'unixepoch'),
  strftime('%Y-%m-%dT03:00:00Z', 1700000000 + i * 300 + 172800, 'unixepoch'),
  strftime('%Y-%m-%dT03:00:00Z', 1700000000 + i * 300 + 172800, 'unixepoch'),
  CASE WHEN i % 3 = 0 THEN NULL ELSE strftime('%Y-%m-%dT%H:%M:%SZ', 1700000000 + i * 300 + 90000, 'unixepoch') END,
  CASE i % 3 WHEN 0 THEN 'E' WHEN 1 THEN 'S' ELSE 'C' END, CASE WHEN i % 2 = 0 THEN 'P' ELSE 'C' END, 'R', '', 'Y',
  strftime('%Y-%m-%dT%H:%M:%SZ', 1700000000 + i * 300, 'unixepoch'), 'bench',
  strftime('%Y-%m-%dT%H:%M:%SZ', 1700000000 + i * 300, 'unixepoch'), 'bench'
FROM n;
INSERT INTO pedido_itens (empresa_id, rol, item, cod_produto, des_produto, cor, flg_tipo_servico, preco_cents, quantidade, flg_etapa)
SELECT $EMP, rol, 1, 1, 'Camisa Social', 'BRANCO', 'LS', 1500, 1, 'R' FROM pedidos WHERE empresa_id = $EMP;
INSERT INTO pedido_itens (empresa_id, rol, item, cod_produto, des_produto, cor, flg_tipo_servico, preco_cents, quantidade, flg_etapa)
SELECT $EMP, rol, 2, 2, 'Calça', 'PRETO', 'SE', valor_total_cents - 1500, 1, 'L' FROM pedidos WHERE empresa_id = $EMP;
INSERT INTO contadores (empresa_id, nome, valor) VALUES ($EMP, 'rol', $ORDERS)
  ON CONFLICT (empresa_id, nome) DO UPDATE SET valor = excluded.valor;
COMMIT;
ANALYZE;
SQL
start_server

login
[ -n "$SESSION" ] || { echo "login failed"; exit 1; }
LIST="/api/Pedidos/v1?pageNum=1&itemsPerPage=10&flgSituacaoPedido=E&newOrderBy=dtaEmissao%20desc"
BYID="/api/Pedidos/v1/$((ORDERS / 2))"

mkdir -p "$T/www" "$T/logs"
curl -s -b "$T/cookies" "$BASE$LIST" >"$T/www/list.json"
curl -s -b "$T/cookies" "$BASE$BYID" >"$T/www/byid.json"
grep -q '"success":true' "$T/www/list.json" || { echo "list failed: $(head -c 300 "$T/www/list.json")"; exit 1; }
NPORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$T/nginx.conf" <<CONF
$( [ "$(id -u)" = 0 ] && echo 'user root;' )
worker_processes 2;
pid $T/nginx.pid;
error_log $T/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $T/logs; proxy_temp_path $T/logs; fastcgi_temp_path $T/logs;
  uwsgi_temp_path $T/logs; scgi_temp_path $T/logs;
  server { listen 127.0.0.1:$NPORT; root $T/www; default_type application/json; keepalive_requests 100000; }
}
CONF
"$NGINX" -p "$T" -c "$T/nginx.conf"
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$NPORT/list.json" && break; sleep 0.1; done

cat >"$T/create.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"codCliente":1,"flgSituacaoPedido":"E","flgSituacaoPagamento":"P","flgFormaEntrega":"R","isActive":"Y",' ..
  '"valorTotal":55.25,"dtaPrazo":"2025-03-12T03:00:00.000Z","produtos":[' ..
  '{"rol":0,"item":1,"codProduto":1,"cor":"BRANCO","flgTipoServico":"LS","preco":15,"quantidade":1,"tipoPrecificacao":"T"},' ..
  '{"rol":0,"item":2,"codProduto":2,"cor":"PRETO","flgTipoServico":"SE","preco":18,"quantidade":1,"tipoPrecificacao":"T"}],' ..
  '"pesagens":[{"peso":2.5,"precoKg":8.9,"preco":22.25,"flgTipoServico":"LS"}]}'
LUA

# measure URL CONNS [cookie] [script] -> "rps p99ms"
measure() {
  local args=(-t2 -c"$2" -d"$DURATION" --latency)
  [ -n "${3:-}" ] && args+=(-H "Cookie: tw_session=$3")
  [ -n "${4:-}" ] && args+=(-s "$4")
  local out; out=$(wrk "${args[@]}" "$1")
  local errs; errs=$(awk '/Non-2xx|Socket errors/{print}' <<<"$out")
  [ -n "$errs" ] && echo "  note ($1): $errs" >&2
  awk '/Requests\/sec:/{r=$2} $1=="99%"{v=$2; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; p=v} END{print r, p}' <<<"$out"
}

echo "tidewell-server orders benchmark: $ORDERS orders (SQLite), wrk -d$DURATION, same machine, same run"
printf '%-8s %14s %12s %14s %12s %10s\n' endpoint server_req/s server_p99 nginx_req/s nginx_p99 rps_ratio
reads() {  # <suffix>
  for pair in "list:$LIST:list.json" "by_id:$BYID:byid.json"; do
    IFS=: read -r name path file <<<"$pair"
    read -r s_rps s_p99 <<<"$(measure "$BASE$path" "$CONNS" "$SESSION")"
    read -r n_rps n_p99 <<<"$(measure "http://127.0.0.1:$NPORT/$file" "$CONNS")"
    ratio=$(awk -v a="$s_rps" -v b="$n_rps" 'BEGIN{printf "%.3f", (b>0)?a/b:0}')
    printf '%-8s %14s %10sms %14s %10sms %10s\n' "$name$1" "$s_rps" "$s_p99" "$n_rps" "$n_p99" "$ratio"
  done
}
reads ""
BEFORE=$(sqlite3 "$T/bench.db" "SELECT COUNT(*) FROM pedidos")
read -r c_rps c_p99 <<<"$(measure "$BASE/api/Pedidos/v1" 32 "$SESSION" "$T/create.lua")"
AFTER=$(sqlite3 "$T/bench.db" "SELECT COUNT(*) FROM pedidos")
DUP=$(sqlite3 "$T/bench.db" "SELECT COUNT(*) - COUNT(DISTINCT rol) FROM pedidos")
printf 'create   %14s %10sms  (32 clients, synchronous=%s; %d orders stored; duplicate ROLs: %s; ratio to 1,000/s goal: %s)\n' \
  "$c_rps" "$c_p99" "$(sqlite3 "$T/bench.db" 'PRAGMA synchronous' | sed 's/^2$/FULL/;s/^1$/NORMAL/')" \
  "$((AFTER - BEFORE))" "$DUP" "$(awk -v a="$c_rps" 'BEGIN{printf "%.2f", a/1000}')"

# Writes while a password is changed over and over: the hash is made before the write
# transaction, so the writer never waits on it. Three rounds, each: writes alone, writes beside
# the password loop, and writes beside the same loop changing only the user's name (no hash: the
# control, what the loop's own requests and writes cost). The medians of the rounds' ratios are
# the figures: runs drift by 10 % here, so one pair is not enough to tell 0.85 from 0.95.
UID_SENHAS=$(curl -s -b "$T/cookies" -H 'Content-Type: application/json' \
  -d '{"nome":"Senhas","email":"senhas@bench.com","username":"senhas","desSenha":"senha-bench-0"}' \
  "$BASE/api/Usuarios/v1" | grep -o '"idUsuario":[0-9]*' | grep -o '[0-9]*$')
[ -n "$UID_SENHAS" ] || { echo "could not create the password user"; exit 1; }
loop_start() {  # printf pattern of the PUT body, %d = iteration
  ( n=0; while :; do n=$((n + 1))
      curl -s -o /dev/null -b "$T/cookies" -X PUT -H 'Content-Type: application/json' \
        -d "$(printf "$1" "$n")" "$BASE/api/Usuarios/v1/$UID_SENHAS"
      echo "$n" >"$T/loop.count"; done ) &
  LOOP=$!
  sleep 1
}
loop_stop() { kill "$LOOP" 2>/dev/null; wait "$LOOP" 2>/dev/null || true; cat "$T/loop.count" 2>/dev/null || echo 0; }
median() { sort -g | awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
: >"$T/pw.ratios"; : >"$T/ctl.ratios"
for round in 1 2 3; do
  read -r w0_rps w0_p99 <<<"$(measure "$BASE/api/Pedidos/v1" 32 "$SESSION" "$T/create.lua")"
  loop_start '{"senhaHash":"senha-bench-%d"}'
  read -r w1_rps w1_p99 <<<"$(measure "$BASE/api/Pedidos/v1" 32 "$SESSION" "$T/create.lua")"
  n_pw=$(loop_stop)
  loop_start '{"nome":"Senhas %d"}'
  read -r w2_rps w2_p99 <<<"$(measure "$BASE/api/Pedidos/v1" 32 "$SESSION" "$T/create.lua")"
  n_ctl=$(loop_stop)
  r_pw=$(awk -v a="$w1_rps" -v b="$w0_rps" 'BEGIN{printf "%.2f", (b>0)?a/b:0}')
  r_ctl=$(awk -v a="$w2_rps" -v b="$w0_rps" 'BEGIN{printf "%.2f", (b>0)?a/b:0}')
  echo "$r_pw" >>"$T/pw.ratios"; echo "$r_ctl" >>"$T/ctl.ratios"
  printf 'writes   round %d: alone %s/s (p99 %sms); beside password changes %s/s (%s changes, %s); beside name changes %s/s (%s changes, %s)\n' \
    "$round" "$w0_rps" "$w0_p99" "$w1_rps" "$n_pw" "$r_pw" "$w2_rps" "$n_ctl" "$r_ctl"
done
printf 'writes_pw  median ratio %s beside password changes (goal 0.90); control: %s beside name changes (no hash)\n' \
  "$(median <"$T/pw.ratios")" "$(median <"$T/ctl.ratios")"
# The reads again with nothing kept in memory: the cost of a database round per request.
stop_server
start_server --cache-seconds 0
login
reads "_db"
echo "(rps_ratio = server req/s / nginx req/s serving the same body; _db = --cache-seconds 0)"
