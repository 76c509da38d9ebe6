#!/usr/bin/env bash
# The orders read path on a shop's real shape of data, beside nginx serving the same bodies in the
# same run (nginx = the ceiling of HTTP on this machine).
#   data    BENCH_ORDERS orders (1000, 100000, 1000000 default): 5,000 customers, a few of them
#           frequent (Zipf-like), 92 % delivered, issue dates over two years, 1 to 8 varied lines,
#           an approved payment on every paid order; SQLite and PostgreSQL (gen.py seed). The
#           seeded database is cached per size and schema under bench/out/orders-realistic/.
#   mixes   BENCH_URLS paths (20,000) the screens send, in rotation (wrk -t2 -c64, rotate.lua):
#           light = order by id, lists by status and sort, pages 1-5;
#           full  = light + search per keystroke (customer names, ROLs), a customer's orders,
#                   payment filters (orders and transactions), pages up to 300.
#   writers BENCH_WRITERS (8) at BENCH_WRITE_RATE (40) writes/s in total beside the readers:
#           create an order, advance a stage, deliver it (gen.py writers); achieved rate shown.
#   store   every row with the answer store on (server default) and off (--cache-seconds 0); each
#           round of a row starts on a server just started, so none is served from answers kept
#           by the fetch for nginx or by the round before it.
#   rounds  BENCH_ROUNDS (3) per row, nginx and the server in turn; the medians are printed, with
#           each round's ratio after them.
# Prints req/s, p50 and p99 of each row and its ratio to nginx serving the same mix just before
# it, then one-client timings of single list requests (search, customer, middle and last page)
# with the answer store off. Engines: BENCH_ENGINES="sqlite postgresql".
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
HERE=$ROOT/bench/orders-realistic
GEN="python3 $HERE/gen.py"
BIN="${TIDEWELL_SERVER_BIN:-${BUILD_DIR:-build}/bin/tidewell-server}"
[[ "$BIN" = /* ]] || BIN="$ROOT/$BIN"
ORDERS="${BENCH_ORDERS:-1000000}"
DURATION="${BENCH_DURATION:-8s}"
CONNS="${BENCH_CONNS:-64}"
NURLS="${BENCH_URLS:-20000}"
WRITERS="${BENCH_WRITERS:-8}"
WRATE="${BENCH_WRITE_RATE:-40}"
ROUNDS="${BENCH_ROUNDS:-3}"
ENGINES="${BENCH_ENGINES:-sqlite postgresql}"
SEED_TIMEOUT="${BENCH_SEED_TIMEOUT:-3600}"   # seconds; 1M orders take minutes
PG_BIN="${TIDEWELL_PG_BINDIR:-/usr/lib/postgresql/15/bin}"
CACHE="$ROOT/bench/out/orders-realistic"
[ -x "$BIN" ] || { echo "server binary not found: $BIN (build first)"; exit 1; }
for t in wrk curl python3 sqlite3 timeout; do command -v $t >/dev/null || { echo "$t missing"; exit 1; }; done
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
DSECS=${DURATION%s}
mkdir -p "$CACHE"

T=$(mktemp -d)
chmod 711 "$T"  # the PostgreSQL user reaches its socket directory inside
SPID=""
WPID=""
PGDATA_RUN=""
cleanup() {
  pkill -TERM -P $$ 2>/dev/null || true  # a step still running (seed, wrk, writers: each under timeout)
  [ -n "$WPID" ] && kill "$WPID" 2>/dev/null || true
  [ -n "$SPID" ] && kill "$SPID" 2>/dev/null || true
  [ -f "$T/nginx.pid" ] && kill "$(cat "$T/nginx.pid")" 2>/dev/null || true
  [ -n "$PGDATA_RUN" ] && as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_RUN" -m fast -w -t 60 stop >/dev/null 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT
die() { echo "FAILED: $*" >&2; exit 1; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

# ---------------------------------------------------------------- server
start_server() {  # DBURL [extra flags...]
  local db=$1; shift
  : >"$T/server.log"
  "$BIN" "$@" --listen 127.0.0.1:0 --db "$db" --storage "$T/storage" --seed-demo \
    --admin-user admin --admin-password bench-senha-1 --threads 64 --db-pool 8 --quiet >"$T/server.log" 2>&1 &
  SPID=$!
  PORT=""
  # Migrations the database lacks run here (an index built over every order may take a while).
  for _ in $(seq 6000); do
    PORT=$(grep -o 'ouvindo em http://127.0.0.1:[0-9]*' "$T/server.log" | grep -o '[0-9]*$' || true)
    [ -n "$PORT" ] && break
    kill -0 "$SPID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$PORT" ] || { cat "$T/server.log"; die "server did not start"; }
  BASE="http://127.0.0.1:$PORT"
}
stop_server() { kill "$SPID"; wait "$SPID" 2>/dev/null || true; SPID=""; }
login() {
  rm -f "$T/cookies"
  curl -s --max-time 30 -c "$T/cookies" -o /dev/null -H 'Content-Type: application/json' \
    -d '{"codigoEmpresa":"DEMO","username":"admin","password":"bench-senha-1"}' "$BASE/api/Auth/v1/login"
  SESSION=$(awk '$6=="tw_session"{print $7}' "$T/cookies")
  [ -n "$SESSION" ] || die "login failed"
}
api() { curl -s --max-time 60 -H "Cookie: tw_session=$SESSION" "$BASE$1"; }

# ---------------------------------------------------------------- seeded databases (cached)
# The server creates the schema and the DEMO catalogue on an empty database; the key of the cache
# is the size, the generator and the list of migrations that schema went through.
seed_key() {  # MIGRATIONS
  { sed '/^# -* URL mixes/q' "$HERE/gen.py"; echo "$1 $ORDERS"; } | sha1sum | cut -c1-12  # the seeding part
}
prepare_sqlite() {  # sets DBURL to a fresh copy of the seeded file
  start_server "sqlite:$T/schema.db"; stop_server
  local key; key=$(seed_key "$(sqlite3 "$T/schema.db" 'SELECT group_concat(version) FROM schema_migrations')")
  local cached="$CACHE/sqlite-$ORDERS-$key.db"
  if [ ! -f "$cached" ]; then
    local t0=$SECONDS
    timeout "$SEED_TIMEOUT" $GEN seed --orders "$ORDERS" --sqlite "$T/schema.db" || die "SQLite seed failed"
    rm -f "$CACHE"/sqlite-"$ORDERS"-*.db
    cp "$T/schema.db" "$cached.tmp" && mv "$cached.tmp" "$cached"
    echo "seeded $ORDERS orders into SQLite in $((SECONDS - t0)) s (cached: ${cached#$ROOT/})"
  else
    echo "SQLite seed of $ORDERS orders taken from the cache (${cached#$ROOT/})"
  fi
  rm -f "$T"/schema.db*
  cp "$cached" "$T/bench.db"
  # The copy on disk before the server starts: its first checkpoint would otherwise flush the
  # whole copied file and stall the first writes measured.
  sync "$T/bench.db"
  DBURL="sqlite:$T/bench.db"
}
prepare_pg() {  # starts the cached cluster; sets DBURL to a fresh copy of the seeded database
  local pgdir="$CACHE/pg"
  mkdir -p "$pgdir" "$T/pgsock"
  if [ "$(id -u)" = 0 ]; then chown postgres:postgres "$pgdir" "$T/pgsock"; fi
  chmod 700 "$pgdir"
  if [ ! -f "$pgdir/data/PG_VERSION" ]; then
    as_pg "$PG_BIN/initdb" -D "$pgdir/data" -A trust -U postgres -E UTF8 --locale=C >/dev/null || die "initdb failed"
  fi
  PGPORT=$(free_port)
  PGDATA_RUN="$pgdir/data"
  pg_start "$pgdir" || { cat "$pgdir/pg.log" 2>/dev/null | tail -20; die "PostgreSQL did not start"; }
  PGC="host=$T/pgsock port=$PGPORT user=postgres"
  local q="env PGOPTIONS=-cclient_min_messages=warning psql -X -q -v ON_ERROR_STOP=1 -At"
  $q "$PGC dbname=postgres" -c "DROP DATABASE IF EXISTS tw_schema" -c "DROP DATABASE IF EXISTS tw_run" \
    -c "CREATE DATABASE tw_schema TEMPLATE template0 ENCODING 'UTF8'" >/dev/null
  start_server "$PGC dbname=tw_schema"; stop_server
  local key; key=$(seed_key "$($q "$PGC dbname=tw_schema" -c "SELECT string_agg(version::text, ',' ORDER BY version) FROM schema_migrations")")
  local name="seed_${ORDERS}_$key"
  if [ -z "$($q "$PGC dbname=postgres" -c "SELECT 1 FROM pg_database WHERE datname = '$name'")" ]; then
    local t0=$SECONDS
    timeout "$SEED_TIMEOUT" $GEN seed --orders "$ORDERS" --pg "$PGC dbname=tw_schema" || die "PostgreSQL seed failed"
    for old in $($q "$PGC dbname=postgres" -c "SELECT datname FROM pg_database WHERE datname LIKE 'seed\_${ORDERS}\_%'"); do
      $q "$PGC dbname=postgres" -c "DROP DATABASE \"$old\"" >/dev/null
    done
    $q "$PGC dbname=postgres" -c "ALTER DATABASE tw_schema RENAME TO $name" >/dev/null
    echo "seeded $ORDERS orders into PostgreSQL in $((SECONDS - t0)) s (cached: database $name in ${pgdir#$ROOT/})"
  else
    $q "$PGC dbname=postgres" -c "DROP DATABASE tw_schema" >/dev/null
    echo "PostgreSQL seed of $ORDERS orders taken from the cache (database $name)"
  fi
  $q "$PGC dbname=postgres" -c "CREATE DATABASE tw_run TEMPLATE $name STRATEGY FILE_COPY" >/dev/null
  DBURL="$PGC dbname=tw_run"
}
pg_start() {  # pg_ctl -t bounds the wait
  as_pg "$PG_BIN/pg_ctl" -D "$1/data" -l "$1/pg.log" -w -t 100 \
    -o "-k $T/pgsock -c listen_addresses='' -p $PGPORT -c max_connections=200 -c shared_buffers=256MB" start >/dev/null
}

sql() {  # QUERY on the database of the current run (the server may be running: reads only)
  case $DBURL in
    sqlite:*) sqlite3 "${DBURL#sqlite:}" "$1" ;;
    *) psql -X -At "$DBURL" -c "$1" ;;
  esac
}

# ---------------------------------------------------------------- checks and measures
# The seeded rows must read back through the API, or every figure after this is meaningless.
smoke() {  # ENGINE
  local out
  out=$(api "/api/Pedidos/v1?pageNum=1&itemsPerPage=10")
  python3 - "$ORDERS" "$out" <<'PY' || die "$1: the orders list does not read the seed back"
import json, sys
n, b = int(sys.argv[1]), json.loads(sys.argv[2])
assert b["success"] and len(b["data"]) == 10, b
assert b["pagination"]["totalRecords"] >= n, b["pagination"]
assert all(p["rol"] > 0 and p["nomeCliente"] and p["flgSituacaoPedido"] in "ESC" for p in b["data"]), b["data"][0]
PY
  out=$(api "/api/Pedidos/v1/$((ORDERS / 2))")
  python3 - "$out" <<'PY' || die "$1: an order by id does not read back"
import json, sys
b = json.loads(sys.argv[1]); p = b["data"][0]
assert b["success"] and 1 <= len(p["lstProdutos"]) <= 8, b
assert abs(sum(i["preco"] * i["quantidade"] for i in p["lstProdutos"]) - p["valorTotal"]) < 0.01, p
assert p["cliente"]["nome"] == p["nomeCliente"], p["cliente"]
PY
  local nome; nome=$(api "/api/Pedidos/v1/1" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"][0]["nomeCliente"].split()[1])')
  out=$(api "/api/Pedidos/v1?pageNum=1&itemsPerPage=10&defFilter=$(python3 -c 'import sys,urllib.parse; print(urllib.parse.quote_plus(sys.argv[1]))' "$nome")")
  python3 - "$nome" "$out" <<'PY' || die "$1: search by a customer's name finds nothing"
import json, sys
nome, b = sys.argv[1].lower(), json.loads(sys.argv[2])
assert b["success"] and b["data"] and all(nome in p["nomeCliente"].lower() for p in b["data"]), b
PY
  out=$(api "/api/Pagamentos/v1?pageNum=1&itemsPerPage=10&status=APROVADO")
  python3 - "$ORDERS" "$out" <<'PY' || die "$1: the payments of the paid orders do not read back"
import json, sys
n, b = int(sys.argv[1]), json.loads(sys.argv[2])
assert b["success"] and b["pagination"]["totalRecords"] >= n * 0.8, b.get("pagination")
PY
  echo "$1: seed reads back (list, by id, search, payments)"
}

# measure LIST BASEURL [cookie] -> "rps p50ms p99ms non2xx requests"
measure() {
  # A slow answer counts in the latency (wrk's default 2 s time-out would drop it from p99).
  local args=(-t2 -c"$CONNS" -d"$DURATION" --timeout 30s --latency -s "$HERE/rotate.lua")
  [ -n "${3:-}" ] && args+=(-H "Cookie: tw_session=$3")
  local out; out=$(timeout $((DSECS + 90)) wrk "${args[@]}" "$2" -- "$1") || die "wrk failed or timed out on $2"
  awk 'function ms(v) { if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 } if (v ~ /ms$/) { sub(/ms$/, "", v); return v }
                        if (v ~ /s$/) { sub(/s$/, "", v); return v * 1000 } if (v ~ /m$/) { sub(/m$/, "", v); return v * 60000 } return v }
       /Requests\/sec:/ { r = $2 } $1 == "50%" { p50 = ms($2) } $1 == "99%" { p99 = ms($2) }
       /Non-2xx/ { bad += $NF } /requests in/ { n = $1 } /Socket errors/ { bad += $NF }
       END { printf "%s %.2f %.2f %d %d\n", r, p50, p99, bad, n }' <<<"$out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() {  # NAME MIX WITH_WRITERS(0/1) [server flags...]
  local name=$1 mix=$2 w=$3 wnote="" k rounds=() ratios=""
  shift 3
  for k in $(seq "$ROUNDS"); do
    stop_server; start_server "$DBURL" "$@"; login  # nothing kept
    read -r n_rps n_p50 n_p99 _ _ <<<"$(measure "$T/$mix.urls.nginx" "http://127.0.0.1:$NPORT")"
    if [ "$w" = 1 ]; then
      timeout $((DSECS + 60)) $GEN writers --base "$BASE" --cookie="$SESSION" --rate "$WRATE" --writers "$WRITERS" \
        --seconds "$DSECS" --customers "$CUSTOMERS" >"$T/writers.out" 2>&1 &
      WPID=$!
    fi
    read -r s_rps s_p50 s_p99 s_bad s_n <<<"$(measure "$T/$mix.urls" "$BASE" "$SESSION")"
    w_rate=- w_err=0 w_p99=-
    if [ "$w" = 1 ]; then
      wait "$WPID" || true; WPID=""
      read -r w_rate w_err w_p99 <<<"$(tail -1 "$T/writers.out")"
      [[ "${w_rate:-}" =~ ^[0-9.]+$ ]] || { cat "$T/writers.out"; die "the writers failed"; }
    fi
    [ "${s_bad:-0}" -gt 0 ] && wnote="$wnote FAILED/TIMED OUT: $s_bad of $s_n in round $k"
    local ratio; ratio=$(awk -v a="$s_rps" -v b="$n_rps" 'BEGIN{printf "%.3f", (b>0)?a/b:0}')
    rounds+=("$s_rps $s_p50 $s_p99 $n_rps $n_p99 $ratio ${w_rate:-0} ${w_err:-0} ${w_p99:-0}")
    ratios="$ratios $ratio"
  done
  col() { printf '%s\n' "${rounds[@]}" | awk -v c="$1" '{ print $c }' | median | awk -v f="$2" '{ printf f, $1 }'; }
  if [ "$w" = 1 ]; then
    wnote=" writes $(col 7 %.1f)/s (goal $WRATE) errors $(printf '%s\n' "${rounds[@]}" | awk '{ e += $8 } END { print e }') p99 $(col 9 %.1f)ms$wnote"
  fi
  printf '%-40s %10s %8sms %8sms %10s %8sms %7s  rounds:%s%s\n' "$name" "$(col 1 %.0f)" "$(col 2 %.2f)" "$(col 3 %.2f)" \
    "$(col 4 %.0f)" "$(col 5 %.2f)" "$(col 6 %.3f)" "$ratios" "$wnote"
}

header() {
  printf '%-40s %10s %10s %10s %10s %10s %7s\n' run server_r/s p50 p99 nginx_r/s nginx_p99 ratio
}

# One client, answer store off: the median of 15 requests of one path.
single() {  # LABEL PATH
  local args=() t
  for _ in $(seq 15); do args+=(-o /dev/null "$BASE$2"); done  # one connection, kept alive
  t=$(curl -s --max-time 300 -w '%{time_total}\n' -H "Cookie: tw_session=$SESSION" "${args[@]}" | sort -n | sed -n 8p)
  printf '  %-16s %8.1f ms  %s\n' "$1" "$(awk -v t="$t" 'BEGIN{print t*1000}')" "$2"
}

start_nginx() {
  mkdir -p "$T/logs"
  NPORT=$(free_port)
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
  timeout 30 "$NGINX" -p "$T" -c "$T/nginx.conf" || die "nginx did not start"
  local first; first=$(head -1 "$T/light.urls.nginx")
  for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$NPORT$first" && return; sleep 0.1; done
  die "nginx does not answer"
}

# ---------------------------------------------------------------- the run
echo "orders benchmark on realistic data: $ORDERS orders, $NURLS paths per mix, wrk -t2 -c$CONNS -d$DURATION," \
  "$WRITERS writers at $WRATE writes/s; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for engine in $ENGINES; do
  case $engine in
    sqlite) prepare_sqlite; label=SQLite ;;
    postgresql) prepare_pg; label=PostgreSQL ;;
    *) die "unknown engine $engine" ;;
  esac
  for store in on off; do
    if [ $store = on ]; then start_server "$DBURL"; else start_server "$DBURL" --cache-seconds 0; fi
    login
    if [ $store = on ]; then
      smoke "$label"
      CUSTOMERS=$(sql "SELECT MIN(cod_cliente) || '-' || MAX(cod_cliente) FROM clientes WHERE is_active = 'Y'")
      if [ ! -f "$T/light.urls" ]; then
        # The mixes and the bodies nginx serves come from the first engine; the data is the same.
        if [ $engine = sqlite ]; then src=(--sqlite "$T/bench.db"); else src=(--pg "$DBURL"); fi
        for mix in light full; do
          timeout 300 $GEN urls --mix $mix --count "$NURLS" "${src[@]}" >"$T/$mix.urls" || die "$mix URL list failed"
        done
        t0=$SECONDS
        d=$(timeout 1800 $GEN fetch --base "$BASE" --cookie="$SESSION" --www "$T/www" "$T/light.urls" "$T/full.urls") \
          || die "$label: some paths of the mix do not answer 200 (see above)"
        echo "$d distinct paths fetched once for nginx in $((SECONDS - t0)) s (every one answered 200)"
        start_nginx
      fi
      echo
      header
    fi
    flags=(); [ $store = off ] && flags=(--cache-seconds 0)
    row "$label light, reads only, store $store" light 0 "${flags[@]}"
    row "$label light + writers, store $store" light 1 "${flags[@]}"
    row "$label full, reads only, store $store" full 0 "${flags[@]}"
    if [ $store = off ]; then
      echo "$label, one client, answer store off (median of 15):"
      busiest=$(sql "SELECT cod_cliente FROM pedidos GROUP BY cod_cliente ORDER BY COUNT(*) DESC LIMIT 1")
      single search "/api/Pedidos/v1?pageNum=1&itemsPerPage=10&defFilter=silva"
      single search_1ch "/api/Pedidos/v1?pageNum=1&itemsPerPage=10&defFilter=m"
      single customer "/api/Pedidos/v1?pageNum=1&itemsPerPage=20&codCliente=${busiest:-4}"
      single middle_page "/api/Pedidos/v1?pageNum=$((ORDERS / 20 > 0 ? ORDERS / 20 : 1))&itemsPerPage=10"
      single last_page "/api/Pedidos/v1?pageNum=$((ORDERS / 10 > 0 ? ORDERS / 10 : 1))&itemsPerPage=10&newOrderBy=dtaEmissao+desc"
      single page_300 "/api/Pedidos/v1?pageNum=300&itemsPerPage=10&flgSituacaoPedido=S"
    fi
    stop_server
  done
  if [ "$engine" = postgresql ]; then
    as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_RUN" -m fast -w -t 60 stop >/dev/null || true
    PGDATA_RUN=""
  fi
done
echo "(medians of $ROUNDS rounds; ratio = server req/s / nginx req/s serving the same bodies for the same mix, measured just before;" \
  "store off = --cache-seconds 0; load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
