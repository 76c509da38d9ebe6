#!/usr/bin/env bash
# tidewell-server under attack, beside itself undisturbed in the same run:
#   - a logged-in client's list latency (wrk, 1 connection) alone, then while 10 and 64 clients
#     send wrong logins as fast as they can, from one address and from addresses that never
#     repeat (X-Forwarded-For behind --trust-proxy); goal: p99 within 2x of alone; beside them
#     the same numbers of clients on GET /api/health, the control for plain CPU sharing;
#   - server RSS with 1,000 idle connections beside none;
#   - an outsider's sockets (outsider.py): new clients served while 10,000 silent sockets from 20
#     addresses, reopened as they close, fill the server, beside no attacker; server RSS while
#     600 clients from 50 addresses ask for a 5 MB picture and never read, beside none;
#   - a real user's logins while wrong logins come from 200 addresses, and from addresses that
#     never repeat, beside none; and while two CPU-bound loops hold the cores, beside an idle machine.
# ROWS picks sections (default all): floods idle silent slow spread cpu.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TIDEWELL_SERVER_BIN:-${BUILD_DIR:-build}/bin/tidewell-server}"
DURATION="${BENCH_DURATION:-8}"
ROWS="${ROWS:-floods idle silent slow spread cpu}"
row() { [[ " $ROWS " == *" $1 "* ]]; }
[ -x "$BIN" ] || { echo "server binary not found: $BIN (build first)"; exit 1; }
command -v wrk >/dev/null || { echo "wrk missing (apt-get install wrk)"; exit 1; }

T=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT

"$BIN" --listen 127.0.0.1:0 --db "sqlite:$T/bench.db" --storage "$T/storage" --seed-demo --trust-proxy \
  --admin-user admin --admin-password bench-senha-1 --quiet --max-connections-per-address 2000 >"$T/server.log" 2>&1 &
SERVER=$!
pids+=($SERVER)
PORT=""
for _ in $(seq 100); do
  PORT=$(grep -o 'ouvindo em http://127.0.0.1:[0-9]*' "$T/server.log" | grep -o '[0-9]*$' || true)
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "server did not start:"; cat "$T/server.log"; exit 1; }
BASE="http://127.0.0.1:$PORT"
curl -s -c "$T/cookies" -o /dev/null -H 'Content-Type: application/json' -H 'X-Forwarded-For: 10.9.9.9' \
  -d '{"codigoEmpresa":"DEMO","username":"admin","password":"bench-senha-1"}' "$BASE/api/Auth/v1/login"
SESSION=$(awk '$6=="tw_session"{print $7}' "$T/cookies")
[ -n "$SESSION" ] || { echo "login failed"; exit 1; }
LIST="/api/Clientes/v1?pageNum=1&itemsPerPage=20"

# Wrong logins; with SPREAD=1 every request claims a new address.
cat >"$T/attack.lua" <<'LUA'
local spread = os.getenv("SPREAD") == "1"
local n = 0
math.randomseed(os.time())
request = function()
  n = n + 1
  local user = "intruso" .. math.random(1, 1e9)
  local body = '{"codigoEmpresa":"DEMO","username":"' .. user .. '","password":"errada-' .. n .. '"}'
  local headers = { ["Content-Type"] = "application/json" }
  if spread then headers["X-Forwarded-For"] = "10." .. math.random(0, 255) .. "." .. math.random(0, 255) .. "." .. math.random(1, 254) end
  return wrk.format("POST", "/api/Auth/v1/login", headers, body)
end
LUA

p99_ms() {
  awk '$1=="99%"{v=$2; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; print v}'
}
# list latency with N attackers (0 = alone); prints "p99_ms list_req/s attack_req/s"
measure() {
  local n=$1 spread=$2 apid="" out
  if [ "$n" -gt 0 ] && [ "$spread" = health ]; then
    wrk -t2 -c"$n" -d"$((DURATION + 2))s" "$BASE/api/health" >"$T/attack.out" 2>&1 &
    apid=$!
    sleep 1
  elif [ "$n" -gt 0 ]; then
    SPREAD=$spread wrk -t2 -c"$n" -d"$((DURATION + 2))s" -s "$T/attack.lua" "$BASE" >"$T/attack.out" 2>&1 &
    apid=$!
    sleep 1
  fi
  out=$(wrk -t1 -c1 -d"${DURATION}s" --latency -H "Cookie: tw_session=$SESSION" "$BASE$LIST")
  [ -n "$apid" ] && wait "$apid"
  local a_rps="-"
  [ -n "$apid" ] && a_rps=$(awk '/Requests\/sec:/{print $2}' "$T/attack.out")
  echo "$(p99_ms <<<"$out") $(awk '/Requests\/sec:/{print $2}' <<<"$out") $a_rps"
}

if row floods; then
echo "tidewell-server under wrong-login floods: list p99 of one logged-in client, ${DURATION}s each"
printf '%-34s %10s %12s %14s %10s\n' case p99_ms list_req/s logins_req/s p99_ratio
read -r base_p99 base_rps _ <<<"$(measure 0 0)"
printf '%-34s %10s %12s %14s %10s\n' "alone" "$base_p99" "$base_rps" "-" "1.0x"
for caso in "10:0:10 attackers, one address" "64:0:64 attackers, one address" \
            "10:1:10 attackers, spread addresses" "64:1:64 attackers, spread addresses"; do
  IFS=: read -r n spread label <<<"$caso"
  read -r p99 rps arps <<<"$(measure "$n" "$spread")"
  ratio=$(awk -v a="$p99" -v b="$base_p99" 'BEGIN{printf "%.1fx", (b>0)?a/b:0}')
  printf '%-34s %10s %12s %14s %10s\n' "$label" "$p99" "$rps" "$arps" "$ratio"
done
echo "(goal: p99_ratio 2.0x or less; logins_req/s counts refusals too: 429/503 answers cost no hash)"
# The control: the same number of clients on the cheapest route there is. What the list loses
# here comes from sharing the machine's cores with the flood and its client, not from logins.
for caso in "10:health:10 clients on /api/health" "64:health:64 clients on /api/health"; do
  IFS=: read -r n spread label <<<"$caso"
  read -r p99 rps arps <<<"$(measure "$n" "$spread")"
  ratio=$(awk -v a="$p99" -v b="$base_p99" 'BEGIN{printf "%.1fx", (b>0)?a/b:0}')
  printf '%-34s %10s %12s %14s %10s\n' "$label" "$p99" "$rps" "$arps" "$ratio"
done

fi

# RSS with 1,000 idle connections.
rss() { awk '/^VmRSS:/{print $2}' "/proc/$SERVER/status"; }
row idle && python3 - "$PORT" "$SERVER" <<'PY'
import resource, socket, sys, time
port, pid = int(sys.argv[1]), sys.argv[2]
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
def rss():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
time.sleep(1)
before = rss()
socks = []
for i in range(1000):
    s = socket.create_connection(("127.0.0.1", port))
    socks.append(s)
# one request on each, so every connection has been through a whole exchange
for s in socks:
    s.sendall(b"GET /api/Auth/v1/validate HTTP/1.1\r\nHost: x\r\n\r\n")
for s in socks:
    s.recv(4096)
time.sleep(2)
after = rss()
print(f"RSS idle connections: none {before} KiB, 1000 idle {after} KiB, "
      f"{(after - before) / 1000:.1f} KiB per connection")
for s in socks:
    s.close()
PY

OUTSIDER="bench/server-attack/outsider.py"

if row silent; then
  # A server of its own, with the shipped caps (10,000 connections, 512 per address).
  "$BIN" --listen 127.0.0.1:0 --db "sqlite:$T/silent.db" --storage "$T/storage" --seed-demo \
    --admin-user admin --admin-password bench-senha-1 --quiet >"$T/silent.log" 2>&1 &
  S2=$!
  pids+=($S2)
  P2=""
  for _ in $(seq 100); do
    P2=$(grep -o 'ouvindo em http://127.0.0.1:[0-9]*' "$T/silent.log" | grep -o '[0-9]*$' || true)
    [ -n "$P2" ] && break
    sleep 0.1
  done
  echo
  echo "new clients (GET /api/health every 0.25 s from an unseen address) while silent sockets fill the server"
  printf '%-44s %10s %8s %8s %14s %10s\n' case served p50_ms max_ms sockets_opened rss_kib
  for caso in "0:5:no attacker" "10000:25:10,000 silent sockets, 20 addresses"; do
    IFS=: read -r n secs label <<<"$caso"
    read -r served p50 worst opened rsskib <<<"$(python3 "$OUTSIDER" silent "$P2" "$S2" "$secs" "$n")"
    printf '%-44s %10s %8s %8s %14s %10s\n' "$label" "$served" "$p50" "$worst" "$opened" "$rsskib"
  done
  echo "(goal: every new client served; the silent ones are closed 10 s after they connect, the longest silent first near the cap)"
  kill "$S2" 2>/dev/null || true
fi

if row slow; then
  png="$T/foto.png"
  python3 -c 'import sys; sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 19500)' >"$png"
  url=$(curl -s -b "tw_session=$SESSION" -H 'X-Forwarded-For: 10.9.9.9' -F "file=@$png;type=image/png" \
    "$BASE/api/Storage/upload" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"][0]["url"])')
  path="/api/Storage/arquivos/${url#*/api/Storage/arquivos/}"
  echo
  echo "server RSS while clients ask for a 5 MB picture and never read it (and one that reads it meanwhile)"
  printf '%-40s %12s %12s %10s %14s\n' case rss_before rss_peak answered read_whole_ms
  for caso in "0:no slow reader" "600:600 slow readers, 50 addresses"; do
    IFS=: read -r n label <<<"$caso"
    read -r before peak started bytes took <<<"$(python3 "$OUTSIDER" slow "$PORT" "$SERVER" "$path" "$n")"
    printf '%-40s %12s %12s %10s %14s\n' "$label" "$before" "$peak" "$started" "$took"
  done
  echo "(goal: RSS bounded whatever the readers do: the picture is sent from disk a few KiB at a time)"
fi

if row spread; then
  # The flood's addresses: 200 that repeat (each fails again and again), or none that repeats.
  cat >"$T/spread.lua" <<'LUA'
local fixed = os.getenv("FIXED") == "1"
local n = 0
math.randomseed(os.time())
request = function()
  n = n + 1
  local body = '{"codigoEmpresa":"DEMO","username":"intruso' .. math.random(1, 1e9) .. '","password":"errada-' .. n .. '"}'
  local xff
  if fixed then xff = "10.200." .. (n % 200 // 100) .. "." .. (n % 100 + 1)
  else xff = "10." .. math.random(0, 255) .. "." .. math.random(0, 255) .. "." .. math.random(1, 254) end
  return wrk.format("POST", "/api/Auth/v1/login", { ["Content-Type"] = "application/json", ["X-Forwarded-For"] = xff }, body)
end
LUA
  echo
  echo "a real user's logins (right password, an address that never failed), 10 in a row"
  printf '%-44s %8s %6s %8s %8s %14s\n' case ok busy p50_ms max_ms flood_req/s
  read -r ok busy p50 worst <<<"$(python3 "$OUTSIDER" logins "$PORT" 10 10.250.0.1)"
  printf '%-44s %8s %6s %8s %8s %14s\n' "no flood" "$ok" "$busy" "$p50" "$worst" "-"
  for caso in "1:64 attackers, 200 addresses that repeat:10.250.0.2" "0:64 attackers, addresses never repeating:10.250.0.3"; do
    IFS=: read -r fixed label me <<<"$caso"
    FIXED=$fixed wrk -t2 -c64 -d"$((DURATION + 6))s" -s "$T/spread.lua" "$BASE" >"$T/spread.out" 2>&1 &
    apid=$!
    sleep 3
    read -r ok busy p50 worst <<<"$(python3 "$OUTSIDER" logins "$PORT" 10 "$me")"
    wait "$apid"
    printf '%-44s %8s %6s %8s %8s %14s\n' "$label" "$ok" "$busy" "$p50" "$worst" "$(awk '/Requests\/sec:/{print $2}' "$T/spread.out")"
  done
  echo "(goal: busy 0 where the flood's addresses have failed before; from addresses never seen, an attacker looks like any new user)"
fi

if row cpu; then
  echo
  echo "a real user's logins on an idle machine and beside two CPU-bound loops (one per core here: $(nproc))"
  printf '%-44s %8s %6s %8s %8s\n' case ok busy p50_ms max_ms
  read -r ok busy p50 worst <<<"$(python3 "$OUTSIDER" logins "$PORT" 5 10.251.0.1)"
  printf '%-44s %8s %6s %8s %8s\n' "idle machine" "$ok" "$busy" "$p50" "$worst"
  sh -c 'while :; do :; done' &
  l1=$!
  sh -c 'while :; do :; done' &
  l2=$!
  pids+=($l1 $l2)
  sleep 1
  read -r ok busy p50 worst <<<"$(python3 "$OUTSIDER" logins "$PORT" 5 10.251.0.2)"
  kill "$l1" "$l2" 2>/dev/null || true
  printf '%-44s %8s %6s %8s %8s\n' "two CPU-bound loops" "$ok" "$busy" "$p50" "$worst"
  echo "(goal: a bounded wait: a login from an address that never failed is checked at nice 10, about a tenth of a core)"
fi
