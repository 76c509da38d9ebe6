#!/usr/bin/env bash
# Builds and tests the UI under Debian 12's own Node 18 and npm 9.2, what a stock Debian 12 installs,
# without touching the machine's node: Debian's nodejs and libnode108 (with the three JS libraries
# libnode loads at start), and Debian's npm with the node-* packages it is made of, are unpacked
# into a work folder. The UI is copied there, so the worktree's node_modules stay as they are.
# Downloads packages, hence not part of `make test`.
#   scripts/check-node18.sh [work folder, default /tmp/tidewell-node18]   (TESTS=0: build only)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tidewell-node18}
nodever=18.20.4+dfsg-1~deb12u3
mkdir -p "$work/debs"
work=$(cd "$work" && pwd)
root=$work/root

if [ ! -x "$root/usr/bin/node" ]; then
  echo "node18: baixando o nodejs $nodever do Debian"
  (cd "$work/debs" && apt-get download -q "nodejs=$nodever" "libnode108=$nodever" \
    node-acorn node-cjs-module-lexer node-undici)
  for d in "$work"/debs/*.deb; do dpkg -x "$d" "$root"; done
fi

# Debian's npm is npm 9.2 split into Debian packages: npm itself and the node-* (and libjs-*)
# packages it depends on, all architecture-independent files under /usr/share/nodejs.
npmver=9.2.0~ds1-1
if [ ! -f "$root/usr/share/nodejs/npm/bin/npm-cli.js" ]; then
  echo "node18: baixando o npm $npmver do Debian e os pacotes node-* dele"
  mapfile -t parts < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances npm | grep -E '^(node-|libjs-)' | sort -u)
  mkdir -p "$work/debs-npm"
  (cd "$work/debs-npm" && apt-get download -q "npm=$npmver" "${parts[@]}")
  for d in "$work"/debs-npm/*.deb; do dpkg -x "$d" "$root"; done
fi

# Debian's libnode loads acorn, cjs-module-lexer and undici from /usr/share/nodejs, a path built
# into the library. Pointing it (same length) at a link to the unpacked copy keeps the system's
# /usr/share alone and needs no root (a library already pointed there is left as it is).
perl -pi -e 's{/usr/share/nodejs/}{/tmp/tw-node18-js/}g' "$root/usr/lib/x86_64-linux-gnu/libnode.so.108"
ln -sfn "$root/usr/share/nodejs" /tmp/tw-node18-js

mkdir -p "$work/bin"
cat >"$work/bin/node" <<EOF
#!/bin/sh
LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH} exec $root/usr/bin/node "\$@"
EOF
# Debian's node also looks for modules in /usr/lib/nodejs and the architecture's folder, which the
# patched path above leaves out: NODE_PATH points at the unpacked copies.
for t in npm npx; do
  printf '#!/bin/sh\nNODE_PATH=%s exec %s/bin/node %s/usr/share/nodejs/npm/bin/%s-cli.js "$@"\n' \
    "$root/usr/lib/nodejs:$root/usr/lib/x86_64-linux-gnu/nodejs:$root/usr/share/nodejs" "$work" "$root" "$t" >"$work/bin/$t"
done
chmod +x "$work"/bin/*
export PATH=$work/bin:$PATH
echo "node18: node $(node -v), npm $(npm -v)"
[ "$(node -v)" = v18.20.4 ] || { echo "node18: o node no PATH não é o do Debian" >&2; exit 1; }
[ "$(npm -v)" = 9.2.0 ] || { echo "node18: o npm no PATH não é o do Debian (9.2.0)" >&2; exit 1; }

rm -rf "$work/ui"
mkdir -p "$work/ui"
(cd "$repo/ui" && tar --exclude=./node_modules --exclude=./dist --exclude='*.tsbuildinfo' -cf - .) |
  (cd "$work/ui" && tar -xf -)
cd "$work/ui"
# engine-strict: a package whose declared engines leave Node 18 out fails the install.
npm ci --no-audit --no-fund --engine-strict
npx tsc -b
export VITE_TIDEWELL_ENV=${TIDEWELL_ENV:-development}
npx vite build
[ "${TESTS:-1}" = 0 ] || npx vitest run

# The end-to-end driver: installs under Node 18 and drives Debian's Chromium.
rm -rf "$work/e2e"
mkdir -p "$work/e2e"
cp "$repo/e2e/package.json" "$repo/e2e/package-lock.json" "$work/e2e/"
cd "$work/e2e"
npm ci --no-audit --no-fund --engine-strict
node --input-type=module -e "
import { chromium } from 'playwright-core';
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const p = await b.newPage();
await p.setContent('<p>ok</p>');
if ((await p.textContent('p')) !== 'ok') throw new Error('playwright-core');
await b.close();"
echo "node18: UI compilada e testada sob o node $(node -v)"
