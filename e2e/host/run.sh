#!/usr/bin/env bash
# The real host window under Xvfb: the product opens its one window with the embedded UI painted,
# a second start does not open another, closing leaves no WebKit process behind; the host test
# build calls greet through the bridge, checks the serving fallbacks, and talks to a loopback
# server across origins with a cookie that must survive a restart together with local storage.
# Then printing to a CUPS of the test's own (printing.sh) and the server address (servidor.sh).
#
# Executables come from build/bin unless TIDEWELL_BIN_DIR says otherwise. Screenshots and logs go
# to e2e/out/host/.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN_DIR=$(cd "${TIDEWELL_BIN_DIR:-$ROOT/build/bin}" && pwd)
OUT=$ROOT/e2e/out/host

source "$HERE/session.sh"

# wait_paint <window> <png>: until the screenshot holds more than a couple of colours
wait_paint() {
  local wid=$1 png=$2 colours=0
  for _ in $(seq 120); do
    import -window "$wid" "$png" 2>/dev/null || true
    colours=$(convert "$png" -format %k info: 2>/dev/null || echo 0)
    [ "$colours" -gt 8 ] && { echo "    painted, $colours colours: $png"; return; }
    sleep 0.5
  done
  fail "window stayed blank ($colours colours), see $png"
}

# stop_host <pid>: closes it the way a session logout does; it must exit cleanly and take every
# WebKit process it started with it
stop_host() {
  local pid=$1 kids alive status=0
  kids=$(pgrep -P "$pid" || true)
  [ -n "$kids" ] || fail "host $pid has no web processes"
  kill -TERM "$pid"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "host exited with status $status"
  for _ in $(seq 40); do
    alive=""
    for k in $kids; do [ -d "/proc/$k" ] && alive="$alive $k"; done
    [ -z "$alive" ] && return
    sleep 0.25
  done
  ps -o pid,args -p "${alive# }" >&2 || true
  kill $alive 2>/dev/null || true
  fail "web processes outlived the host:$alive"
}

start() { # start <exe> <log> [args...]; sets $pid
  "$BIN_DIR/$1" "${@:3}" >"$OUT/$2" 2>&1 &
  pid=$!
  started+=("$pid")
}

# ---------------------------------------------------------------------------------------------
step "product window"
start tidewell tidewell-1.log
host=$pid
wid=$(wait_window "$host")
[ "$(wc -w <<<"$wid")" -eq 1 ] || fail "more than one window: $wid"
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1280x800" ] || fail "initial size is $geometry, expected 1280x800"
wait_paint "$wid" "$OUT/product.png"

step "a second start raises the same window"
"$BIN_DIR/tidewell" >"$OUT/tidewell-second.log" 2>&1 || fail "second start failed"
[ "$(xdotool search --onlyvisible --name "^${TITLE}\$" | wc -l)" -eq 1 ] || fail "a second window opened"
kill -0 "$host" || fail "first instance died"

step "closing releases the web processes"
stop_host "$host"

# ---------------------------------------------------------------------------------------------
# A print system of the test's own: every host started from here on sees only its two queues.
source "$HERE/cups.sh"
step "the test's own CUPS with two station printers"
cups_start "$TMP/cups"
cups_queue "Etiquetas-Balcão" "$TMP/cups/out/etiquetas.pdf"
cups_queue "Recibos-Balcão" "$TMP/cups/out/recibo.pdf"

# This computer's settings, as `tidewell --servidor` and "Impressoras" keep them: the test page
# must get the address before its script runs, and labels for a printer CUPS does not have must
# come back as a message.
mkdir -p "$XDG_CONFIG_HOME/com.tidewell.app"
cat >"$XDG_CONFIG_HOME/com.tidewell.app/configuracoes.json" <<'JSON'
{"servidor": "http://127.0.0.1:5099/", "impressoraEtiquetas": "Etiquetas-Sumida", "impressoraRecibos": "", "imprimirDireto": true}
JSON

# ---------------------------------------------------------------------------------------------
# The report server takes a free port and names it; the host test build hands it to its page.
python3 "$HERE/report_server.py" 0 "$OUT" &
started+=("$!")
for _ in $(seq 50); do [ -s "$OUT/port" ] && break; sleep 0.1; done
[ -s "$OUT/port" ] || fail "the report server did not start"
export TIDEWELL_CHECK_PORT
TIDEWELL_CHECK_PORT=$(cat "$OUT/port")

check_run() { # check_run <n>: runs the host test build, waits for its report, checks it
  local n=$1 report=$OUT/report-$1.json
  start tidewell-hosttest "hosttest-$n.log"
  local host=$pid
  for _ in $(seq 240); do [ -f "$report" ] && break; sleep 0.25; done
  [ -f "$report" ] || fail "the test page sent no report (run $n)"
  local wid
  wid=$(wait_window "$host")
  wait_paint "$wid" "$OUT/hosttest-$n.png"
  if [ "$n" -eq 1 ]; then
    save_download
    # reload keys must not reload the UI (a reload would post another report)
    xdotool windowfocus "$wid" 2>/dev/null || true
    xdotool key F5 ctrl+r ctrl+shift+r
    sleep 2
    [ ! -e "$OUT/report-2.json" ] || fail "F5/Ctrl+R reloaded the page"
    for _ in $(seq 40); do grep -q "GET /still-here" "$OUT/requests.log" && break; sleep 0.25; done
    grep -q "GET /still-here origin=tidewell://localhost" "$OUT/requests.log" ||
      fail "the page left the app's scheme after asking for refused addresses"
    # a link to a new window, clicked for real (the page cannot open windows without a gesture)
    xdotool mousemove --window "$wid" 100 775 click 1
    sleep 1
    for refused in "smb://server/share" "ms-settings:privacy"; do
      grep -q "recusado.*$refused" "$OUT/hosttest-$n.log" || fail "opener did not refuse and log $refused"
    done
  else
    # window.print() opens the system print dialog; cancel it
    xdotool mousemove --window "$wid" 1180 775 click 1
    local dialog=""
    for _ in $(seq 60); do
      dialog=$(xdotool search --onlyvisible --name '^(Print|Imprimir)$' 2>/dev/null | head -n 1 || true)
      [ -n "$dialog" ] && break
      sleep 0.25
    done
    [ -n "$dialog" ] || fail "window.print() opened no print dialog"
    import -window "$dialog" "$OUT/print-dialog.png" 2>/dev/null || true
    xdotool windowfocus "$dialog" 2>/dev/null || true
    xdotool key --window "$dialog" Escape 2>/dev/null || xdotool key Escape
    for _ in $(seq 40); do
      xdotool search --onlyvisible --name '^(Print|Imprimir)$' >/dev/null 2>&1 || break
      sleep 0.25
    done
    echo "    print dialog opened and cancelled"
  fi
  stop_host "$host"
  python3 - "$OUT" "$n" <<'PY'
import json, sys
out, n = sys.argv[1], int(sys.argv[2])
r = json.load(open(f"{out}/report-{n}.json"))
checks = [
    ("greet answers", r.get("greet") == "Hello, Tidewell!"),
    ("greet without name fails", "missing required key name" in r.get("greetMissing", "")),
    ("greet with a number fails", "invalid type" in r.get("greetNumber", "")),
    ("unknown command fails", "not found" in r.get("unknown", "")),
    ("P/index.html fallback", r.get("nested") is True),
    ("entry page fallback", r.get("fallbackEntry") is True),
    ("style sheet MIME", (r.get("cssType") or "").startswith("text/css")),
    ("missing script is 404", r.get("missingScript") == 404),
    ("missing style sheet is 404", r.get("missingStyle") == 404),
    ("local storage survives restarts", r.get("runs") == n),
    ("cookie set across origins", bool(r.get("cookieAfter"))),
    ("server address handed over before the page's script", (r.get("config") or {}).get("servidor") == "http://127.0.0.1:5099"),
    ("the system's printers listed", {"Etiquetas-Balcão", "Recibos-Balcão"} <= {p.get("nome") for p in (r.get("printers") or {}).get("impressoras", [])}),
    ("a missing printer answers with the message and offers the dialog",
     (r.get("missingPrinter") or {}).get("situacao") == "falha" and (r.get("missingPrinter") or {}).get("oferecerDialogo") is True
     and "Etiquetas-Sumida não encontrada" in (r.get("missingPrinter") or {}).get("mensagem", "")),
    ("a bad print message is refused", "documento" in r.get("badPrint", "")),
]
if n == 1:
    checks.append(("fresh profile has no cookie", r.get("cookieBefore") is None))
else:
    first = json.load(open(f"{out}/report-1.json"))
    checks.append(("cookie survives restart", r.get("cookieBefore") == first.get("cookieAfter")))
bad = [name for name, ok in checks if not ok]
print(f"    run {n}: {len(checks) - len(bad)}/{len(checks)} checks passed")
if "error" in r or bad:
    print("    failed:", bad, "page error:", r.get("error"), file=sys.stderr)
    print(json.dumps(r, indent=2), file=sys.stderr)
    sys.exit(1)
PY
}

# save_download: the page's export asks for "../../relatorio.txt"; the save dialog must offer
# the plain name in the Downloads folder, and accepting it must write the file there
save_download() {
  local dialog=""
  for _ in $(seq 80); do
    dialog=$(xdotool search --onlyvisible --name '^Salvar arquivo$' 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && break
    sleep 0.25
  done
  [ -n "$dialog" ] || fail "no save dialog for the page's download"
  sleep 0.5
  import -window "$dialog" "$OUT/save-dialog.png" 2>/dev/null || true
  xdotool windowfocus "$dialog" 2>/dev/null || true
  xdotool key --window "$dialog" Return 2>/dev/null || xdotool key Return
  local saved=$HOME/Downloads/relatorio.txt
  for _ in $(seq 40); do [ -s "$saved" ] && break; sleep 0.25; done
  [ -s "$saved" ] || fail "download not saved as $saved (see $OUT/save-dialog.png)"
  grep -q "conteúdo exportado" "$saved" || fail "saved download has the wrong content"
  [ -z "$(find "$TMP" -name 'relatorio.txt' ! -path "$saved")" ] || fail "download written outside Downloads"
  echo "    download saved as $saved"
}

step "bridge, serving and cross-origin cookies (host test build)"
check_run 1
step "restart keeps local storage and the cookie"
check_run 2
grep -q "origin=tidewell://localhost" "$OUT/requests.log" || fail "server never saw the app origin"

# ---------------------------------------------------------------------------------------------
# Against the real back end: keyboard login in the window, then a restart that must come back
# straight into the frame on the stored session. The server takes a free port of its own (never
# the 5013 of a `make run` on this machine), and the window's profile points the client at it, as
# `tidewell --servidor` does: the UI built once talks to any server.
SERVER_BIN=${TIDEWELL_SERVER_BIN:-$BIN_DIR/tidewell-server}
[ -x "$SERVER_BIN" ] || fail "no tidewell-server at $SERVER_BIN: the login checks cannot run (build it first)"

# start_server <dir> <log>: a fresh database, the demo company, port 0; sets $server_url
start_server() {
  mkdir -p "$1/storage"
  "$SERVER_BIN" --listen 127.0.0.1:0 --db "sqlite:$1/tidewell.db" --storage "$1/storage" \
    --seed-demo --admin-user admin --admin-password "$PASSWORD" >"$2" 2>&1 &
  started+=("$!")
  server_url=""
  for _ in $(seq 150); do
    server_url=$(sed -n 's/^tidewell-server ouvindo em \(http:[^ ]*\)$/\1/p' "$2")
    [ -n "$server_url" ] && return
    sleep 0.1
  done
  fail "tidewell-server did not start, see $2"
}

PASSWORD="Host-e2e-$RANDOM$RANDOM"
start_server "$TMP/server" "$OUT/server.log"
SERVER_URL=$server_url

# A profile of its own, apart from the host test build's.
export HOME=$TMP/login XDG_DATA_HOME=$TMP/login/.local/share XDG_CACHE_HOME=$TMP/login/.cache \
  XDG_CONFIG_HOME=$TMP/login/.config XDG_STATE_HOME=$TMP/login/.local/state
mkdir -p "$XDG_CONFIG_HOME/com.tidewell.app"
printf '{"servidor": "%s"}\n' "$SERVER_URL" >"$XDG_CONFIG_HOME/com.tidewell.app/configuracoes.json"

# server_calls <from-line>: the request lines logged after that line, as "METHOD PATH STATUS"
server_calls() { tail -n +"$(($1 + 1))" "$OUT/server.log" | awk '$3 ~ /^\/api\// {print $2, $3, $4}'; }
# authenticated_ok <from-line>: a 200 on a route that needs the session cookie
authenticated_ok() {
  server_calls "$1" | grep -v -E '^[A-Z]+ /api/(Auth/v1/(login|refresh|logout)|Storage/arquivos/)' | grep -q -E ' 200$'
}

step "login with the keyboard against tidewell-server"
mark=$(wc -l <"$OUT/server.log")
start tidewell login-1.log
host=$pid
wid=$(wait_window "$host")
wait_paint "$wid" "$OUT/login-form.png"
# focus starts in the company code; Tab moves to user, then password; Enter submits
login_keys "$wid"
for _ in $(seq 120); do
  server_calls "$mark" | grep -q -E '^POST /api/Auth/v1/login 200$' && authenticated_ok "$mark" && break
  sleep 0.25
done
server_calls "$mark" | grep -q -E '^POST /api/Auth/v1/login 200$' || {
  import -window "$wid" "$OUT/login-failed.png" || true
  fail "no successful login in the server log (see $OUT/server.log, $OUT/login-failed.png)"
}
authenticated_ok "$mark" || fail "no authenticated call succeeded after login: the session cookie was not sent"
sleep 2
import -window "$wid" "$OUT/frame-after-login.png"
echo "    logged in; authenticated calls answered 200: $OUT/frame-after-login.png"
stop_host "$host"

step "restart opens the frame on the stored session"
mark=$(wc -l <"$OUT/server.log")
start tidewell login-2.log
host=$pid
wid=$(wait_window "$host")
for _ in $(seq 120); do authenticated_ok "$mark" && break; sleep 0.25; done
authenticated_ok "$mark" || fail "after restart no authenticated call succeeded (cookie lost?)"
server_calls "$mark" | grep -q -E '^POST /api/Auth/v1/login ' && fail "the restart logged in again"
wait_paint "$wid" "$OUT/frame-after-restart.png"
sleep 1
import -window "$wid" "$OUT/frame-after-restart.png"

step "every screen opens from the keyboard in the window and loads from the server"
# Ctrl+1..9 follow the menu's order, Ctrl+Tab the next entry; each screen must ask the server
# for its data. The dashboard, the start page, has loaded already and keeps its summary for 30 s. A click on the page header first, so no input field holds the focus.
screens=(
  "ctrl+2 usuarios GET /api/Usuarios/"
  "ctrl+3 clientes GET /api/Clientes/"
  "ctrl+4 novo-pedido -"
  "ctrl+5 pedidos GET /api/Pedidos/"
  "ctrl+6 produtos GET /api/Produtos/"
  "ctrl+7 tabelas-preco GET /api/Tabelacoes/"
  "ctrl+8 painel-producao GET /api/Pedidos/"
  "ctrl+9 conferencia GET /api/Pedidos/"
  "ctrl+Tab pagamentos GET /api/Pagamentos/v1"
  "ctrl+1 dashboard -"
)
mkdir -p "$OUT/screens"
source "$HERE/walk.sh"
walk_fixtures
for entry in "${screens[@]}"; do
  read -r key name method path <<<"$entry"
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 700 30 click 1
  xdotool key "$key"
  if [ "$method" != "-" ]; then
    for _ in $(seq 80); do
      server_calls "$mark" | grep -q -E "^$method ${path}[^ ]* 200$" && break
      sleep 0.25
    done
    server_calls "$mark" | grep -q -E "^$method ${path}[^ ]* 200$" || {
      import -window "$wid" "$OUT/screens/$name-failed.png" || true
      fail "$key: no '$method $path' answered 200 (see $OUT/screens/$name-failed.png)"
    }
  fi
  sleep 1.5
  import -window "$wid" "$OUT/screens/$name.png"
  echo "    $key $name: $OUT/screens/$name.png"
done
WALK_TAB_Y=134 walk_run
walk_intake
walk_export
stop_host "$host"
server_calls "$mark" | grep -q -E '^POST /api/Auth/v1/login ' && fail "the restart logged in again"
echo "    no login call on restart; session cookie accepted"

# The station's printers, then switching servers: same server, same profile first.
source "$HERE/printing.sh"
# Where the window puts them at 1280x800: the header's "Impressoras", its two selects and "Salvar";
# the orders list's search, its first row's "Visualizar pedido" and "Imprimir etiquetas";
# "Imprimir Etiquetas" of a 3-label dialog, "Recibo" of the details, "Imprimir Comprovante".
PRINT_IMPRESSORAS_X=1198 PRINT_IMPRESSORAS_Y=36 PRINT_SELECT_X=640 PRINT_SELECT_ETIQUETAS_Y=356
PRINT_SELECT_RECIBOS_Y=438 PRINT_SALVAR_X=802 PRINT_SALVAR_Y=574 PRINT_BUSCA_X=450 PRINT_BUSCA_Y=256
PRINT_ROW_Y=434 PRINT_VIEW_ROW_X=1135 PRINT_LABELS_ROW_X=1169 PRINT_LABELS_BUTTON_X=977 PRINT_LABELS_BUTTON_Y=518
PRINT_RECIBO_X=663 PRINT_RECIBO_Y=752 PRINT_COMPROVANTE_X=771 PRINT_COMPROVANTE_Y=727
print_checks
source "$HERE/servidor.sh"
servidor_checks

echo "host window checks passed"
