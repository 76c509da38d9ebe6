#!/usr/bin/env bash
# The two commands as a newcomer meets them:
#   - first `make build` on a clean clone of the committed tree (packages installed; npm ci, UI
#     and programs; no compiler cache), wall and CPU time, with the load average around it;
#   - a second `make run` with nothing changed, from launch to the window's first paint;
#   - beside it, tidewell-server alone (exec to its health answer) and tidewell alone (exec to
#     first paint), measured in this same run. Goal: second run within 1.5x of the two summed.
#
#   TIDEWELL_BIN_DIR   executables (default build/bin)
#   BENCH_RUNS         runs of each start, interleaved (default 5); medians are reported
#   BENCH_CLEAN_BUILD  0 skips the clean-clone build (it takes minutes)
#   BENCH_STEP_TIMEOUT seconds one start may take (default 120); the clean build gets 30 times that
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN_DIR=$(cd "${TIDEWELL_BIN_DIR:-$ROOT/build/bin}" && pwd)
OUT=$ROOT/bench/out/launch
RUNS=${BENCH_RUNS:-5}
STEP_TIMEOUT=${BENCH_STEP_TIMEOUT:-120}
export BENCH_STEP_TIMEOUT=$STEP_TIMEOUT
mkdir -p "$OUT"
# bounded <what> <seconds> <command...>: the command, ended (with what it started) when it overruns
bounded() {
  local what=$1 limit=$2 status=0
  shift 2
  timeout -k 10 "$limit" "$@" || status=$?
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || { echo "bench/launch: $what took over ${limit}s" >&2; exit 1; }
  return "$status"
}

if [ -z "${TIDEWELL_BENCH_LAUNCH_INNER:-}" ]; then
  if [ "${BENCH_CLEAN_BUILD:-1}" != 0 ]; then
    clone=$(mktemp -d)
    git clone -q "$ROOT" "$clone/tidewell"
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    # %e wall, %U+%S CPU of make and everything it ran
    CCACHE_DISABLE=1 bounded "the clean build" $((STEP_TIMEOUT * 30)) /usr/bin/time -o "$OUT/clean-build.time" -f "%e %U %S" \
      make -C "$clone/tidewell" build >"$OUT/clean-build.log" 2>&1 || { tail -20 "$OUT/clean-build.log"; exit 1; }
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)
    read -r wall user sys <"$OUT/clean-build.time"
    rm -rf "$clone"
    printf 'first make build, clean clone: %.0f s wall, %.0f s CPU (load average before %s, after %s; goal: under 300 s on an idle 2-core machine)\n' \
      "$wall" "$(echo "$user + $sys" | bc)" "$load_before" "$load_after" | tee "$OUT/results.txt"
  else
    : >"$OUT/results.txt"
  fi
  bounded "building paintwait" "$STEP_TIMEOUT" g++ -O2 -std=c++20 -o "$OUT/paintwait" "$ROOT/bench/host/paintwait.cpp" -lX11
  export TIDEWELL_BENCH_LAUNCH_INNER=1 TIDEWELL_BIN_DIR=$BIN_DIR
  # the measured part: the unmeasured first start and three starts per run, with room to spare
  exec timeout -k 10 $((STEP_TIMEOUT * (3 * RUNS + 3))) dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$@" 2> >(grep -v -e '^dbus-daemon' -e SpiRegistry >&2)
fi

TITLE="Tidewell - Sistema de Gestão de Lavanderia"
export NO_AT_BRIDGE=1
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# one home for every run: `make run` after the first start, as a shop's engineer meets it
export HOME=$TMP/home XDG_DATA_HOME=$TMP/home/.local/share XDG_CACHE_HOME=$TMP/home/.cache XDG_CONFIG_HOME=$TMP/home/.config
mkdir -p "$HOME"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# make run in a process group of its own, so the TERM that ends a measurement ends all of it
cat >"$TMP/make-run" <<SH
#!/usr/bin/env bash
setsid make -s -C "$ROOT" run BUILD_DIR="$(dirname "$BIN_DIR")" >>"$TMP/make-run.log" 2>&1 &
pid=\$!
trap 'kill -TERM -- -\$pid 2>/dev/null; wait \$pid' TERM
wait \$pid
SH
chmod +x "$TMP/make-run"

server_ready_ms() { # exec of tidewell-server to its health answer, on the home's database
  local port t0 t1 pid
  port=$(free_port)
  t0=$(date +%s%N)
  "$BIN_DIR/tidewell-server" --listen "127.0.0.1:$port" --db "sqlite:$XDG_DATA_HOME/tidewell-server/tidewell.db" \
    --storage "$XDG_DATA_HOME/tidewell-server/storage" --quiet >/dev/null 2>&1 &
  pid=$!
  local deadline=$((t0 + STEP_TIMEOUT * 1000000000))
  until timeout 1 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0" && printf "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" >&3 && grep -q tidewell-server <&3' "$port" 2>/dev/null; do
    if [ "$(date +%s%N)" -gt "$deadline" ]; then
      kill "$pid" 2>/dev/null || true
      echo "bench/launch: tidewell-server gave no health answer within ${STEP_TIMEOUT}s" >&2
      exit 1
    fi
    sleep 0.005
  done
  t1=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo $(((t1 - t0) / 1000000))
}

paint_ms() { # paint_ms <program...>: exec to first paint of the window
  local out
  out=$(bounded "a start of $1" "$STEP_TIMEOUT" "$OUT/paintwait" "$TITLE" 0 -- "$@")
  sed -n 's/.*first_paint_ms=\([0-9]*\).*/\1/p' <<<"$out"
}

# the first start seeds the database; it is not measured
TIDEWELL_PORT=$(free_port) paint_ms "$TMP/make-run" >/dev/null

: >"$TMP/samples"
for _ in $(seq "$RUNS"); do
  # assigned first, so that a step that fails or overruns ends the run (set -e)
  port=$(free_port)
  make_run=$(TIDEWELL_PORT=$port paint_ms "$TMP/make-run")
  server=$(server_ready_ms)
  host=$(paint_ms "$BIN_DIR/tidewell")
  printf 'make_run %s\nserver %s\nhost %s\n' "$make_run" "$server" "$host" >>"$TMP/samples"
done

python3 - "$TMP/samples" <<'PY' | tee -a "$OUT/results.txt"
import statistics, sys
data = {}
for line in open(sys.argv[1]):
    name, value = line.split()
    data.setdefault(name, []).append(int(value))
med = {k: statistics.median(v) for k, v in data.items()}
alone = med["server"] + med["host"]
print(f"runs: {len(data['make_run'])} (medians)")
print(f"tidewell-server alone, exec to health answer: {med['server']:.0f} ms")
print(f"tidewell alone, exec to first paint:          {med['host']:.0f} ms")
print(f"second make run, launch to first paint:       {med['make_run']:.0f} ms")
print(f"ratio to the two starts summed: {med['make_run'] / alone:.2f} (goal: at most 1.5)")
PY
