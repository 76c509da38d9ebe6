// The frame of one feature suite: a fresh server and database, the UI served from its own
// origin, one Chromium context, named checks and the pass/fail summary.
import { mkdirSync } from 'node:fs';
import { ADMIN, OUT, buildUi, killAll, launchContext, runPorts, serveUi, startServer } from './lib.mjs';

export { ADMIN, OUT };

export async function openSuite(name, { serverArgs } = {}) {
  const { api, ui: uiPort } = await runPorts();
  const uiOrigin = `http://127.0.0.1:${uiPort}`;
  const server = await startServer({ port: api, uiOrigin, extraArgs: serverArgs });
  const dist = buildUi(server.url);
  const ui = await serveUi(dist, uiPort);
  mkdirSync(OUT, { recursive: true });
  const context = await launchContext();
  const page = context.pages()[0] ?? (await context.newPage());
  page.setDefaultTimeout(10000);
  page.on('pageerror', (e) => console.log(`     page error: ${e.message}`));

  const results = [];
  console.log(`--- ${name}`);

  /** Calls the server directly with the administrator's session (for fixtures made through the API). */
  async function apiSession(user = ADMIN) {
    const r = await fetch(`${server.url}/api/Auth/v1/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ username: user.user, password: user.password, codigoEmpresa: user.company }),
    });
    if (!r.ok) throw new Error(`login ${r.status}: ${await r.text()}`);
    const cookie = (r.headers.getSetCookie?.() ?? []).map((c) => c.split(';')[0]).join('; ');
    return async function call(method, path, body) {
      const res = await fetch(`${server.url}${path}`, {
        method,
        headers: { Cookie: cookie, ...(body !== undefined ? { 'Content-Type': 'application/json' } : {}) },
        body: body !== undefined ? JSON.stringify(body) : undefined,
      });
      const text = await res.text();
      let json;
      try {
        json = JSON.parse(text);
      } catch {
        json = text;
      }
      return { status: res.status, body: json };
    };
  }

  async function login(p = page, user = ADMIN) {
    await p.goto(ui);
    await p.getByLabel('Código da Empresa').fill(user.company);
    await p.getByLabel('Usuário').fill(user.user);
    await p.getByLabel('Senha', { exact: true }).fill(user.password);
    await p.getByLabel('Senha', { exact: true }).press('Enter');
    await p.getByTestId('page-title').waitFor();
  }

  async function test(title, fn) {
    try {
      await fn();
      results.push([title, true]);
      console.log(`ok   ${title}`);
    } catch (err) {
      results.push([title, false]);
      console.log(`FAIL ${title}\n     ${String(err?.stack ?? err).split('\n').slice(0, 6).join('\n     ')}`);
    }
  }

  async function finish() {
    await context.close().catch(() => {});
    await server.stop();
    killAll();
    const passed = results.filter(([, ok]) => ok).length;
    const failed = results.length - passed;
    console.log(`${name}: ${passed} passed, ${failed} failed`);
    // A suite that ran no check has proved nothing.
    process.exit(failed || results.length === 0 ? 1 : 0);
  }

  return { server, ui, context, page, test, login, apiSession, finish };
}
