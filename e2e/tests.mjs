// End-to-end checks of the client core in Chromium against a real tidewell-server, with the UI
// served from a different origin than the server.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { ADMIN, OUT, buildUi, killAll, launchContext, runPorts, serveUi, startServer } from './lib.mjs';

const results = [];
async function test(name, fn) {
  try {
    await fn();
    results.push([name, true]);
    console.log(`ok   ${name}`);
  } catch (err) {
    results.push([name, false]);
    console.log(`FAIL ${name}\n     ${String(err?.stack ?? err).split('\n').slice(0, 6).join('\n     ')}`);
  }
}

const { api: apiPort, ui: uiPort } = await runPorts();
const uiOrigin = `http://127.0.0.1:${uiPort}`;
let server = await startServer({ port: apiPort, uiOrigin });
const dist = buildUi(server.url);
const ui = await serveUi(dist, uiPort);
mkdirSync(OUT, { recursive: true });

const context = await launchContext();
const page = context.pages()[0] ?? (await context.newPage());
const apiCalls = [];
page.on('request', (r) => {
  if (r.url().startsWith(server.url)) apiCalls.push(new URL(r.url()).pathname);
});
page.setDefaultTimeout(10000);
page.on('pageerror', (e) => console.log(`     page error: ${e.message}`));

async function fillLogin(p, password = ADMIN.password) {
  await p.getByLabel('Código da Empresa').fill(ADMIN.company.toLowerCase() + ' ');
  await p.getByLabel('Usuário').fill(ADMIN.user);
  await p.getByLabel('Senha', { exact: true }).fill(password);
  await p.getByLabel('Senha', { exact: true }).press('Enter');
}

const title = () => page.getByTestId('page-title').textContent();
let loginAnswer;

await test('wrong password shows the server message', async () => {
  const direct = await fetch(`${server.url}/api/Auth/v1/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: ADMIN.user, password: 'wrong-password', codigoEmpresa: ADMIN.company }),
  });
  const body = await direct.json().catch(() => ({}));
  const expected = body.processMessage || body.message || 'Usuário ou senha incorretos. Verifique suas credenciais e tente novamente.';
  await page.goto(ui);
  await fillLogin(page, 'wrong-password');
  await page.getByRole('alert').waitFor();
  assert.equal((await page.getByRole('alert').textContent()).trim(), expected);
});

await test('a good login opens the frame on Dashboard or Início by permission', async () => {
  const answer = page.waitForResponse((r) => r.url().endsWith('/api/Auth/v1/login') && r.request().method() === 'POST');
  await page.getByLabel('Senha', { exact: true }).fill('');
  await fillLogin(page);
  loginAnswer = await (await answer).json();
  const dashboard = (loginAnswer.lstModulos ?? []).some(
    (m) => /access\s*control/i.test(m.desModulo) && (m.lstPaginas ?? []).some((p) => /dashboard/i.test(p.desPagina) && /[YEQ]/i.test(p.flgAcesso ?? '')),
  );
  await page.getByTestId('page-title').waitFor();
  assert.equal(await title(), dashboard ? 'Dashboard' : 'Início');
});

await test('a reload keeps the session without a login call', async () => {
  apiCalls.length = 0;
  await page.reload();
  await page.getByTestId('page-title').waitFor();
  await page.waitForTimeout(300);
  assert.ok(!apiCalls.some((p) => p.endsWith('/login') || p.endsWith('/validate')), `calls: ${apiCalls.join(', ')}`);
});

// A fresh browser whose requests for `script` wait until `release()`; `hold()` holds the next
// ones again. The logins the page sends are kept in `logins`.
async function pageHolding(script) {
  const ctx = await launchContext();
  const p = ctx.pages()[0] ?? (await ctx.newPage());
  p.setDefaultTimeout(10000);
  const gate = { logins: [], release: () => {}, held: null };
  gate.hold = () => (gate.held = new Promise((r) => (gate.release = r)));
  gate.hold();
  await p.route(script, async (route) => {
    await gate.held;
    await route.continue();
  });
  p.on('request', (r) => {
    if (r.url().endsWith('/api/Auth/v1/login')) gate.logins.push(r.postDataJSON());
  });
  return { ctx, p, gate };
}

await test('the form painted before the script runs takes typing and an early Enter; a restored session never shows it', async () => {
  const { ctx, p, gate } = await pageHolding(/\/assets\/index-[^/]+\.js$/);
  const { logins } = gate;
  try {
    await p.goto(ui, { waitUntil: 'commit' });
    await p.locator('[data-prerendered] #codigoEmpresa:focus').waitFor();
    // The brand column and the icons join the static form once the whole style sheet is in,
    // while the entry script is still held.
    await p.locator('[data-prerendered] aside').getByText('Gerencie sua lavanderia de forma simples').waitFor();
    await p.waitForFunction(() => [...document.querySelectorAll('[data-prerendered] img')].every((i) => i.complete && i.naturalWidth > 0));
    await p.keyboard.type('demo');
    await p.keyboard.press('Tab');
    await p.keyboard.type(ADMIN.user);
    await p.keyboard.press('Tab');
    await p.keyboard.type(ADMIN.password);
    await p.keyboard.press('Enter');
    await p.locator('[data-prerendered][data-submitted]').waitFor();
    assert.equal(new URL(p.url()).search, '', 'the static form must not be sent by the browser');
    assert.equal(logins.length, 0);
    gate.release();
    await p.getByTestId('page-title').waitFor();
    assert.deepEqual(logins, [{ username: ADMIN.user, password: ADMIN.password, codigoEmpresa: ADMIN.company }]);

    gate.hold();
    // The document is parsed while the entry script is held; its inline script has run.
    await p.reload({ waitUntil: 'commit' });
    await p.waitForFunction(() => document.readyState !== 'loading');
    assert.equal(await p.locator('[data-prerendered]').count(), 0);
    assert.equal(await p.getByRole('heading', { name: 'Bem-vindo de volta' }).count(), 0);
    gate.release();
    await p.getByTestId('page-title').waitFor();
  } finally {
    gate.release();
    await ctx.close();
  }
});

await test('text typed into the painted form, before and while the script takes over, ends up in the live form', async () => {
  const { ctx, p, gate } = await pageHolding(/\/assets\/index-[^/]+\.js$/);
  const painted = async () => {
    gate.hold();
    await p.goto(ui, { waitUntil: 'commit' });
    await p.locator('[data-prerendered] #codigoEmpresa:focus').waitFor();
  };
  const fields = () =>
    p.evaluate(() => {
      const el = (id) => document.getElementById(id);
      return {
        company: el('codigoEmpresa').value,
        user: el('username').value,
        password: el('password').value,
        focus: document.activeElement?.id,
        prerendered: !!document.querySelector('[data-prerendered]'),
      };
    });
  try {
    // Typed before the script: values, the focused field and its caret are taken over.
    await painted();
    await p.keyboard.type('demo');
    await p.keyboard.press('Tab');
    await p.keyboard.type('admn');
    await p.keyboard.press('ArrowLeft');
    assert.equal(await p.locator('[data-prerendered]').count(), 1, 'the script ran before it was released');
    gate.release();
    await p.locator('#username:not([data-prerendered] *):focus').waitFor();
    await p.keyboard.type('i');
    assert.deepEqual(await fields(), { company: 'DEMO', user: 'admin', password: '', focus: 'username', prerendered: false });

    // Typed on while the script loads, runs and replaces the form: not one key is lost or lands
    // in another field.
    await painted();
    await p.keyboard.type('demo');
    await p.keyboard.press('Tab');
    await p.keyboard.type('admin');
    await p.keyboard.press('Tab');
    gate.release();
    for (const key of 'segredo-longo-123') await p.keyboard.type(key, { delay: 5 });
    await p.locator('#password:not([data-prerendered] *)').waitFor();
    await p.keyboard.type('!');
    assert.deepEqual(await fields(), { company: 'DEMO', user: 'admin', password: 'segredo-longo-123!', focus: 'password', prerendered: false });
  } finally {
    gate.release();
    await ctx.close();
  }
});

await test('the painted form works on its own script while the app is still loading: checks, the server answer, the login', async () => {
  // The app's runtime is held; the page's first script is not.
  const { ctx, p, gate } = await pageHolding(/\/assets\/boot-[^/]+\.js$/);
  const { logins } = gate;
  try {
    await p.goto(ui, { waitUntil: 'commit' });
    await p.locator('[data-prerendered][data-live] #codigoEmpresa:focus').waitFor();
    await p.keyboard.press('Enter');
    await p.getByText('Código da empresa é obrigatório').waitFor();
    assert.deepEqual(await p.locator('[data-prerendered] p[id$="-error"]').allTextContents(), [
      'Código da empresa é obrigatório',
      'Nome de usuário é obrigatório',
      'Senha é obrigatória',
    ]);
    assert.equal(logins.length, 0);
    await fillLogin(p, 'wrong-password');
    await p.locator('[data-prerendered] [role="alert"]').waitFor();
    assert.match(await p.locator('[role="alert"]').textContent(), /incorret/i);
    await p.getByLabel('Senha', { exact: true }).fill(ADMIN.password);
    await p.getByLabel('Senha', { exact: true }).press('Enter');
    await p.waitForFunction(() => JSON.parse(localStorage.getItem('auth-storage') || '{}').state?.isAuthenticated === true);
    assert.equal(await p.locator('[data-prerendered]').count(), 1, 'the runtime ran before it was released');
    assert.deepEqual(logins, [
      { username: ADMIN.user, password: 'wrong-password', codigoEmpresa: ADMIN.company },
      { username: ADMIN.user, password: ADMIN.password, codigoEmpresa: ADMIN.company },
    ]);
    gate.release();
    await p.getByTestId('page-title').waitFor();
    assert.equal(logins.length, 2);
  } finally {
    gate.release();
    await ctx.close();
  }
});

await test('Ctrl+1..9 and Ctrl+Tab navigate', async () => {
  const labels = await page.locator('nav[aria-label="Menu principal"] li button').allTextContents();
  const names = labels.map((l) => l.replace(/Ctrl \d$/, '').trim());
  assert.ok(names.length >= 2, `menu: ${names}`);
  for (const [i, name] of names.slice(0, 9).entries()) {
    await page.keyboard.press(`Control+${i + 1}`);
    await page.waitForFunction((n) => document.querySelector('[data-testid="page-title"]')?.textContent === n, name);
  }
  await page.keyboard.press('Control+1');
  await page.keyboard.press('Control+Tab');
  assert.equal(await title(), names[1]);
  await page.keyboard.press('Control+Shift+Tab');
  await page.keyboard.press('Control+Shift+Tab');
  assert.equal(await title(), names[names.length - 1]);
  // F5 never reloads the UI
  await page.evaluate(() => ((window).__marker = 1));
  await page.keyboard.press('F5');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => (window).__marker), 1);
});

await test('the theme toggles and persists', async () => {
  const dark = () => page.evaluate(() => document.documentElement.classList.contains('dark'));
  const before = await dark();
  await page.getByTestId('theme-toggle').first().click();
  assert.equal(await dark(), !before);
  assert.equal(await page.evaluate(() => localStorage.getItem('tw-theme')), before ? 'light' : 'dark');
  await page.reload();
  await page.getByTestId('page-title').waitFor();
  assert.equal(await dark(), !before);
  await page.getByTestId('theme-toggle').first().click();
});

await test('logout returns to the login screen and empties the notifications', async () => {
  await page.evaluate(() => {
    const entry = { id: 'abcdefghi', message: 'Pedido salvo', type: 'success', timestamp: Date.now(), read: false };
    localStorage.setItem('tidewell_notifications', JSON.stringify({ state: { notifications: [entry] }, version: 0 }));
  });
  await page.reload();
  await page.getByRole('button', { name: '1 notificação(ões) não lida(s)' }).waitFor();
  await page.getByTestId('user-menu').click();
  await page.getByRole('menuitem', { name: /Sair/ }).click();
  await page.getByRole('heading', { name: 'Bem-vindo de volta' }).waitFor();
  const stored = await page.evaluate(() => [localStorage.getItem('tidewell_notifications'), localStorage.getItem('auth-storage')]);
  assert.deepEqual(JSON.parse(stored[0]).state.notifications, []);
  assert.equal(JSON.parse(stored[1]).state.user, null);
  await fillLogin(page);
  await page.getByRole('button', { name: 'Notificações' }).click();
  await page.getByText('Nenhuma notificação').waitFor();
});

await test('an expired session (server restarted with sessions cleared) logs out and reloads', async () => {
  await page.getByTestId('page-title').waitFor();
  await server.stop();
  server = await startServer({ port: apiPort, uiOrigin });
  // The next call through the shared transport gets 401; the refresh fails too.
  const chunk = readdirSync(join(dist, 'assets')).find((f) => /^httpClient-.*\.js$/.test(f));
  assert.ok(chunk, 'httpClient chunk');
  const nav = page.waitForEvent('framenavigated');
  nav.catch(() => {});
  const outcome = await page.evaluate(async (src) => {
    const mod = await import(src);
    try {
      await mod.get('/api/Usuarios/v1/me');
      return 'ok';
    } catch (e) {
      return e.message;
    }
  }, `/assets/${chunk}`);
  assert.equal(outcome, 'Sua sessão expirou. Faça login novamente.');
  await nav;
  await page.getByRole('heading', { name: 'Bem-vindo de volta' }).waitFor();
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('auth-storage')).state.user), null);
});

await test('the user record of an earlier release: removed, and validated only when the store has no user', async () => {
  await fillLogin(page);
  await page.getByTestId('page-title').waitFor();
  // Signed in before the upgrade: the store's own record keeps the user in, without a call.
  const user = await page.evaluate(() => JSON.parse(localStorage.getItem('auth-storage')).state.user);
  await page.evaluate((u) => localStorage.setItem('tidewell_auth', JSON.stringify(u)), user);
  apiCalls.length = 0;
  await page.reload();
  await page.getByTestId('page-title').waitFor();
  assert.equal(await page.evaluate(() => localStorage.getItem('tidewell_auth')), null);
  assert.ok(!apiCalls.some((p) => p.endsWith('/login') || p.endsWith('/validate')), `calls: ${apiCalls.join(', ')}`);
  // Only the old record, for a session the server no longer knows: validated, dropped, login.
  await server.stop();
  server = await startServer({ port: apiPort, uiOrigin });
  await page.evaluate((u) => {
    localStorage.removeItem('auth-storage');
    localStorage.setItem('tidewell_auth', JSON.stringify(u));
  }, user);
  apiCalls.length = 0;
  await page.reload();
  await page.getByRole('heading', { name: 'Bem-vindo de volta' }).waitFor();
  await page.waitForFunction(() => localStorage.getItem('tidewell_auth') === null);
  // The old record is taken when the store loads; the check is sent after the first render.
  for (let i = 0; i < 100 && !apiCalls.some((p) => p.endsWith('/validate')); i++) await new Promise((r) => setTimeout(r, 100));
  assert.ok(apiCalls.some((p) => p.endsWith('/validate')), `calls: ${apiCalls.join(', ')}`);
});

await context.close();
await server.stop();
killAll();

const passed = results.filter(([, ok]) => ok).length;
const failed = results.length - passed;
console.log(`\n${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
