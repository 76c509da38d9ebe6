#!/usr/bin/env bash
# `make package`: the Debian packages of the two programs, from the build's executables, into
# $BUILD_DIR/packages: tidewell (the client: executable, .desktop entry, icon) and tidewell-server
# (the service: systemd unit with its own system user, settings in /etc/tidewell, data in
# /var/lib/tidewell). Their dependencies come from the shared libraries the executables link
# (dpkg-shlibdeps); lintian then checks them and any error fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${BUILD_DIR:-build}
bin=$build/bin
out=$build/packages
here=$repo/packaging
for p in "$bin/tidewell" "$bin/tidewell-server"; do
  [ -x "$p" ] || { echo "package: $p não existe; rode make build" >&2; exit 1; }
done
version=$("$bin/tidewell-server" --version | awk '{ print $2 }')
arch=$(dpkg --print-architecture)
maintainer="Tidewell <suporte@tidewell.com.br>"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"

# The package's executable: stripped (the build keeps its line tables for backtraces).
put_binary() { install -D -m 0755 "$1" "$2" && strip --strip-unneeded --remove-section=.comment "$2"; }

# Files every package carries: the copyright and a changelog in Debian's format.
put_docs() { # root package
  local doc=$1/usr/share/doc/$2
  install -d -m 0755 "$doc"
  install -m 0644 "$here/copyright" "$doc/copyright"
  {
    echo "$2 ($version) unstable; urgency=medium"
    echo
    echo "  * Built from the Tidewell repository by make package."
    echo
    echo " -- $maintainer  $(date -R -u -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}")"
  } | gzip -9n >"$doc/changelog.gz"
  chmod 0644 "$doc/changelog.gz"
}

# Depends: the packages of the shared libraries the executable links, plus `extra`.
depends() { # package executable extra
  local d=$work/shlibs-$1
  mkdir -p "$d/debian"
  printf 'Source: tidewell\nMaintainer: %s\n\nPackage: %s\nArchitecture: any\n' "$maintainer" "$1" >"$d/debian/control"
  local shlibs
  shlibs=$(cd "$d" && dpkg-shlibdeps -O -e"$2" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  [ -n "$shlibs" ] || { echo "package: dpkg-shlibdeps found no library for $2" >&2; exit 1; }
  echo "$shlibs${3:+, $3}"
}

control() { # root package depends recommends description...
  local root=$1 pkg=$2 deps=$3 recs=$4
  shift 4
  install -d -m 0755 "$root/DEBIAN"
  {
    echo "Package: $pkg"
    echo "Version: $version"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
    echo "Depends: $deps"
    [ -z "$recs" ] || echo "Recommends: $recs"
    echo "Section: misc"
    echo "Priority: optional"
    echo "Homepage: https://tidewell.com.br"
    printf 'Description: %s\n' "$1"
    shift
    for line in "$@"; do printf ' %s\n' "$line"; done
  } >"$root/DEBIAN/control"
}

# ---------- tidewell: the client ----------
root=$work/tidewell
put_binary "$bin/tidewell" "$root/usr/bin/tidewell"
install -D -m 0644 "$here/tidewell/tidewell.desktop" "$root/usr/share/applications/tidewell.desktop"
install -D -m 0644 "$repo/ui/public/app-icon.png" "$root/usr/share/icons/hicolor/512x512/apps/tidewell.png"
put_docs "$root" tidewell
control "$root" tidewell "$(depends tidewell "$root/usr/bin/tidewell")" "fonts-dejavu-core, fonts-noto-color-emoji" \
  "laundry management: the counter's desktop client" \
  "Tidewell runs a laundry: counter intake of orders, garment labels," \
  "production stages, check-out, payments, catalogue, users and a monthly" \
  "dashboard, in Brazilian Portuguese. This is the desktop client (GTK and" \
  "WebKitGTK); it talks to a tidewell-server."

# ---------- tidewell-server: the service ----------
root=$work/tidewell-server
put_binary "$bin/tidewell-server" "$root/usr/bin/tidewell-server"
install -D -m 0644 "$here/tidewell-server/tidewell-server.service" "$root/lib/systemd/system/tidewell-server.service"
install -D -m 0644 "$here/tidewell-server/tidewell-server.conf" "$root/etc/tidewell/tidewell-server.conf"
put_docs "$root" tidewell-server
install -m 0644 "$here/tidewell-server/README.Debian" "$root/usr/share/doc/tidewell-server/README.Debian"
control "$root" tidewell-server "$(depends tidewell-server "$root/usr/bin/tidewell-server" "adduser, tzdata")" "" \
  "laundry management: the back-end service" \
  "Tidewell runs a laundry: counter intake of orders, garment labels," \
  "production stages, check-out, payments, catalogue, users and a monthly" \
  "dashboard, in Brazilian Portuguese. This is the service the desktop" \
  "clients talk to (REST over HTTP), on SQLite or PostgreSQL, run by systemd" \
  "as its own user, with daily backups. Backups of a PostgreSQL database" \
  "need the postgresql-client package."
echo "Suggests: postgresql-client" >>"$root/DEBIAN/control"
echo /etc/tidewell/tidewell-server.conf >"$root/DEBIAN/conffiles"
for s in postinst prerm postrm; do install -m 0755 "$here/tidewell-server/$s" "$root/DEBIAN/$s"; done

for pkg in tidewell tidewell-server; do
  dpkg-deb --root-owner-group -Zxz --build "$work/$pkg" "$out/${pkg}_${version}_${arch}.deb" >/dev/null
done

# lintian: errors fail the package; warnings are shown.
status=0
lintian --tag-display-limit 0 "$out"/*.deb >"$out/lintian.txt" 2>&1 || status=$?
cat "$out/lintian.txt"
if grep -q '^E: ' "$out/lintian.txt" || [ "$status" -ge 2 ]; then
  echo "package: lintian reports errors (above)" >&2
  exit 1
fi
ls -1 "$out"/*.deb
