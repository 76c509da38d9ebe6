#!/usr/bin/env bash
# Starts tidewell-server on 127.0.0.1:5013 with a SQLite file in the user's data folder (seeded
# with a demo company on first start), waits until this very server answers, then opens the
# client window against it. When the server cannot start, says why in one line and opens nothing.
#   TIDEWELL_BIN_DIR  programs (default build/bin)
#   TIDEWELL_PORT     port (default 5013; the UI of `make run` is built for 5013, tests only)
#   PIX=simulado      PIX charges approved by themselves after 5 s (`make run PIX=simulado`), to
#                     show the payment screens without a provider; off unless asked for
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${TIDEWELL_BIN_DIR:-build/bin}
ADDR=127.0.0.1
PORT=${TIDEWELL_PORT:-5013}
DATA="${XDG_DATA_HOME:-$HOME/.local/share}/tidewell-server"
LOG="$DATA/server.log"
DB="$DATA/tidewell.db"
ADMIN=admin

fail() {
  echo "tidewell: $*" >&2
  exit 1
}

# The data folder and the log are the owner's only: the database holds password hashes and the
# shop's customers.
umask 077
mkdir -p "$DATA/storage" 2>/dev/null && [ -r "$DATA" ] && [ -w "$DATA" ] && [ -x "$DATA" ] ||
  fail "a pasta de dados $DATA não pode ser criada, lida ou gravada; verifique o dono e as permissões dela."
chmod 700 "$DATA" 2>/dev/null && touch "$LOG" 2>/dev/null && chmod 600 "$LOG" 2>/dev/null ||
  fail "não foi possível proteger a pasta de dados $DATA ou o log $LOG; verifique o dono e as permissões."
[ -x "$BIN/tidewell-server" ] && [ -x "$BIN/tidewell" ] || fail "programas não encontrados em $BIN; rode make build."

# A database the server could open only for reading (another owner, the immutable attribute) or a
# full disk would let it start and then answer every write with an internal error.
for f in "$DB" "$DB-wal" "$DB-shm"; do
  [ ! -e "$f" ] || [ -w "$f" ] ||
    fail "o banco $f não pode ser gravado (dono, permissões ou atributo imutável; veja ls -l e lsattr)."
done
disk_full() {
  local free
  free=$(df -Pk "$DATA" 2>/dev/null | awk 'NR == 2 { print $4 }')
  [ -n "$free" ] && [ "$free" -lt 8192 ]
}
disk_full && fail "o disco de $DATA está cheio (menos de 8 MB livres); libere espaço e rode de novo."

# The first administrator's password is made here and shown on this terminal only if this start
# creates the demo company; the server gets it through its environment, so no log holds it.
pix=()
case "${PIX:-}" in
  "") ;;
  simulado) pix=(--pix-simulado 5) ;;
  *) fail "PIX=$PIX não é conhecido; use PIX=simulado para aprovar cobranças PIX sozinhas, ou nada." ;;
esac

password=$(LC_ALL=C tr -dc 'abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789' </dev/urandom | head -c 14 || true)
offset=$(stat -c %s "$LOG")

server=""
host=""
cleanup() {
  if [ -n "$host" ]; then kill "$host" 2>/dev/null || true; fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
}
trap 'status=$?; cleanup; exit $status' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

TIDEWELL_ADMIN_USER=$ADMIN TIDEWELL_ADMIN_PASSWORD=$password "$BIN/tidewell-server" \
  --listen "$ADDR:$PORT" \
  --db "sqlite:$DB" \
  --storage "$DATA/storage" \
  --seed-demo \
  "${pix[@]}" \
  >>"$LOG" 2>&1 &
server=$!

# what this start wrote to the log (small: a few lines)
new_log() { tail -c +$((offset + 1)) "$LOG"; }
logged() { [[ $(new_log) == *"$1"* ]]; }

# Ready when this server wrote that it listens (its bind succeeded: the port is its own) and it
# answers its health route as tidewell-server.
health() {
  local reply
  reply=$(timeout 2 bash -c 'exec 3<>"/dev/tcp/$0/$1" || exit 1
    printf "GET /api/health HTTP/1.1\r\nHost: %s:%s\r\nConnection: close\r\n\r\n" "$0" "$1" >&3
    cat <&3' "$ADDR" "$PORT" 2>/dev/null) || return 1
  [[ $reply == *'"servico":"tidewell-server"'* ]]
}

show_password() {
  if logged 'empresa DEMO criada'; then
    echo "Primeiro início: empresa DEMO, usuário $ADMIN, senha $password (anote; ela não será mostrada de novo)."
  fi
}

ready=0
for _ in $(seq 1200); do
  if ! kill -0 "$server" 2>/dev/null; then
    status=0
    wait "$server" || status=$?
    server=""
    show_password
    reason=$(new_log | grep -E '^(erro|rota sem regra)' | tail -n 1 | sed -e 's/^erro: //' || true)
    if [ -z "$reason" ] && disk_full; then reason="o disco de $DATA ficou cheio"; fi
    [ -n "$reason" ] || reason="saiu com o código $status"
    fail "o servidor não iniciou: $reason (log: $LOG)"
  fi
  if logged 'tidewell-server ouvindo em' && health; then
    ready=1
    break
  fi
  sleep 0.05
done
((ready)) || fail "o servidor não respondeu em 60 s em http://$ADDR:$PORT (log: $LOG)"

if logged 'empresa DEMO criada'; then
  show_password
else
  echo "Empresa DEMO, usuário $ADMIN. Senha esquecida? $BIN/tidewell-server user reset-password --db sqlite:$DB --code DEMO --user $ADMIN"
fi
echo "Servidor em http://$ADDR:$PORT (log: $LOG)"
if ((${#pix[@]})); then echo "PIX simulado: pagamentos aprovados sozinhos em 5 s"; fi

"$BIN/tidewell" &
host=$!
status=0
wait "$host" || status=$?
host=""
exit "$status"
