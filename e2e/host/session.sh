# The common start of the host window's test scripts, sourced once HERE, BIN_DIR and OUT are set:
# their own X server and session bus (both gone when the script ends), a throwaway home, the
# window's title, the processes to stop at the end, `fail`/`step` (a script may redefine them),
# and the window's two first steps: `wait_window` and `login_keys`.
if [ -z "${TIDEWELL_E2E_HOST_INNER:-}" ]; then
  export TIDEWELL_E2E_HOST_INNER=1 TIDEWELL_BIN_DIR=$BIN_DIR
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

TITLE="Tidewell - Sistema de Gestão de Lavanderia"
rm -rf "$OUT" && mkdir -p "$OUT"
TMP=$(mktemp -d)
export HOME=$TMP/home XDG_DATA_HOME=$TMP/home/.local/share XDG_CACHE_HOME=$TMP/home/.cache \
  XDG_CONFIG_HOME=$TMP/home/.config XDG_STATE_HOME=$TMP/home/.local/state NO_AT_BRIDGE=1
mkdir -p "$HOME"

started=()
cleanup() {
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
step() { echo "--- $*"; }

# wait_window <pid> -> window id of the visible window with the exact title
wait_window() {
  local pid=$1 ids
  for _ in $(seq 240); do
    kill -0 "$pid" 2>/dev/null || fail "host exited before opening its window"
    ids=$(xdotool search --onlyvisible --name "^${TITLE}\$" 2>/dev/null || true)
    [ -n "$ids" ] && { echo "$ids"; return; }
    sleep 0.25
  done
  fail "no window titled \"$TITLE\""
}

# login_keys <window>: company, user, password (PASSWORD), Enter, from the company field
login_keys() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.5
  xdotool type --delay 40 "DEMO"
  xdotool key Tab
  xdotool type --delay 40 "admin"
  xdotool key Tab
  xdotool type --delay 40 "$PASSWORD"
  xdotool key Return
}
