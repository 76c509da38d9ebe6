# Sourced by run.sh once the window is logged in against tidewell-server and stopped
# ($SERVER_URL, $PASSWORD, $OUT, $TMP, $CUPS_DIR, start, wait_window, wait_paint, stop_host, server_calls,
# walk_wait, fail, step). This computer's printers are chosen in "Impressoras" from the test's
# CUPS queues; then the labels of a 3-line order and its receipt go straight to them, with no
# dialog, at their own sizes. Coordinates are the window's at 1280x800 (PRINT_* in run.sh).

# completed_jobs <queue>: jobs the queue has finished (lpstat names it URL-encoded: Balc%C3%A3o)
completed_jobs() {
  local q
  q=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe="-"))' "$1")
  lpstat -W completed -o 2>/dev/null | grep -c -E "^($1|$q)-[0-9]+ " || true
}

# wait_file <path>: until the queue's backend has written it
wait_file() {
  for _ in $(seq 120); do [ -s "$1" ] && return; sleep 0.25; done
  import -window "$wid" "$OUT/print-failed.png" 2>/dev/null || true
  fail "nothing printed to $1 (see $OUT/print-failed.png, $CUPS_DIR/log/error_log)"
}

print_checks() {
  step "labels of a 3-line order and its receipt straight to the station's printers (window)"
  local rol mark labels=$CUPS_DIR/out/etiquetas.pdf receipt=$CUPS_DIR/out/recibo.pdf
  read -r rol _ < <(python3 "$HERE/fixtures.py" "$SERVER_URL" DEMO admin "$PASSWORD" 3) ||
    fail "fixtures for the printing checks"
  rm -f "$labels" "$receipt"
  local before_labels before_receipt
  before_labels=$(completed_jobs "Etiquetas-Balcão")
  before_receipt=$(completed_jobs "Recibos-Balcão")

  start tidewell print.log
  local host=$pid
  wid=$(wait_window "$host")
  mark=$(wc -l <"$OUT/server.log")
  wait_paint "$wid" "$OUT/print-start.png"
  sleep 1
  xdotool mousemove --window "$wid" 700 30 click 1
  xdotool key ctrl+5
  walk_wait "$mark" "^GET /api/Pedidos/v1(\?[^ ]*)? 200$" "orders list"
  sleep 1

  # "Impressoras" lists CUPS's queues by name after "Nenhuma": the first for labels, the second
  # for receipts; printing direct is the default.
  xdotool mousemove --window "$wid" "$PRINT_IMPRESSORAS_X" "$PRINT_IMPRESSORAS_Y" click 1
  sleep 2.5
  xdotool mousemove --window "$wid" "$PRINT_SELECT_X" "$PRINT_SELECT_ETIQUETAS_Y" click 1
  sleep 0.7
  xdotool key Down Return
  sleep 0.3
  xdotool mousemove --window "$wid" "$PRINT_SELECT_X" "$PRINT_SELECT_RECIBOS_Y" click 1
  sleep 0.7
  xdotool key Down Down Return
  sleep 0.3
  import -window "$wid" "$OUT/print-impressoras.png"
  xdotool mousemove --window "$wid" "$PRINT_SALVAR_X" "$PRINT_SALVAR_Y" click 1
  local settings=$XDG_CONFIG_HOME/com.tidewell.app/configuracoes.json chosen=""
  for _ in $(seq 40); do
    chosen=$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(c["impressoraEtiquetas"], c["impressoraRecibos"], c["imprimirDireto"])' "$settings" 2>/dev/null || true)
    [ "$chosen" = "Etiquetas-Balcão Recibos-Balcão True" ] && break
    sleep 0.25
  done
  [ "$chosen" = "Etiquetas-Balcão Recibos-Balcão True" ] || fail "\"Impressoras\" saved '$chosen' (see $OUT/print-impressoras.png)"
  echo "    \"Impressoras\": labels on Etiquetas-Balcão, receipts on Recibos-Balcão, printing direct"

  # The order by its number in the list's search: one row.
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" "$PRINT_BUSCA_X" "$PRINT_BUSCA_Y" click 1
  xdotool type --delay 40 "$rol"
  walk_wait "$mark" "^GET /api/Pedidos/v1 200$" "orders list searched for $rol"
  sleep 1.5
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" "$PRINT_LABELS_ROW_X" "$PRINT_ROW_Y" click 1
  walk_wait "$mark" "^GET /api/Pedidos/v1/$rol 200$" "labels of order $rol"
  sleep 2
  import -window "$wid" "$OUT/print-labels-dialog.png"
  # A double press: one job, never two.
  xdotool mousemove --window "$wid" "$PRINT_LABELS_BUTTON_X" "$PRINT_LABELS_BUTTON_Y" click --repeat 2 --delay 80 1
  wait_file "$labels"
  cups_wait_idle
  sleep 1
  import -window "$wid" "$OUT/print-labels-sent.png"
  xdotool search --onlyvisible --name '^(Print|Imprimir)$' >/dev/null 2>&1 && fail "a print dialog opened for direct printing"
  [ "$(($(completed_jobs "Etiquetas-Balcão") - before_labels))" -eq 1 ] ||
    fail "a double press sent $(($(completed_jobs "Etiquetas-Balcão") - before_labels)) label jobs"
  python3 "$HERE/pdfcheck.py" "$labels" --pages 3 --size 60x30 --title "Etiquetas - ROL #$rol" \
    --codes "$rol-01,$rol-02,$rol-03" || fail "the labels printed to Etiquetas-Balcão are wrong"
  xdotool key Escape
  sleep 1

  # Its receipt: the details ("Visualizar pedido"), "Recibo", "Imprimir Comprovante".
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 700 30 click 1
  xdotool mousemove --window "$wid" "$PRINT_VIEW_ROW_X" "$PRINT_ROW_Y" click 1
  walk_wait "$mark" "^GET /api/Pedidos/v1/obterTimelineResumida/$rol 200$" "details of order $rol"
  sleep 1.5
  xdotool mousemove --window "$wid" "$PRINT_RECIBO_X" "$PRINT_RECIBO_Y" click 1
  walk_wait "$mark" "^GET /api/Config/v1/empresa 200$" "the receipt of order $rol"
  sleep 1.5
  import -window "$wid" "$OUT/print-receipt-dialog.png"
  xdotool mousemove --window "$wid" "$PRINT_COMPROVANTE_X" "$PRINT_COMPROVANTE_Y" click 1
  wait_file "$receipt"
  cups_wait_idle
  sleep 1
  import -window "$wid" "$OUT/print-receipt-sent.png"
  [ "$(($(completed_jobs "Recibos-Balcão") - before_receipt))" -eq 1 ] || fail "the receipt was not one job"
  python3 "$HERE/pdfcheck.py" "$receipt" --pages 1 --width 80 --title "Comprovante de Serviço - ROL #$rol" ||
    fail "the receipt printed to Recibos-Balcão is wrong"
  stop_host "$host"
  cp "$labels" "$OUT/etiquetas-direto.pdf"
  cp "$receipt" "$OUT/recibo-direto.pdf"
}
