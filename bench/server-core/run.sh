#!/usr/bin/env bash
# tidewell-server throughput beside nginx serving the same JSON bodies as static files, in the
# same run on this machine (nginx = the ceiling of HTTP here). wrk: 2 threads, 64 connections.
# Prints requests/s, p99 latency and the ratio server/nginx for:
#   GET /api/Usuarios/v1/me          (session check + permission load + one read)
#   GET /api/Usuarios/v1?...         (a paged, ordered list of 25 users, page of 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TIDEWELL_SERVER_BIN:-${BUILD_DIR:-build}/bin/tidewell-server}"
DURATION="${BENCH_DURATION:-8s}"
[ -x "$BIN" ] || { echo "server binary not found: $BIN (build first)"; exit 1; }
command -v wrk >/dev/null || { echo "wrk missing (apt-get install wrk)"; exit 1; }
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

T=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -f "$T/nginx.pid" ] && kill "$(cat "$T/nginx.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT

"$BIN" --listen 127.0.0.1:0 --db "sqlite:$T/bench.db" --storage "$T/storage" --seed-demo \
  --admin-user admin --admin-password bench-senha-1 --threads 64 --db-pool 8 --quiet >"$T/server.log" 2>&1 &
pids+=($!)
PORT=""
for _ in $(seq 100); do
  PORT=$(grep -o 'ouvindo em http://127.0.0.1:[0-9]*' "$T/server.log" | grep -o '[0-9]*$' || true)
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "server did not start:"; cat "$T/server.log"; exit 1; }
BASE="http://127.0.0.1:$PORT"

curl -s -c "$T/cookies" -o /dev/null -H 'Content-Type: application/json' \
  -d '{"codigoEmpresa":"DEMO","username":"admin","password":"bench-senha-1"}' "$BASE/api/Auth/v1/login"
SESSION=$(awk '$6=="tw_session"{print $7}' "$T/cookies")
[ -n "$SESSION" ] || { echo "login failed"; exit 1; }
for i in $(seq -w 1 24); do
  curl -s -o /dev/null -b "$T/cookies" -H 'Content-Type: application/json' \
    -d "{\"nome\":\"Usuario $i\",\"email\":\"u$i@bench.com\",\"username\":\"u$i\",\"desSenha\":\"senha-$i-x\"}" \
    "$BASE/api/Usuarios/v1"
done
ME="/api/Usuarios/v1/me"
LIST="/api/Usuarios/v1?pageNum=2&itemsPerPage=10&newOrderBy=nome%20asc"

# nginx serves the exact bodies the server answers.
mkdir -p "$T/www" "$T/logs"
curl -s -b "$T/cookies" "$BASE$ME" >"$T/www/me.json"
curl -s -b "$T/cookies" "$BASE$LIST" >"$T/www/list.json"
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
  server {
    listen 127.0.0.1:$NPORT;
    root $T/www;
    default_type application/json;
    keepalive_requests 100000;
  }
}
CONF
"$NGINX" -p "$T" -c "$T/nginx.conf"
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$NPORT/me.json" && break; sleep 0.1; done

# run NAME URL [cookie] -> "rps p99ms"
measure() {
  local out
  if [ -n "${2:-}" ]; then
    out=$(wrk -t2 -c64 -d"$DURATION" --latency -H "Cookie: tw_session=$2" "$1")
  else
    out=$(wrk -t2 -c64 -d"$DURATION" --latency "$1")
  fi
  local rps p99
  rps=$(awk '/Requests\/sec:/{print $2}' <<<"$out")
  p99=$(awk '$1=="99%"{v=$2; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; print v}' <<<"$out")
  local errs
  errs=$(awk '/Non-2xx|Socket errors/{print}' <<<"$out")
  [ -n "$errs" ] && echo "  note ($1): $errs" >&2
  echo "$rps $p99"
}

echo "tidewell-server core benchmark: wrk -t2 -c64 -d$DURATION, same machine, same run"
printf '%-22s %14s %12s %14s %12s %10s %10s\n' endpoint server_req/s server_p99 nginx_req/s nginx_p99 rps_ratio p99_ratio
for pair in "me:$ME:me.json" "list:$LIST:list.json"; do
  IFS=: read -r name path file <<<"$pair"
  read -r s_rps s_p99 <<<"$(measure "$BASE$path" "$SESSION")"
  read -r n_rps n_p99 <<<"$(measure "http://127.0.0.1:$NPORT/$file")"
  ratio=$(awk -v a="$s_rps" -v b="$n_rps" 'BEGIN{printf "%.3f", (b>0)?a/b:0}')
  pr=$(awk -v a="$s_p99" -v b="$n_p99" 'BEGIN{printf "%.1fx", (b>0)?a/b:0}')
  printf '%-22s %14s %10sms %14s %10sms %10s %10s\n' "$name" "$s_rps" "$s_p99" "$n_rps" "$n_p99" "$ratio" "$pr"
done
echo "(rps_ratio = server req/s / nginx req/s; p99_ratio = server p99 / nginx p99)"
