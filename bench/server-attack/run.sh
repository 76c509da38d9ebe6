#!/usr/bin/env bash
# tidewell-server under attack, beside itself undisturbed in the same run:
#   - a logged-in client's list latency (wrk, 1 connection) alone, then while 10 and 64 clients
#     send wrong logins as fast as they can, from one address and from addresses that never
#     repeat (X-Forwarded-For behind --trust-proxy); goal: p99 within 2x of alone; beside them
#     the same numbers of clients on GET /api/health, the control for plain CPU sharing;
#   - server RSS with 1,000 idle connections beside none.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TIDEWELL_SERVER_BIN:-${BUILD_DIR:-build}/bin/tidewell-server}"
DURATION="${BENCH_DURATION:-8}"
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

# RSS with 1,000 idle connections.
rss() { awk '/^VmRSS:/{print $2}' "/proc/$SERVER/status"; }
python3 - "$PORT" "$SERVER" <<'PY'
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
