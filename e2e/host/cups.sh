# Sourced by run.sh: a throwaway cupsd of the test's own (own folder, own socket, never the
# system's service) with raw queues whose backend keeps what the host sends them, byte for byte
# (Debian's cupsd alone has no filter that would copy a raw job to a file: device).
#   cups_start <dir>            starts it; exports CUPS_SERVER (its socket) for the programs started after
#   cups_queue <name> <file>    a raw queue writing each job to <file>
#   cups_wait_idle              until every job has left the queue

cups_start() {
  CUPS_DIR=$1
  mkdir -p "$CUPS_DIR"/{etc/ppd,etc/ssl,spool/tmp,cache,log,run,out,bin/backend}
  # cupsd started as root runs its helpers as "lp": they must reach these folders
  chmod 755 "$CUPS_DIR" "$CUPS_DIR"/*
  chmod 1777 "$CUPS_DIR/spool/tmp" "$CUPS_DIR/out"
  # The helpers cupsd runs come from its ServerBin: Debian's, plus the one backend of this test.
  for d in /usr/lib/cups/*; do [ "$(basename "$d")" = backend ] || ln -s "$d" "$CUPS_DIR/bin/"; done
  cat >"$CUPS_DIR/bin/backend/arquivo" <<'SH'
#!/bin/sh
# arquivo:/path: the job as it came, into that file
[ $# -eq 0 ] && { echo 'file arquivo "Unknown" "Arquivo"'; exit 0; }
out=${DEVICE_URI#arquivo:}
if [ -n "$6" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi && mv "$out.part" "$out"
SH
  chmod 700 "$CUPS_DIR/bin/backend/arquivo"  # 0700: cupsd runs it as root
  cat >"$CUPS_DIR/etc/cups-files.conf" <<CONF
ServerRoot $CUPS_DIR/etc
RequestRoot $CUPS_DIR/spool
TempDir $CUPS_DIR/spool/tmp
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/run
ServerKeychain $CUPS_DIR/etc/ssl
AccessLog $CUPS_DIR/log/access_log
ErrorLog $CUPS_DIR/log/error_log
PageLog $CUPS_DIR/log/page_log
DataDir /usr/share/cups
ServerBin $CUPS_DIR/bin
DocumentRoot /usr/share/cups/doc-root
Printcap $CUPS_DIR/printcap
SystemGroup root $(id -gn)
CONF
  cat >"$CUPS_DIR/etc/cupsd.conf" <<CONF
Listen $CUPS_DIR/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
DefaultEncryption Never
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  /usr/sbin/cupsd -f -c "$CUPS_DIR/etc/cupsd.conf" -s "$CUPS_DIR/etc/cups-files.conf" \
    >"$CUPS_DIR/log/cupsd.out" 2>&1 &
  CUPS_PID=$!
  started+=("$CUPS_PID")
  export CUPS_SERVER=$CUPS_DIR/cups.sock
  # lpstat -r exits 0 either way: its words tell
  for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
  lpstat -r 2>/dev/null | grep -q "is running" || {
    cat "$CUPS_DIR/log/cupsd.out" "$CUPS_DIR/log/error_log" 2>/dev/null | tail -20
    fail "the test's own cupsd did not start"
  }
}

cups_queue() {
  rm -f "$2"
  lpadmin -p "$1" -E -v "arquivo:$2" -m raw 2>/dev/null || fail "lpadmin could not create the queue $1"
  cupsenable "$1" && cupsaccept "$1" || fail "queue $1 not enabled"
}

cups_wait_idle() {
  for _ in $(seq 120); do
    [ -z "$(lpstat -o 2>/dev/null)" ] && return
    sleep 0.25
  done
  lpstat -o >&2
  fail "jobs stayed in the test's CUPS queues"
}
