// Screenshots of the login screen and the frame in light and dark themes, under e2e/out/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { ADMIN, OUT, buildUi, freePort, killAll, launchContext, serveUi, startServer } from './lib.mjs';

const apiPort = await freePort();
const uiPort = await freePort();
const server = await startServer({ port: apiPort, uiOrigin: `http://127.0.0.1:${uiPort}` });
const ui = await serveUi(buildUi(server.url), uiPort);
mkdirSync(OUT, { recursive: true });

try {
  for (const scheme of ['light', 'dark']) {
    const context = await launchContext({ colorScheme: scheme });
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(ui);
    await page.getByRole('heading', { name: 'Bem-vindo de volta' }).waitFor();
    await page.screenshot({ path: join(OUT, `login-static-${scheme}.png`) });
    // The same form once the script drives it (it replaces the markup painted before it).
    await page.locator('#codigoEmpresa:not([data-prerendered] *)').waitFor();
    await page.screenshot({ path: join(OUT, `login-${scheme}.png`) });
    await page.getByLabel('Código da Empresa').fill(ADMIN.company);
    await page.getByLabel('Usuário').fill(ADMIN.user);
    await page.getByLabel('Senha', { exact: true }).fill(ADMIN.password);
    await page.keyboard.press('Enter');
    await page.getByTestId('page-title').waitFor();
    await page.keyboard.press('Control+1');
    await page.waitForTimeout(500);
    await page.screenshot({ path: join(OUT, `frame-${scheme}.png`) });
    await page.setViewportSize({ width: 800, height: 700 });
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(OUT, `frame-narrow-${scheme}.png`) });
    await context.close();
    console.log(`screenshots (${scheme}) saved in ${OUT}`);
  }
} finally {
  await server.stop();
  killAll();
}
