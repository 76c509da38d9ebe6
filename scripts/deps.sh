#!/usr/bin/env bash
# Installs what is missing: `deps.sh run` the Debian packages of deps/apt-packages.txt and the UI's
# npm packages (building and running); `deps.sh test` also deps/apt-packages-test.txt and the
# end-to-end project's npm packages (tests and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-run}
lists=(deps/apt-packages.txt)
npm_dirs=(ui)
if [ "$what" = test ]; then
  lists+=(deps/apt-packages-test.txt)
  npm_dirs+=(e2e)
fi

# The Debian packages are looked up again only when a list or the system's package database
# changed since the last complete check (a second `make run` then spends no time here).
stamp_dir=${BUILD_DIR:-build}
apt_stamp=$stamp_dir/.deps-$what.ok
checked=1
for f in "${lists[@]}" /var/lib/dpkg/status; do
  [ "$f" -nt "$apt_stamp" ] && checked=0
done
command -v npm >/dev/null 2>&1 || checked=0

if [ "$checked" = 0 ]; then
  # One dpkg query for all: a package counts as present when installed or provided by an installed
  # one (NodeSource's nodejs provides npm, and Debian's npm conflicts with it).
  declare -A present=()
  while IFS='|' read -r name status provides; do
    [[ $status == *" installed" ]] || continue
    present[$name]=1
    IFS=',' read -ra provided <<<"$provides"
    for p in "${provided[@]}"; do
      p=${p%%(*}; p=${p// /}
      [ -n "$p" ] && present[$p]=1
    done
  done < <(dpkg-query -W -f='${Package}|${Status}|${Provides}\n' 2>/dev/null)
  # Debian's npm is installed only where no npm runs at all: a Node installed outside dpkg brings its
  # own, and Debian's npm would pull Debian's nodejs 18 in beside it.
  command -v npm >/dev/null 2>&1 && present[npm]=1

  missing=()
  while read -r p; do
    [ -n "${present[$p]:-}" ] || missing+=("$p")
  done < <(grep -h -v -E '^\s*(#|$)' "${lists[@]}")

  if ((${#missing[@]})); then
    echo "deps: instalando ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    # Packages that start a system service on install: the tests run their own throwaway
    # instances, so a service this step brought in is stopped and kept from starting at boot.
    for p in "${missing[@]}"; do
      case $p in
        postgresql) svc=postgresql ;;
        nginx-light | nginx) svc=nginx ;;
        cups-daemon) svc=cups ;;
        *) continue ;;
      esac
      if [ -d /run/systemd/system ]; then
        $SUDO systemctl disable --now "$svc" >/dev/null 2>&1 || true
      else
        $SUDO service "$svc" stop >/dev/null 2>&1 || true
        $SUDO update-rc.d "$svc" disable >/dev/null 2>&1 || true
      fi
      echo "deps: serviço $svc parado e desativado (os testes usam instâncias próprias)"
    done
  fi

  mkdir -p "$stamp_dir"
  touch "$apt_stamp"
fi

# npm ci only when the lock file changed since the last install
for dir in "${npm_dirs[@]}"; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.tidewell-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
    echo "deps: npm ci em $dir"
    (cd "$dir" && npm ci --no-audit --no-fund)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
