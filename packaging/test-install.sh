#!/usr/bin/env bash
# The server package on a fresh Debian 12, leaving this machine untouched: a throwaway copy of a
# Debian 12 root (debootstrap from Debian's archive, cached outside the repository) is booted
# with systemd-nspawn (its own systemd, no network), the package is installed with apt there and:
#   - the service runs as its own user and answers /api/health; the install says how to get the
#     administrator's password, and no password reaches the journal or a world-readable file;
#   - the folders and the settings have their modes; `user reset-password` and `backup` work as
#     the package's README says;
#   - it answers again after `systemctl restart`, with the same data;
#   - `apt remove` stops it and keeps the data; `apt purge` deletes data and settings.
# The packages come from $BUILD_DIR/packages (made by `make package` when missing).
#   TIDEWELL_ROOTFS_CACHE  where the Debian 12 root is kept (/var/cache/tidewell-test-install)
# Needs root, debootstrap and systemd-container (deps/apt-packages-test.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${BUILD_DIR:-build}
cache=${TIDEWELL_ROOTFS_CACHE:-/var/cache/tidewell-test-install}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
started=$(date +%s)

passed=0
fail() { echo "FAIL: $*"; exit 1; }
ok() { echo "ok - $*"; passed=$((passed + 1)); }

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, systemd-nspawn)"
for t in debootstrap systemd-nspawn nsenter; do command -v "$t" >/dev/null || fail "$t is not installed"; done

deb=$(ls "$build"/packages/tidewell-server_*.deb 2>/dev/null | tail -n 1 || true)
if [ -z "$deb" ]; then
  make package >/dev/null
  deb=$(ls "$build"/packages/tidewell-server_*.deb | tail -n 1)
fi

# The packages the server's package depends on, installed in the root up front: the container
# has no network, as a service under test should not need one.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*)//' -e 's/ //g' | grep . | sort -u)
include=systemd,systemd-sysv,dbus,$(echo "$depends" | paste -sd,)

base=$cache/bookworm
if [ ! -x "$base/lib/systemd/systemd" ]; then
  echo "test-install: debootstrap do Debian 12 em $base (uma vez; fica em cache)"
  rm -rf "$base.partial"
  mkdir -p "$cache"
  debootstrap --variant=minbase --include="$include" bookworm "$base.partial" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log"; fail "debootstrap failed"; }
  mv "$base.partial" "$base"
fi
missing=()
for p in $depends; do
  chroot "$base" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed$' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "test-install: instalando ${missing[*]} na raiz em cache"
  cp /etc/resolv.conf "$base/etc/resolv.conf"
  chroot "$base" apt-get update -qq
  chroot "$base" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  chroot "$base" apt-get clean
fi

# A copy for this run only.
root=$(mktemp -d "$cache/run-XXXXXX")
nspawn=""
cleanup() {
  if [ -n "$nspawn" ] && kill -0 "$nspawn" 2>/dev/null; then
    kill "$nspawn" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$nspawn" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$nspawn" 2>/dev/null || true
  fi
  rm -rf "$root" "$root.console"
}
trap cleanup EXIT
cp -a "$base/." "$root/"
cp "$deb" "$root/root/tidewell-server.deb"

# Booted without the host's systemd (there may be none): no registration, no scope of its own.
systemd-nspawn -D "$root" --boot --private-network --register=no --keep-unit --quiet \
  --machine="tw-install-$$" >"$root.console" 2>&1 </dev/null &
nspawn=$!
init=""
for _ in $(seq 300); do
  init=$(pgrep -P "$nspawn" -x systemd || true)
  [ -n "$init" ] && break
  sleep 0.1
done
[ -n "$init" ] || { cat "$root.console"; fail "the container did not boot"; }
inside() { nsenter -t "$init" -m -u -i -n -p -- /bin/bash -c "$1"; }
state=""
for _ in $(seq 600); do
  state=$(inside 'systemctl is-system-running 2>/dev/null' || true)
  [ "$state" = running ] || [ "$state" = degraded ] && break
  sleep 0.2
done
[ "$state" = running ] || [ "$state" = degraded ] || fail "the container's systemd is \"$state\" after 120 s"
booted=$(($(date +%s) - started))

health() {
  inside 'for i in $(seq 150); do
    reply=$(timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/5013 && printf \"GET /api/health HTTP/1.0\r\n\r\n\" >&3 && cat <&3" 2>/dev/null) &&
      [[ $reply == *"\"servico\":\"tidewell-server\""* ]] && exit 0
    sleep 0.2
  done; exit 1'
}

# --- install ---
out=$(inside 'DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends /root/tidewell-server.deb 2>&1') ||
  { echo "$out"; fail "apt-get install failed"; }
grep -q "runuser -u tidewell -- tidewell-server user reset-password" <<<"$out" ||
  { echo "$out"; fail "the install does not say how to get the administrator's password"; }
[ "$(inside 'systemctl is-active tidewell-server')" = active ] || fail "the service is not active after install"
health || { inside 'journalctl -u tidewell-server --no-pager | tail -n 20'; fail "no /api/health answer after install"; }
[ "$(inside 'systemctl is-enabled tidewell-server')" = enabled ] || fail "the service is not enabled"
ok "apt install: service enabled, active, answering /api/health"

runs_as=$(inside 'pid=$(systemctl show tidewell-server -p MainPID --value); echo "$(stat -c %U /proc/$pid) $(cat /proc/$pid/comm)"')
[ "$runs_as" = "tidewell tidewell-server" ] || fail "the service runs as: $runs_as"
[ "$(inside 'stat -c "%U %a" /var/lib/tidewell')" = "tidewell 700" ] || fail "/var/lib/tidewell: $(inside 'stat -c "%U %a" /var/lib/tidewell')"
[ "$(inside 'stat -c "%U %G %a" /etc/tidewell/tidewell-server.conf')" = "root tidewell 640" ] || fail "settings file mode"
[ "$(inside 'stat -c "%U %a" /var/lib/tidewell/tidewell.db')" = "tidewell 600" ] || fail "database mode"
inside 'journalctl --no-pager | grep -qi "senha gerada"' && fail "a generated password reached the journal"
hard=$(inside 'systemctl show tidewell-server -p ProtectSystem -p NoNewPrivileges -p PrivateTmp | sort | paste -sd " "')
[ "$hard" = "NoNewPrivileges=yes PrivateTmp=yes ProtectSystem=strict" ] || fail "hardening: $hard"
ok "runs as tidewell; data 0700, database 0600, settings 0640 root:tidewell; ProtectSystem=strict, NoNewPrivileges, PrivateTmp; no password in the journal"

pw=$(inside 'runuser -u tidewell -- tidewell-server user reset-password --db sqlite:/var/lib/tidewell/tidewell.db --code DEMO --user admin')
grep -q "Nova senha (anote, não será mostrada de novo): ." <<<"$pw" || { echo "$pw"; fail "reset-password"; }
login=$(inside "timeout 5 bash -c 'exec 3<>/dev/tcp/127.0.0.1/5013; body=\"{\\\"codigoEmpresa\\\":\\\"DEMO\\\",\\\"username\\\":\\\"admin\\\",\\\"password\\\":\\\"${pw##*: }\\\"}\"; printf \"POST /api/Auth/v1/login HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: %s\r\n\r\n%s\" \${#body} \"\$body\" >&3; head -n 1 <&3'")
[[ $login == *" 200 "* ]] || fail "the new password does not log in: $login"
b=$(inside 'runuser -u tidewell -- tidewell-server --config /etc/tidewell/tidewell-server.conf backup')
grep -q "^backup gravado: /var/lib/tidewell/backups/tidewell-.*\.tar\.gz" <<<"$b" || { echo "$b"; fail "backup"; }
ok "reset-password gives a password that logs in; a backup goes to /var/lib/tidewell/backups"

# --- restart ---
before=$(inside 'systemctl show tidewell-server -p MainPID --value')
inside 'systemctl restart tidewell-server'
health || fail "no /api/health answer after restart"
after=$(inside 'systemctl show tidewell-server -p MainPID --value')
[ "$before" != "$after" ] || fail "the service was not restarted"
login=$(inside "timeout 5 bash -c 'exec 3<>/dev/tcp/127.0.0.1/5013; body=\"{\\\"codigoEmpresa\\\":\\\"DEMO\\\",\\\"username\\\":\\\"admin\\\",\\\"password\\\":\\\"${pw##*: }\\\"}\"; printf \"POST /api/Auth/v1/login HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: %s\r\n\r\n%s\" \${#body} \"\$body\" >&3; head -n 1 <&3'")
[[ $login == *" 200 "* ]] || fail "after restart the password no longer logs in: $login"
ok "systemctl restart: a new process answers, the data kept"

# --- remove keeps the data, purge deletes it ---
inside 'DEBIAN_FRONTEND=noninteractive apt-get remove -y tidewell-server >/dev/null 2>&1' || fail "apt-get remove failed"
[ "$(inside 'systemctl is-active tidewell-server')" != active ] || fail "the service still runs after remove"
inside 'test -s /var/lib/tidewell/tidewell.db && test -d /var/lib/tidewell/backups && test -f /etc/tidewell/tidewell-server.conf' ||
  fail "remove deleted data or settings"
ok "apt remove: stopped; database, backups and settings kept"
inside 'DEBIAN_FRONTEND=noninteractive apt-get purge -y tidewell-server >/dev/null 2>&1' || fail "apt-get purge failed"
inside 'test ! -e /var/lib/tidewell && test ! -e /etc/tidewell && test ! -e /lib/systemd/system/tidewell-server.service' ||
  fail "purge left $(inside 'ls -d /var/lib/tidewell /etc/tidewell 2>/dev/null | paste -sd " "')"
ok "apt purge: data, settings and unit gone"

echo "test-install: $(($(date +%s) - started)) s (container booted in ${booted} s)"
echo "$passed passed, 0 failed"
