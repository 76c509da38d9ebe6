// Production panel with an order of 200 lines, in Chromium against a real tidewell-server:
//  - keypress (Enter on the focused card) to the frame that paints the card's new stage, which
//    includes the stage PATCH on loopback; beside it the bare PATCH round trip from the same page,
//    to an item's address the page has not called yet: a PATCH to another origin is preceded by a
//    CORS preflight the browser keeps per address, and each advance is the first call to its item's
//    address, so the baseline pays it too (the warm figure, an address already called, is printed
//    beside it);
//  - a filter switch (Alt+2 / Alt+1) to the frame that paints the new card list; beside it a
//    keypress that changes nothing (one frame of an idle page).
// Times are taken inside the page from the key event's own time stamp to just after the paint, so the driver's round trips
// don't count. Medians and p95, and the ratios to the baselines of the same run.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { writeFileSync, mkdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { ADMIN, ROOT, buildUi, freePort, killAll, serveUi, startServer } from '../../e2e/lib.mjs';

const require = createRequire(join(ROOT, 'e2e', 'package.json'));
const { chromium } = require('playwright-core');

const LINHAS = Number(process.env.BENCH_PANEL_LINES || 200);
const RUNS = Number(process.env.BENCH_PANEL_RUNS || 60);

const apiPort = await freePort();
const uiPort = await freePort();
const uiOrigin = `http://127.0.0.1:${uiPort}`;
const server = await startServer({ port: apiPort, uiOrigin, extraArgs: ['--quiet'] });
const dist = buildUi(server.url);
const ui = await serveUi(dist, uiPort);

async function apiSession() {
  const r = await fetch(`${server.url}/api/Auth/v1/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: ADMIN.user, password: ADMIN.password, codigoEmpresa: ADMIN.company }),
  });
  const cookie = (r.headers.getSetCookie?.() ?? []).map((c) => c.split(';')[0]).join('; ');
  return async (method, path, body) => {
    const res = await fetch(`${server.url}${path}`, {
      method,
      headers: { Cookie: cookie, ...(body ? { 'Content-Type': 'application/json' } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    return res.json();
  };
}

const api = await apiSession();
const cliente = (await api('GET', '/api/Clientes/v1?pageNum=1&itemsPerPage=1')).data[0];
const produtos = (await api('GET', '/api/Produtos/v1?pageNum=1&itemsPerPage=10')).data;
// LP lines: four stages, so each line takes three advances.
const criado = await api('POST', '/api/Pedidos/v1', {
  codCliente: cliente.codCliente,
  flgSituacaoPedido: 'E',
  valorTotal: 10 * LINHAS,
  dtaEmissao: new Date().toISOString(),
  flgFormaEntrega: 'R',
  flgSituacaoPagamento: 'P',
  isActive: 'Y',
  produtos: Array.from({ length: LINHAS }, (_, i) => ({
    rol: 0,
    item: i + 1,
    codProduto: produtos[i % produtos.length].codProduto,
    cor: 'BRANCO',
    descricaoCor: '',
    flgTipoServico: 'LP',
    preco: 10,
    quantidade: 1,
    tipoPrecificacao: 'T',
  })),
});
const rol = (Array.isArray(criado.data) ? criado.data[0] : criado.data).rol;

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
page.setDefaultTimeout(20000);
await page.goto(ui);
await page.getByLabel('Código da Empresa').fill(ADMIN.company);
await page.getByLabel('Usuário').fill(ADMIN.user);
await page.getByLabel('Senha', { exact: true }).fill(ADMIN.password);
await page.getByLabel('Senha', { exact: true }).press('Enter');
await page.getByTestId('page-title').waitFor();
await page.locator('nav[aria-label="Menu principal"] li button', { hasText: 'Painel de Produção' }).first().click();
const picker = page.getByTestId('picker-painel');
await picker.locator('button').first().click();
await picker.locator('input').fill(String(rol));
await picker.getByRole('option', { name: new RegExp(`^ROL #${rol} -`) }).click();
// The panel draws only the cards in view; the list says how many it holds.
const listados = (n) => document.querySelector('[data-testid="lista-cards"]')?.dataset.visiveis === String(n);
await page.waitForFunction(listados, LINHAS);
await page.locator('body').click({ position: { x: 2, y: 2 } });

// In-page probe: from a key event's time stamp to the first frame after `ready()` holds.
await page.evaluate(() => {
  const predicados = {
    etapa: (item) => document.querySelector(`[data-testid="card-producao"][data-item="${item}"]`)?.dataset.etapa === 'L',
    // The list holds n cards and the first one drawn is of the filter's stage (R: not advanced).
    cards: ([n, etapa]) =>
      document.querySelector('[data-testid="lista-cards"]')?.dataset.visiveis === String(n) &&
      (!etapa || document.querySelector('[data-testid="card-producao"]')?.dataset.etapa === etapa),
    nada: () => true,
  };
  // Armed before the key is sent; the result is read after.
  window.__armar = (tecla, tipo, arg) => {
    window.__resultado = new Promise((resolve) => {
      const pronto = () => predicados[tipo](arg);
      let t0 = 0;
      const onKey = (e) => {
        if (e.key !== tecla) return;
        t0 = e.timeStamp;
        document.removeEventListener('keydown', onKey, true);
      };
      document.addEventListener('keydown', onKey, true);
      const check = () => {
        // Checked in the frame's callbacks: when it holds, this frame paints it; a message posted
        // now is handled right after that paint.
        if (t0 && pronto()) {
          const ch = new MessageChannel();
          ch.port1.onmessage = () => resolve(performance.now() - t0);
          ch.port2.postMessage(0);
        }
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    });
  };
});

async function medirTecla(key, modifiers, tipo, arg) {
  await page.evaluate(([k, t, a]) => window.__armar(k, t, a), [key, tipo, arg]);
  await page.keyboard.press(modifiers ? `${modifiers}+${key}` : key);
  return page.evaluate(() => window.__resultado);
}

const quantil = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))];
};
const med = (xs) => quantil(xs, 0.5);

// Advances: the focused card moves down after each one, so RUNS presses walk RUNS cards.
const avancos = [];
for (let i = 0; i < RUNS; i++) {
  const item = i + 1;
  avancos.push(
    await medirTecla(
      'Enter',
      '',
      'etapa',
      item,
    ),
  );
}

// The bare PATCH from the page: to lines the panel has not touched (R -> L, first call to the
// address, preflight included), and to lines it advanced (L -> A, preflight already held). The
// panel's cache does not see these changes, so the filter counts below still hold.
const barePatch = (item, novaEtapa) =>
  page.evaluate(
    async ([base, r, it, etapa]) => {
      const t0 = performance.now();
      const res = await fetch(`${base}/api/PedidosProdutos/v1/${r}/item/${it}/etapa`, {
        method: 'PATCH',
        credentials: 'include',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ novaEtapa: etapa }),
      });
      await res.text();
      return performance.now() - t0;
    },
    [server.url, rol, item, novaEtapa],
  );
if (2 * RUNS > LINHAS) throw new Error(`BENCH_PANEL_RUNS=${RUNS} needs an order of at least ${2 * RUNS} lines`);
const rtt = [];
const rttQuente = [];
for (let i = 0; i < RUNS; i++) {
  rtt.push(await barePatch(RUNS + i + 1, 'L'));
  rttQuente.push(await barePatch(i + 1, 'A'));
}

// Filter switches: Alt+2 (Recebido: the lines not yet advanced) and back to Alt+1 (all).
const filtros = [];
for (let i = 0; i < RUNS; i++) {
  const [tecla, n, etapa] = i % 2 === 0 ? ['2', LINHAS - RUNS, 'R'] : ['1', LINHAS, 'L'];
  filtros.push(
    await medirTecla(tecla, 'Alt', 'cards', [n, etapa]),
  );
}
if (!(await page.evaluate(listados, LINHAS))) await page.keyboard.press('Alt+1');

// An idle keypress: Shift changes nothing, so this is one frame of the page.
const ocioso = [];
for (let i = 0; i < RUNS; i++) ocioso.push(await medirTecla('Shift', '', 'nada', 0));

await browser.close();
await server.stop();
killAll();

const f = (x) => x.toFixed(1);
const linhas = [
  `panel, order of ${LINHAS} lines, ${RUNS} runs each (Chromium, loopback server; load average ${loadavg()[0].toFixed(1)})`,
  `advance (Enter -> new stage painted): median ${f(med(avancos))} ms, p95 ${f(quantil(avancos, 0.95))} ms; bare PATCH round trip median ${f(med(rtt))} ms (address already called: ${f(med(rttQuente))} ms) -> ${(med(avancos) / med(rtt)).toFixed(2)}x; client share ~${f(med(avancos) - med(rtt))} ms (goal < 16 ms)`,
  `filter switch (Alt+1/2 -> list painted): median ${f(med(filtros))} ms, p95 ${f(quantil(filtros, 0.95))} ms; idle keypress frame median ${f(med(ocioso))} ms -> ${(med(filtros) / med(ocioso)).toFixed(2)}x (goal median < 16 ms)`,
];
for (const l of linhas) console.log(l);
mkdirSync(join(ROOT, 'bench', 'out'), { recursive: true });
writeFileSync(
  join(ROOT, 'bench', 'out', 'ui-panel.txt'),
  `advance_median_ms ${f(med(avancos))}\nadvance_p95_ms ${f(quantil(avancos, 0.95))}\npatch_rtt_median_ms ${f(med(rtt))}\npatch_rtt_warm_median_ms ${f(med(rttQuente))}\nfilter_median_ms ${f(med(filtros))}\nfilter_p95_ms ${f(quantil(filtros, 0.95))}\nidle_frame_median_ms ${f(med(ocioso))}\n`,
);
