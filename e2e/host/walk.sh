# Sourced by run.sh; walk_run once the window is logged in against tidewell-server ($wid, $OUT, $PASSWORD,
# server_calls, fail; WALK_TAB_Y is the height of the order details' tab row): one order through
# the desktop window, from its details to the charge, the receipt, the production panel, its
# labels printed through the system dialog and focus mode.
# Screenshots go to $OUT/walk/ (look at them); the checks are on what the server answered and on
# the printed file.

walk_shot() { import -window "$wid" "$OUT/walk/$1.png"; echo "    $1: $OUT/walk/$1.png"; }

# walk_wait <from-line> <regex on "METHOD PATH STATUS"> <what>
walk_wait() {
  for _ in $(seq 80); do
    server_calls "$1" | grep -q -E "$2" && return
    sleep 0.25
  done
  walk_shot "failed"
  fail "$3: no '$2' in the server log"
}

# walk_dialog <title regex>: the window id of a visible top-level with that title
walk_dialog() {
  local d=""
  for _ in $(seq 60); do
    d=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$d" ] && { echo "$d"; return; }
    sleep 0.25
  done
  fail "no window titled $1"
}

# Before the screen walk, so every list already holds the order.
walk_fixtures() {
  mkdir -p "$OUT/walk"
  read -r walk_rol walk_c1 walk_c2 walk_c3 walk_c4 walk_cliente \
    < <(python3 "$HERE/fixtures.py" "$SERVER_URL" DEMO admin "$PASSWORD") || fail "fixtures for the walk"
  echo "    order $walk_rol for $walk_cliente, made through the API"
}

walk_run() {
  step "order details, charge, receipt (window)"
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 700 30 click 1
  xdotool key ctrl+5
  # The list was read during the screen walk and may come from the cache: no request to wait for.
  sleep 2
  # Enter opens the focused row once the list has painted it; a slow first paint gets another Enter.
  mark=$(wc -l <"$OUT/server.log")
  for _ in 1 2 3; do
    xdotool key Return
    for _ in $(seq 20); do
      server_calls "$mark" | grep -q "^GET /api/Pedidos/v1/obterTimelineResumida/$walk_rol 200$" && break 2
      sleep 0.25
    done
  done
  walk_wait "$mark" "^GET /api/Pedidos/v1/obterTimelineResumida/$walk_rol 200$" "details of order $walk_rol"
  sleep 1.5
  walk_shot details-geral
  # The tab row stays put (one body height for every tab): Produtos, Timeline, Detalhes.
  for tab in "produtos 320" "timeline 403" "detalhes 486"; do
    read -r name x <<<"$tab"
    xdotool mousemove --window "$wid" "$x" "$WALK_TAB_Y" click 1
    sleep 1
    walk_shot "details-$name"
  done
  xdotool mousemove --window "$wid" 246 "$WALK_TAB_Y" click 1
  sleep 0.5
  # F2 charges from the details; F6 cash, Enter to the confirmation, Enter to pay.
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 700 30
  xdotool key F2
  sleep 2
  walk_shot charge-1-method
  xdotool key F6
  sleep 0.5
  walk_shot charge-2-cash
  xdotool key Return
  sleep 1
  walk_shot charge-3-confirm
  xdotool key Return
  walk_wait "$mark" "^POST /api/Pagamentos/v1/registrar-manual 201$" "cash payment"
  sleep 1.5
  walk_shot charge-4-result
  # The result offers "Imprimir Recibo" with the focus: Enter opens the service receipt.
  xdotool key Return
  sleep 2
  walk_shot receipt
  xdotool key Escape
  sleep 0.5
  xdotool key Escape
  sleep 1

  step "production panel, labels through the system print dialog, focus mode (window)"
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 700 30 click 1
  xdotool key ctrl+8
  walk_wait "$mark" "^GET /api/Pedidos/v1[^ ]* 200$" "production queue"
  sleep 1.5
  walk_shot panel-queue
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 454 565 click 1
  walk_wait "$mark" "^GET /api/Pedidos/v1/$walk_rol 200$" "order $walk_rol in the panel"
  sleep 1.5
  walk_shot panel-order
  xdotool mousemove --window "$wid" 1047 303 click 1
  sleep 2
  walk_shot labels
  rm -f "$PWD/output.pdf"
  xdotool mousemove --window "$wid" 977 647 click 1
  print=$(walk_dialog '^(Print|Imprimir)$')
  sleep 1
  import -window "$print" "$OUT/walk/labels-print-dialog.png" || true
  # "Print to File" is the only printer under Xvfb: choose it and print.
  xdotool mousemove --window "$print" 83 86 click 1
  sleep 0.5
  xdotool mousemove --window "$print" 580 486 click 1
  for _ in $(seq 60); do [ -s "$PWD/output.pdf" ] && break; sleep 0.25; done
  [ -s "$PWD/output.pdf" ] || fail "the labels were not printed to $PWD/output.pdf"
  pdfinfo "$PWD/output.pdf" | grep -q "Title: *Etiquetas - ROL #$walk_rol" || fail "the printed file is not the labels of ROL $walk_rol"
  pages=$(pdfinfo "$PWD/output.pdf" | awk '/^Pages:/ {print $2}')
  [ "$pages" = 7 ] || fail "7 labels expected, the printed file has $pages pages"
  # through the dialog too, each page is the label's own size, not the dialog's default paper
  python3 "$HERE/pdfcheck.py" "$PWD/output.pdf" --pages 7 --size 60x30 || fail "labels printed through the dialog lost their size"
  mv "$PWD/output.pdf" "$OUT/walk/labels.pdf"
  echo "    labels printed: $OUT/walk/labels.pdf ($pages pages)"
  # The print dialog took the keyboard: a click on the labels dialog's title gives it back to the
  # page, then Escape closes the labels.
  xdotool mousemove --window "$wid" 351 155 click 1
  sleep 0.5
  xdotool key Escape
  sleep 2
  walk_shot panel-labels-closed
  # "Modo Foco": the panel fills the window (real full screen where a window manager grants it).
  xdotool mousemove --window "$wid" 1129 139
  sleep 0.5
  xdotool click 1
  sleep 2
  walk_shot panel-focus-mode
  changed=$(compare -metric AE "$OUT/walk/panel-labels-closed.png" "$OUT/walk/panel-focus-mode.png" null: 2>&1 || true)
  [ "${changed%%[^0-9]*}" -gt 50000 ] 2>/dev/null || fail "\"Modo Foco\" changed nothing in the window ($changed pixels)"
  xdotool key Escape
  sleep 1.5
  walk_shot panel-after-focus-mode
}

# The counter with the keyboard alone: a 5-garment order for the walk's customer, saved and paid
# in cash, every key counted.
walk_intake() {
  step "a 5-garment cash order at the counter, keys only (window)"
  local keys=0 mark code
  key() { keys=$((keys + 1)); xdotool key "$1"; }
  typed() { keys=$((keys + ${#1})); xdotool type --delay 60 "$1"; }
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 700 30 click 1
  key ctrl+4
  sleep 2.5
  typed "${walk_cliente:0:3}"
  walk_wait "$mark" "^GET /api/Clientes/v1[^ ]* 200$" "customer search"
  sleep 1.5
  key Down
  key Return
  walk_wait "$mark" "^GET /api/Tabelacoes/v1[^ ]* 200$" "the customer's price table"
  sleep 2
  walk_shot intake-customer
  for code in "$walk_c1" "$walk_c2" "$walk_c3" "$walk_c4" "$walk_c1"; do
    typed "$code"
    sleep 1
    key Return
    sleep 1
  done
  walk_shot intake-cart
  key ctrl+Return
  walk_wait "$mark" "^POST /api/Pedidos/v1 201$" "the order saved"
  sleep 2
  walk_shot intake-registered
  # "Cobrar Cliente" has the focus: Enter charges, F6 cash, Enter, Enter pays.
  key Return
  sleep 2.5
  key F6
  sleep 1
  key Return
  sleep 1.5
  key Return
  walk_wait "$mark" "^POST /api/Pagamentos/v1/registrar-manual 201$" "the cash payment at the counter"
  sleep 1.5
  walk_shot intake-paid
  echo "    keystrokes from the menu to the paid order: $keys (goal: 25 or fewer)"
  [ "$keys" -le 25 ] || fail "$keys keystrokes for the counter order"
  # "Concluir" closes the charge's result.
  xdotool key Return
  sleep 1
}

# The transactions of the walk exported from the window: the save dialog offers the file in the
# Downloads folder, and what is written there is a workbook with its one sheet "Dados".
walk_export() {
  step "transactions exported to a spreadsheet through the save dialog (window)"
  local mark dialog file
  mark=$(wc -l <"$OUT/server.log")
  xdotool mousemove --window "$wid" 96 510 click 1
  sleep 1.5
  # "Atualizar lista": the list may still hold what it read before the walk's payments.
  xdotool mousemove --window "$wid" 1055 221 click 1
  walk_wait "$mark" "^GET /api/Pagamentos/v1 200$" "transactions list"
  sleep 1.5
  walk_shot transactions
  xdotool mousemove --window "$wid" 1160 221 click 1
  dialog=$(walk_dialog '^Salvar arquivo$')
  sleep 0.5
  import -window "$dialog" "$OUT/walk/export-save-dialog.png" || true
  xdotool windowfocus "$dialog" 2>/dev/null || true
  xdotool key --window "$dialog" Return 2>/dev/null || xdotool key Return
  for _ in $(seq 40); do
    file=$(find "$HOME/Downloads" -name '*.xlsx' 2>/dev/null | head -n 1)
    [ -n "$file" ] && [ -s "$file" ] && break
    sleep 0.25
  done
  [ -n "$file" ] || fail "no spreadsheet saved in $HOME/Downloads"
  python3 - "$file" <<'PY' || fail "the saved file is not the transactions workbook"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
book = z.read("xl/workbook.xml").decode()
assert 'name="Dados"' in book, book
assert any(n.startswith("xl/worksheets/") for n in z.namelist())
PY
  cp "$file" "$OUT/walk/"
  echo "    saved $(basename "$file") in Downloads: a workbook with the sheet \"Dados\""
}
