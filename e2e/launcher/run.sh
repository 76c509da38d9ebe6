#!/usr/bin/env bash
# `make run`'s launcher (scripts/run.sh) as a newcomer meets it, under Xvfb:
#   - the port held by another program that answers HTTP, a data folder that cannot be created,
#     a database that cannot be opened or written (immutable), a full disk: one Portuguese line, a
#     non-zero exit, no window; through `make run` too, with no line of make's or ninja's;
#   - first start: the administrator's password on the terminal only (never in the server log),
#     the data folder 0700 and the log 0600, the window open; a later start shows how to reset
#     the password instead, and `tidewell-server user reset-password` gives a working one;
#   - the server on its own: a generated password goes to standard error, never to the log.
# Executables come from build/bin unless TIDEWELL_BIN_DIR says otherwise.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN_DIR=$(cd "${TIDEWELL_BIN_DIR:-$ROOT/build/bin}" && pwd)

if [ -z "${TIDEWELL_E2E_LAUNCHER_INNER:-}" ]; then
  export TIDEWELL_E2E_LAUNCHER_INNER=1 TIDEWELL_BIN_DIR=$BIN_DIR
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

TITLE="Tidewell - Sistema de Gestão de Lavanderia"
TMP=$(mktemp -d)
export NO_AT_BRIDGE=1
started=()
immutable=()
cleanup() {
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  for f in "${immutable[@]}"; do chattr -i "$f" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT

passed=0
fail() { echo "FAIL: $*"; exit 1; }
ok() { echo "ok - $*"; passed=$((passed + 1)); }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
window_open() { xdotool search --name "^${TITLE}\$" >/dev/null 2>&1; }

# fresh_home <name>: a home of its own for one launcher run
fresh_home() {
  local h=$TMP/$1
  mkdir -p "$h"
  echo "$h"
}

# launch <home> <port> <outfile>: starts the launcher in the background; its pid in $pid
launch() {
  HOME=$1 XDG_DATA_HOME=$1/.local/share XDG_CACHE_HOME=$1/.cache XDG_CONFIG_HOME=$1/.config \
    TIDEWELL_PORT=$2 TIDEWELL_BIN_DIR=$BIN_DIR "$ROOT/scripts/run.sh" >"$3.out" 2>"$3.err" &
  pid=$!
  started+=("$pid")
}

# expect_refusal <case> <home> <port> <expected line (extended regex)>
expect_refusal() {
  local name=$1 home=$2 port=$3 want=$4 out=$TMP/$1 pid status=0
  launch "$home" "$port" "$out"
  for _ in $(seq 600); do
    window_open && fail "$name: a window opened"
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$name: the launcher is still running after 60 s"
  wait "$pid" || status=$?
  [ "$status" -ne 0 ] || fail "$name: exit status 0"
  window_open && fail "$name: a window opened"
  local lines
  lines=$(cat "$out.err" "$out.out" | grep -c . || true)
  [ "$lines" -eq 1 ] || { cat "$out.out" "$out.err"; fail "$name: $lines lines of output, expected one"; }
  grep -Eq "$want" "$out.err" || { cat "$out.err"; fail "$name: unexpected message"; }
  ok "$name: \"$(cat "$out.err")\" (status $status)"
}

# --- the port held by another program that answers HTTP ---
port=$(free_port)
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$TMP" >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
expect_refusal "port in use" "$(fresh_home busy)" "$port" \
  "^tidewell: o servidor não iniciou: não foi possível escutar em 127\.0\.0\.1:$port: a porta $port já está em uso por outro programa \(log: .*server\.log\)$"

# --- a data folder that cannot be created (a file stands where it should be) ---
home=$(fresh_home blocked)
mkdir -p "$home/.local/share" && : >"$home/.local/share/tidewell-server"
expect_refusal "data folder" "$home" "$(free_port)" \
  "^tidewell: a pasta de dados .*/tidewell-server não pode ser criada, lida ou gravada; verifique o dono e as permissões dela\.$"

# --- a database that cannot be opened (a folder stands where the file should be) ---
home=$(fresh_home baddb)
mkdir -p "$home/.local/share/tidewell-server/tidewell.db"
expect_refusal "database" "$home" "$(free_port)" \
  "^tidewell: o servidor não iniciou: erro ao preparar o banco: não foi possível abrir o banco SQLite.*\(log: .*\)$"

# --- a database that cannot be written: the immutable attribute holds even for root ---
home=$(fresh_home immutable)
data=$home/.local/share/tidewell-server
mkdir -p "$data" && : >"$data/tidewell.db"
chattr +i "$data/tidewell.db" || fail "chattr +i is refused here: the unwritable database cannot be checked"
immutable+=("$data/tidewell.db")
expect_refusal "database not writable" "$home" "$(free_port)" \
  "^tidewell: o banco .*/tidewell\.db não pode ser gravado \(dono, permissões ou atributo imutável; veja ls -l e lsattr\)\.$"
# The server itself refuses it too (a service started without the launcher).
status=0
"$BIN_DIR/tidewell-server" --listen "127.0.0.1:$(free_port)" --db "sqlite:$data/tidewell.db" --storage "$TMP/ro" \
  >"$TMP/ro.log" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "^erro ao preparar o banco: o banco SQLite .* só pode ser lido" "$TMP/ro.log" ||
  { cat "$TMP/ro.log"; fail "the server started on a database it cannot write (status $status)"; }
ok "server alone on an unwritable database: \"$(cat "$TMP/ro.log")\""

# The same refusal through `make run` (the programs are up to date): the one line, status 1.
if [ "$BIN_DIR" = "$ROOT/build/bin" ]; then
  status=0
  # as a newcomer types it, not as a make inside `make test`
  (cd "$ROOT" && env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" TIDEWELL_PORT="$(free_port)" make run) \
    >"$TMP/make.out" 2>&1 || status=$?
  [ "$status" = 1 ] || { cat "$TMP/make.out"; fail "make run: status $status, expected 1"; }
  [ "$(grep -c . "$TMP/make.out")" = 1 ] && grep -q "^tidewell: o banco .* não pode ser gravado" "$TMP/make.out" ||
    { cat "$TMP/make.out"; fail "make run: the refusal is not the one line it prints"; }
  ok "make run: \"$(cat "$TMP/make.out")\" alone (status 1)"
fi

# --- a full disk: a small file system of its own, in a mount namespace of this run only ---
home=$(fresh_home full)
mkdir -p "$home/.local/share"
port=$(free_port)
unshare -m bash -c '
  set -e
  mount -t tmpfs -o size=6m tmpfs "$1/.local/share"
  mkdir -p "$1/.local/share/tidewell-server/storage"
  dd if=/dev/zero of="$1/.local/share/enche" bs=64k 2>/dev/null || true
  HOME=$1 XDG_DATA_HOME=$1/.local/share TIDEWELL_PORT=$2 TIDEWELL_BIN_DIR=$3 exec "$4/scripts/run.sh"
' _ "$home" "$port" "$BIN_DIR" "$ROOT" >"$TMP/full.out" 2>"$TMP/full.err" && fail "full disk: the launcher exited 0"
[ "$(cat "$TMP/full.out" "$TMP/full.err" | grep -c .)" = 1 ] &&
  grep -q "^tidewell: o disco de .*/tidewell-server está cheio (menos de 8 MB livres); libere espaço e rode de novo\.$" \
    "$TMP/full.err" || { cat "$TMP/full.out" "$TMP/full.err"; fail "full disk: unexpected output"; }
window_open && fail "full disk: a window opened"
ok "full disk: \"$(cat "$TMP/full.err")\""

# --- first start, then a later one ---
home=$(fresh_home first)
port=$(free_port)
data=$home/.local/share/tidewell-server
launch "$home" "$port" "$TMP/first"
for _ in $(seq 600); do window_open && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
window_open || { cat "$TMP/first.out" "$TMP/first.err"; fail "first start: no window"; }
password=$(sed -n 's/^Primeiro início: empresa DEMO, usuário admin, senha \([^ ]*\) (anote.*/\1/p' "$TMP/first.out")
[ "${#password}" -ge 12 ] || { cat "$TMP/first.out"; fail "first start: no password on the terminal"; }
grep -qF "$password" "$data/server.log" && fail "first start: the server log holds the password"
grep -rqF "$password" "$data" && fail "first start: a file in the data folder holds the password"
[ "$(stat -c %a "$data")" = 700 ] || fail "data folder mode $(stat -c %a "$data"), expected 700"
[ "$(stat -c %a "$data/server.log")" = 600 ] || fail "log mode $(stat -c %a "$data/server.log"), expected 600"
[ "$(stat -c %a "$data/tidewell.db")" = 600 ] || fail "database mode $(stat -c %a "$data/tidewell.db"), expected 600"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
sleep 0.5
window_open && fail "the window outlived the launcher"
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && fail "the server outlived the launcher"
ok "first start: password on the terminal only, folder 0700, log and database 0600; TERM closes both (status $status)"

launch "$home" "$port" "$TMP/second"
for _ in $(seq 600); do window_open && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
window_open || { cat "$TMP/second.out" "$TMP/second.err"; fail "second start: no window"; }
grep -q "senha " "$TMP/second.out" && grep -qF "$password" "$TMP/second.out" && fail "second start repeats the password"
grep -q "Senha esquecida? .*tidewell-server user reset-password --db sqlite:$data/tidewell.db --code DEMO --user admin" \
  "$TMP/second.out" || { cat "$TMP/second.out"; fail "second start: no reset hint"; }
kill -TERM "$pid"
wait "$pid" || true
ok "second start: the reset command instead of the password"

# --- reset-password gives a password that logs in; the old one no longer does ---
login() { # login <port> <password> -> HTTP status
  python3 - "$1" "$2" <<'PY'
import json, sys, urllib.request, urllib.error
req = urllib.request.Request(f"http://127.0.0.1:{sys.argv[1]}/api/Auth/v1/login", method="POST",
    data=json.dumps({"username": "admin", "password": sys.argv[2], "codigoEmpresa": "DEMO"}).encode(),
    headers={"Content-Type": "application/json"})
try:
    print(urllib.request.urlopen(req, timeout=10).status)
except urllib.error.HTTPError as e:
    print(e.code)
PY
}
reset_out=$("$BIN_DIR/tidewell-server" user reset-password --db "sqlite:$data/tidewell.db" --code demo --user ADMIN)
new=$(sed -n 's/.*Nova senha (anote, não será mostrada de novo): \(.*\)$/\1/p' <<<"$reset_out")
[ "${#new}" -ge 12 ] || fail "reset-password printed no password: $reset_out"
"$BIN_DIR/tidewell-server" user reset-password --db "sqlite:$data/tidewell.db" --code DEMO --user ninguem >/dev/null 2>"$TMP/reset.err" &&
  fail "reset-password accepted an unknown user"
grep -q "usuário não encontrado na empresa DEMO: ninguem" "$TMP/reset.err" || { cat "$TMP/reset.err"; fail "unknown user message"; }
port=$(free_port)
"$BIN_DIR/tidewell-server" --listen "127.0.0.1:$port" --db "sqlite:$data/tidewell.db" --storage "$data/storage" --quiet \
  >"$TMP/reset-server.log" 2>&1 &
started+=($!)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
[ "$(login "$port" "$new")" = 200 ] || fail "the reset password does not log in"
[ "$(login "$port" "$password")" = 401 ] || fail "the old password still logs in"
ok "user reset-password: the new password logs in, the old one no longer; unknown user refused"

# --- the server on its own: a generated password is for the console, never the log ---
port=$(free_port)
"$BIN_DIR/tidewell-server" --listen "127.0.0.1:$port" --db "sqlite:$TMP/alone.db" --storage "$TMP/alone" --seed-demo \
  >"$TMP/alone.log" 2>"$TMP/alone.err" &
spid=$!
started+=("$spid")
for _ in $(seq 100); do grep -q "ouvindo em" "$TMP/alone.log" && break; sleep 0.1; done
kill "$spid"
wait "$spid" || true
generated=$(sed -n 's/^senha gerada do administrador admin (anote, não será mostrada de novo): \(.*\)$/\1/p' "$TMP/alone.err")
[ "${#generated}" -ge 12 ] || { cat "$TMP/alone.err"; fail "the server printed no generated password on standard error"; }
grep -qF "$generated" "$TMP/alone.log" && fail "the server's log (standard output) holds the generated password"
grep -q "empresa DEMO criada" "$TMP/alone.log" || fail "the log does not say the demo company was created"
ok "server alone: the generated password on standard error only"

# --- --help, on the service and on a subcommand, and a parse error: Portuguese throughout ---
for args in "--help" "user reset-password --help" "company add --help"; do
  # shellcheck disable=SC2086
  help=$("$BIN_DIR/tidewell-server" $args)
  for want in "Uso:" "Opções:" "Mostra esta ajuda e sai"; do
    grep -qF "$want" <<<"$help" || { echo "$help"; fail "tidewell-server $args: no \"$want\""; }
  done
  grep -qwE "Usage|OPTIONS|Options|Print this help|TEXT|INT|UINT|FLOAT|REQUIRED|Subcommands" <<<"$help" &&
    { echo "$help"; fail "tidewell-server $args: English left in the help"; }
done
err=$("$BIN_DIR/tidewell-server" user reset-password --code DEMO 2>&1 >/dev/null || true)
grep -q "^erro: a opção --db é obrigatória" <<<"$err" || { echo "$err"; fail "parse error not in Portuguese"; }
grep -q "Run with" <<<"$err" && fail "parse error footer in English"
ok "--help and parse errors in Portuguese"

echo "$passed passed, 0 failed"
