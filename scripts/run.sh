#!/usr/bin/env bash
# Starts tidewell-server on 127.0.0.1:5013 with a SQLite file in the user's data folder
# (seeded with a demo company on first start), then opens the client window against it.
set -euo pipefail
cd "$(dirname "$0")/.."
DATA="${XDG_DATA_HOME:-$HOME/.local/share}/tidewell-server"
mkdir -p "$DATA/storage"
LOG="$DATA/server.log"

build/bin/tidewell-server \
  --listen 127.0.0.1:5013 \
  --db "sqlite:$DATA/tidewell.db" \
  --storage "$DATA/storage" \
  --seed-demo \
  --pix-simulado 5 \
  >>"$LOG" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT

# wait for the port, then show anything the first start printed (the admin password)
for _ in $(seq 50); do
  (exec 3<>/dev/tcp/127.0.0.1/5013) 2>/dev/null && break
  sleep 0.1
done
grep -E 'senha|password' "$LOG" | tail -n 3 || true
echo "Servidor em http://127.0.0.1:5013 (log: $LOG)"

build/bin/tidewell
