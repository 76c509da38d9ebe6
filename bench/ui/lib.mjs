// What every screen bench starts with: a real tidewell-server (TIDEWELL_BIN_DIR picks the binary),
// the UI built for it and served, an API session for the fixtures, and Chromium logged in through
// the form. Figures are taken inside the page; `pct` gives medians and p95.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ADMIN, ROOT, buildUi, freePort, killAll, serveUi, startServer } from '../../e2e/lib.mjs';

const require = createRequire(join(ROOT, 'e2e', 'package.json'));
const { chromium } = require('playwright-core');

export { ROOT };

export function pct(xs, p) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)];
}

/** Server, UI and API session; `post` answers the parsed body and throws on a refusal. */
export async function startBench() {
  const apiPort = await freePort();
  const uiPort = await freePort();
  const server = await startServer({ port: apiPort, uiOrigin: `http://127.0.0.1:${uiPort}`, extraArgs: ['--quiet'] });
  const ui = await serveUi(buildUi(server.url), uiPort);
  const login = await fetch(`${server.url}/api/Auth/v1/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: ADMIN.user, password: ADMIN.password, codigoEmpresa: ADMIN.company }),
  });
  const cookie = (login.headers.getSetCookie?.() ?? []).map((c) => c.split(';')[0]).join('; ');
  async function post(path, body) {
    const r = await fetch(server.url + path, {
      method: 'POST',
      headers: { Cookie: cookie, 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (r.status >= 300) throw new Error(`${path}: ${r.status} ${await r.text()}`);
    return r.json();
  }

  let browser;
  /** Chromium at 1366x768, logged in through the form, on the start page. */
  async function openPage() {
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
    // The machine may be shared: waits are generous, the figures are measured inside the page.
    page.setDefaultTimeout(90000);
    await page.goto(ui);
    await page.getByLabel('Código da Empresa').fill(ADMIN.company);
    await page.getByLabel('Usuário').fill(ADMIN.user);
    await page.getByLabel('Senha', { exact: true }).fill(ADMIN.password);
    await page.getByLabel('Senha', { exact: true }).press('Enter');
    await page.getByTestId('page-title').waitFor();
    return page;
  }

  async function finish() {
    await browser?.close();
    await server.stop();
    killAll();
  }

  return { server, post, openPage, finish };
}
