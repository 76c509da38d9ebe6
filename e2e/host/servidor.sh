# Sourced by run.sh once the window checks against the first server are done ($SERVER_BIN,
# $PASSWORD, $OUT, $TMP, start_server, start, wait_window, wait_paint, stop_host, fail, step).
# The same built client, pointed at a second server on another port: by `tidewell --servidor`,
# then by the login screen's "Servidor" field. The first server must see none of it.

# profile <dir>: a fresh user of this computer (settings, cookies, local storage)
profile() {
  export HOME=$1 XDG_DATA_HOME=$1/.local/share XDG_CACHE_HOME=$1/.cache XDG_CONFIG_HOME=$1/.config \
    XDG_STATE_HOME=$1/.local/state
  mkdir -p "$HOME"
}

# calls_on <log> <from-line>: "METHOD PATH STATUS" of the requests logged after that line
calls_on() { tail -n +"$(($2 + 1))" "$1" | awk '$3 ~ /^\/api\// {print $2, $3, $4}'; }

wait_call() { # wait_call <log> <from-line> <regex> <what>
  for _ in $(seq 120); do calls_on "$1" "$2" | grep -q -E "$3" && return; sleep 0.25; done
  import -window root "$OUT/servidor-failed.png" 2>/dev/null || true
  fail "$4: no '$3' in $1 (see $OUT/servidor-failed.png)"
}

servidor_checks() {
  step "tidewell --help and --version"
  "$BIN_DIR/tidewell" --help | grep -q -- '--servidor URL  endereço do servidor da loja' || fail "--help does not list --servidor"
  [ "$("$BIN_DIR/tidewell" --version)" = "tidewell 0.1.0" ] || fail "--version"
  "$BIN_DIR/tidewell" --servidor "ftp://x" 2>"$OUT/servidor-ruim.log" && fail "--servidor took ftp://x"
  grep -q "endereço do servidor inválido" "$OUT/servidor-ruim.log" || fail "no reason for a bad --servidor"

  step "one client build for any server: tidewell --servidor (window)"
  local url2 log2=$OUT/server2.log mark1 mark2 settings saved
  start_server "$TMP/server2" "$log2"
  url2=$server_url
  local rol2
  read -r rol2 _ < <(python3 "$HERE/fixtures.py" "$url2" DEMO admin "$PASSWORD" 2) ||
    fail "fixtures on the second server"

  profile "$TMP/servidor-flag"
  mark1=$(wc -l <"$OUT/server.log")
  mark2=$(wc -l <"$log2")
  start tidewell servidor-flag.log --servidor "$url2/"
  local host=$pid wid
  wid=$(wait_window "$host")
  wait_paint "$wid" "$OUT/servidor-flag-login.png"
  login_keys "$wid"
  wait_call "$log2" "$mark2" '^POST /api/Auth/v1/login 200$' "login through --servidor"
  wait_call "$log2" "$mark2" '^GET /api/Dashboard/v1/resumo 200$' "the frame after login through --servidor"
  sleep 2
  xdotool mousemove --window "$wid" 700 30 click 1
  xdotool key ctrl+5
  wait_call "$log2" "$mark2" '^GET /api/Pedidos/v1(\?[^ ]*)? 200$' "orders list through --servidor"
  sleep 1.5
  import -window "$wid" "$OUT/servidor-flag-pedidos.png"
  echo "    logged in and listed the orders of the server on $url2 (order $rol2): $OUT/servidor-flag-pedidos.png"
  stop_host "$host"
  [ -z "$(calls_on "$OUT/server.log" "$mark1")" ] || fail "the first server was called while --servidor pointed elsewhere"
  settings=$XDG_CONFIG_HOME/com.tidewell.app/configuracoes.json
  saved=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["servidor"])' "$settings")
  [ "$saved" = "$url2" ] || fail "--servidor saved '$saved'"

  step "the login screen's \"Servidor\" field changes it (window)"
  profile "$TMP/servidor-campo"
  mark1=$(wc -l <"$OUT/server.log")
  mark2=$(wc -l <"$log2")
  start tidewell servidor-campo.log
  host=$pid
  wid=$(wait_window "$host")
  wait_paint "$wid" "$OUT/servidor-campo-login.png"
  sleep 1
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  # from the company field: user, password, "Entrar", then "Servidor"
  xdotool key Tab Tab Tab Tab Return
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "$url2"
  import -window "$wid" "$OUT/servidor-campo.png"
  xdotool key Return
  # the host starts the page again with the new address
  sleep 3
  wait_paint "$wid" "$OUT/servidor-campo-reloaded.png"
  login_keys "$wid"
  wait_call "$log2" "$mark2" '^POST /api/Auth/v1/login 200$' "login after changing \"Servidor\""
  echo "    \"Servidor\" saved and the page started again against $url2"
  stop_host "$host"
  [ -z "$(calls_on "$OUT/server.log" "$mark1" | grep -v '^GET /api/Auth/v1/validate')" ] ||
    fail "the first server got a login after \"Servidor\" pointed elsewhere"
  saved=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["servidor"])' "$XDG_CONFIG_HOME/com.tidewell.app/configuracoes.json")
  [ "$saved" = "$url2" ] || fail "\"Servidor\" saved '$saved'"
}
