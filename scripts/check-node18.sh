#!/usr/bin/env bash
# Builds and tests the UI under Debian 12's own Node 18, the node a stock Debian 12 installs, without
# touching the machine's node: Debian's nodejs and libnode108 (with the three JS libraries libnode
# loads at start) are unpacked into a work folder, and npm 10 (the newest that supports Node 18) is
# fetched from the npm registry. The UI is copied there, so the worktree's node_modules stay as they are.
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
  # Debian's libnode loads acorn, cjs-module-lexer and undici from /usr/share/nodejs, a path built
  # into the library. Pointing it (same length) at a link to the unpacked copy keeps the system's
  # /usr/share alone and needs no root.
  perl -pi -e 's{/usr/share/nodejs/}{/tmp/tw-node18-js/}g' "$root/usr/lib/x86_64-linux-gnu/libnode.so.108"
fi
ln -sfn "$root/usr/share/nodejs" /tmp/tw-node18-js

if [ ! -f "$work/npm/bin/npm-cli.js" ]; then
  echo "node18: baixando o npm 10"
  mkdir -p "$work/npm"
  tgz=$(cd "$work" && npm pack npm@10 --silent)
  tar -xzf "$work/$tgz" -C "$work/npm" --strip-components=1
fi

mkdir -p "$work/bin"
cat >"$work/bin/node" <<EOF
#!/bin/sh
LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH} exec $root/usr/bin/node "\$@"
EOF
for t in npm npx; do
  printf '#!/bin/sh\nexec %s/bin/node %s/npm/bin/%s-cli.js "$@"\n' "$work" "$work" "$t" >"$work/bin/$t"
done
chmod +x "$work"/bin/*
export PATH=$work/bin:$PATH
echo "node18: node $(node -v), npm $(npm -v)"
[ "$(node -v)" = v18.20.4 ] || { echo "node18: o node no PATH não é o do Debian" >&2; exit 1; }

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
