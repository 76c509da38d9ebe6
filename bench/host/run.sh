#!/usr/bin/env bash
# Host benchmark: cold start to first paint, peak memory (host + WebKit processes, sum of PSS)
# and executable size of build/bin/tidewell, each beside a bare WebKitGTK window loading one
# static page, built and measured in this same run. The bare window takes the host's own
# rendering choice (host/platform/gtk/rendering.h): both paint with the GPU, or both on the CPU
# when the machine has none. Also the host test build (the host serving a small static page) to
# separate the host's own cost from the weight of the UI.
#
#   TIDEWELL_BIN_DIR   executables (default build/bin)
#   BENCH_RUNS         runs per program, interleaved (default 5); medians are reported
#   BENCH_STEP_TIMEOUT seconds any one step may take (default 120); a step over it fails the run
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN_DIR=$(cd "${TIDEWELL_BIN_DIR:-$ROOT/build/bin}" && pwd)
OUT=$ROOT/bench/out/host
RUNS=${BENCH_RUNS:-5}
STEP_TIMEOUT=${BENCH_STEP_TIMEOUT:-120}
export BENCH_STEP_TIMEOUT=$STEP_TIMEOUT
# bounded <what> <command...>: the command, killed when it takes longer than a step may
bounded() {
  local what=$1 status=0
  shift
  timeout -k 5 "$STEP_TIMEOUT" "$@" || status=$?
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || { echo "bench/host: $what took over ${STEP_TIMEOUT}s" >&2; exit 1; }
  return "$status"
}

if [ -z "${TIDEWELL_BENCH_HOST_INNER:-}" ]; then
  mkdir -p "$OUT"
  flags=(-O2 -std=c++20 -Wall)
  bounded "building the bare window" g++ "${flags[@]}" -I"$ROOT/host" -o "$OUT/bare" "$HERE/bare.cpp" \
    "$ROOT/host/platform/gtk/gpu.cpp" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
  bounded "building paintwait" g++ "${flags[@]}" -o "$OUT/paintwait" "$HERE/paintwait.cpp" -lX11
  export TIDEWELL_BENCH_HOST_INNER=1 TIDEWELL_BIN_DIR=$BIN_DIR
  # the whole measured part: every run of every program, with room to spare
  total=$((STEP_TIMEOUT * (RUNS * 3 + 2)))  # three programs per run
  exec timeout -k 10 "$total" dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$@" \
    2> >(grep -v -e '^dbus-daemon' -e SpiRegistry >&2)
fi

TITLE="Tidewell - Sistema de Gestão de Lavanderia"
export NO_AT_BRIDGE=1
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

measure() { # measure <name> <title> <exe>: one cold run with a fresh profile
  local home
  home=$(mktemp -d "$TMP/home.XXXX")
  HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config \
    bounded "$1 run" "$OUT/paintwait" "$2" 2500 -- "$3" >"$TMP/sample"
  sed "s/^/$1 /" "$TMP/sample" >>"$TMP/samples"
}

programs=(bare "$OUT/bare" "bare-webkit" tidewell "$BIN_DIR/tidewell" "$TITLE")
[ -x "$BIN_DIR/tidewell-hosttest" ] && programs+=(hosttest "$BIN_DIR/tidewell-hosttest" "$TITLE")

: >"$TMP/samples"
for run in $(seq "$RUNS"); do
  for ((i = 0; i < ${#programs[@]}; i += 3)); do
    measure "${programs[i]}" "${programs[i + 2]}" "${programs[i + 1]}"
  done
done

bounded "strip" strip -o "$TMP/tidewell.stripped" "$BIN_DIR/tidewell"
bounded "strip" strip -o "$TMP/bare.stripped" "$OUT/bare"

bounded "the summary" python3 - "$TMP/samples" "$BIN_DIR/tidewell" "$TMP/tidewell.stripped" "$TMP/bare.stripped" <<'PY' | tee "$OUT/results.txt"
import os, statistics, sys
samples, exe, exe_stripped, bare_stripped = sys.argv[1:]
data = {}
for line in open(samples):
    name, *fields = line.split()
    kv = dict(f.split("=") for f in fields)
    data.setdefault(name, []).append((int(kv["first_paint_ms"]), int(kv["peak_pss_kib"]), int(kv["peak_rss_kib"])))
def med(name, i): return statistics.median(v[i] for v in data[name])
bare = [med("bare", i) for i in range(3)]
print(f"runs per program: {len(data['bare'])} (medians, fresh profile each run)")
print(f"{'program':<10} {'first paint':>12} {'ratio':>6} {'peak PSS':>11} {'ratio':>6} {'peak RSS':>11} {'ratio':>6}")
for name in ("bare", "hosttest", "tidewell"):
    if name not in data: continue
    ms, pss, rss = (med(name, i) for i in range(3))
    print(f"{name:<10} {ms/1000:>10.2f} s {ms/bare[0]:>5.2f}x {pss/1024:>7.0f} MiB {pss/bare[1]:>5.2f}x"
          f" {rss/1024:>7.0f} MiB {rss/bare[2]:>5.2f}x")
size, stripped, bare = (os.path.getsize(p) for p in (exe, exe_stripped, bare_stripped))
print(f"executable tidewell: {size/1e6:.2f} MB as built, {stripped/1e6:.2f} MB stripped "
      f"(bare window stripped: {bare/1e3:.0f} kB, ratio {stripped/bare:.0f}x)")
gpu = any(n.startswith("renderD") for n in (os.listdir("/dev/dri") if os.path.isdir("/dev/dri") else []))
print("rendering: " + ("GPU render node present: both keep WebKit's default compositing" if gpu else
      "no GPU render node: both paint on the CPU without accelerated compositing"))
print(f"load average at the end: {' '.join(open('/proc/loadavg').read().split()[:3])}")
print("goals: first paint <= 1.0x, memory (PSS) <= 1.0x, executable < 5 MB")
PY
