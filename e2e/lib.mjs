// Shared pieces of the end-to-end runs: free ports, the real server, the UI build and Chromium.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { mkdtempSync, mkdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const E2E = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(E2E, '..');
export const OUT = join(E2E, 'out');
export const ADMIN = { company: 'DEMO', user: 'admin', password: process.env.TIDEWELL_E2E_ADMIN_PASSWORD || 'e2e-Admin-9417' };

/** The ports of this run: fixed by run.sh for all suites, else fresh ones. */
export async function runPorts() {
  const api = Number(process.env.E2E_API_PORT) || (await freePort());
  const ui = Number(process.env.E2E_UI_PORT) || (await freePort());
  return { api, ui };
}

export function freePort() {
  return new Promise((res, rej) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
    s.on('error', rej);
  });
}

export function serverBin() {
  const dir = process.env.TIDEWELL_BIN_DIR || join(ROOT, 'build', 'bin');
  const bin = join(dir, 'tidewell-server');
  if (!existsSync(bin)) throw new Error(`tidewell-server not found in ${dir} (set TIDEWELL_BIN_DIR)`);
  return bin;
}

const children = new Set();
export function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}
export function killAll() {
  for (const c of children) {
    try {
      c.kill('SIGTERM');
    } catch {
      /* already gone */
    }
  }
}
process.on('exit', killAll);
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => process.exit(130));

async function waitFor(check, what, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      if (await check()) return;
    } catch {
      /* not yet */
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Starts tidewell-server on loopback with a fresh SQLite database (or the given one). */
export async function startServer({ port, uiOrigin, dataDir, extraArgs = [] }) {
  const dir = dataDir ?? mkdtempSync(join(tmpdir(), 'tw-e2e-'));
  mkdirSync(join(dir, 'storage'), { recursive: true });
  const log = [];
  const child = track(
    spawn(serverBin(), [
      '--listen', `127.0.0.1:${port}`,
      '--db', `sqlite:${join(dir, 'tidewell.db')}`,
      '--storage', join(dir, 'storage'),
      '--seed-demo',
      '--admin-user', ADMIN.user,
      '--admin-password', ADMIN.password,
      '--allow-origin', uiOrigin,
      ...extraArgs,
    ], { stdio: ['ignore', 'pipe', 'pipe'] }),
  );
  child.stdout.on('data', (d) => log.push(String(d)));
  child.stderr.on('data', (d) => log.push(String(d)));
  const url = `http://127.0.0.1:${port}`;
  await waitFor(async () => {
    if (child.exitCode !== null) throw Object.assign(new Error(`server exited: ${log.join('')}`), { fatal: true });
    const r = await fetch(`${url}/api/Auth/v1/validate`);
    return r.status > 0;
  }, 'tidewell-server').catch((e) => {
    throw new Error(`${e.message}\n${log.join('')}`);
  });
  return {
    url,
    dir,
    log,
    async stop() {
      if (child.exitCode !== null) return;
      const gone = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      await gone;
    },
  };
}

/** Builds the UI against the given API address into e2e/out/ui-dist (ui/dist stays the product build). */
export function buildUi(apiUrl) {
  const outDir = join(OUT, 'ui-dist');
  // run.sh builds once for the whole run; every suite then starts its server on that address.
  if (process.env.E2E_UI_BUILT_FOR === apiUrl && existsSync(join(outDir, 'index.html'))) return outDir;
  execFileSync('npx', ['vite', 'build', '--logLevel', 'warn', '--outDir', outDir, '--emptyOutDir'], {
    cwd: join(ROOT, 'ui'),
    stdio: 'inherit',
    env: {
      ...process.env,
      VITE_TIDEWELL_ENV: 'development',
      VITE_TIDEWELL_API_URL: apiUrl,
      TIDEWELL_E2E_TRANSPORT_ENTRY: '1',
      // The postal-code lookup goes to the small fake a suite starts on this port.
      ...(process.env.E2E_CEP_PORT ? { VITE_TIDEWELL_CEP_URL: `http://127.0.0.1:${process.env.E2E_CEP_PORT}` } : {}),
    },
  });
  return outDir;
}

export async function serveUi(dir, port) {
  const child = track(spawn(process.execPath, [join(E2E, 'serve.mjs'), dir, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] }));
  const url = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(url)).ok, 'UI static server');
  return url;
}

/** A fresh Chromium profile each time (Debian's /usr/bin/chromium, no browser download). */
export async function launchContext(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tw-chromium-'));
  return chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
    viewport: { width: 1280, height: 800 },
    ...options,
  });
}
