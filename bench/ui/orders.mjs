// Orders list with BENCH_ORDERS orders (default 100,000) on the real server, in Chromium: a page
// change, a sort change and a search keystroke, each from the input event to the frame that paints
// the new rows, beside the raw fetch of the very URL the screen asked for, timed from the same page.
// The client's share is the difference; goal: within one frame (16.7 ms) at the median.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { loadavg } from 'node:os';
import { ROOT, pct, startBench } from './lib.mjs';

const ORDERS = Number(process.env.BENCH_ORDERS || 100000);
const RUNS = Number(process.env.BENCH_RUNS || 30);

const { post: postJson, openPage, finish } = await startBench();
const post = async (path, body) => {
  const j = await postJson(path, body);
  return Array.isArray(j.data) ? j.data[0] : j.data;
};

// 200 customers with distinct names, then orders spread over them, through the API.
const t0 = Date.now();
const clientes = [];
for (let i = 0; i < 200; i++) {
  clientes.push(await post('/api/Clientes/v1', { codCliente: 0, nome: `Cliente ${String(i).padStart(3, '0')} Silva`, flgTipoCliente: 'F', celular: '11999998888', isActive: 'Y', creditos: 0, lstEnderecos: [], lstTabelacoes: [] }));
}
let next = 0;
await Promise.all(Array.from({ length: 16 }, async () => {
  while (next < ORDERS) {
    const i = next++;
    const preco = 10 + (i % 90);
    await post('/api/Pedidos/v1', {
      codCliente: clientes[i % clientes.length].codCliente, flgSituacaoPedido: 'E', flgSituacaoPagamento: 'P', flgFormaEntrega: 'R', isActive: 'Y',
      dtaEmissao: new Date(Date.UTC(2026, 0, 1) + i * 60000).toISOString(), valorTotal: preco,
      produtos: [], pesagens: [{ peso: 1, precoKg: preco, preco, flgTipoServico: 'LS' }],
    });
  }
}));
console.log(`seeded ${ORDERS} orders in ${((Date.now() - t0) / 1000).toFixed(0)} s`);

const page = await openPage();
await page.locator('nav[aria-label="Menu principal"] li button', { hasText: 'Pedidos' }).first().click();
await page.waitForFunction(() => document.querySelectorAll('tbody tr td').length > 0 && !document.body.textContent.includes('Carregando'));

let lastList = '';
page.on('request', (r) => {
  const u = new URL(r.url());
  if (u.pathname === '/api/Pedidos/v1' && r.method() === 'GET') lastList = r.url();
});

// Arms a watcher for the next input event: resolves with the time from the event's own time stamp
// to the first animation frame in which the table's first row differs from what it was (or, for a
// search, every row holds the text).
async function arm(event, want) {
  await page.evaluate(({ event, want }) => {
    window.__painted = undefined;
    const before = document.querySelector('tbody tr')?.textContent ?? '';
    document.addEventListener(event, (e) => {
      const start = e.timeStamp;
      const check = () => {
        const rows = [...document.querySelectorAll('tbody tr')].map((r) => r.textContent ?? '');
        const done = want ? rows.length > 0 && rows.every((t) => t.includes(want)) : rows.length > 0 && rows[0] !== before;
        if (done && !document.body.textContent.includes('Carregando')) window.__painted = performance.now() - start;
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    }, { once: true, capture: true });
  }, { event, want });
}
const painted = async () => (await page.waitForFunction(() => window.__painted, null, { timeout: 30000 })).jsonValue();
// The same URL fetched by the page itself, with its cookie: the floor any screen could reach.
const rawFetch = (url) => page.evaluate(async (u) => {
  const t = performance.now();
  const r = await fetch(u, { credentials: 'include' });
  await r.json();
  return performance.now() - t;
}, url);

const results = {};
async function run(name, act) {
  const screen = [];
  const raw = [];
  for (let i = 0; i < RUNS + 3; i++) {
    const { event, want, go } = await act(i);
    await arm(event, want);
    await go();
    const ms = await painted();
    const r = await rawFetch(lastList);
    if (i >= 3) {
      screen.push(ms);
      raw.push(r);
    }
  }
  results[name] = { screen, raw };
}

const next_ = page.getByRole('button', { name: 'Próxima página' });
const first = page.getByRole('button', { name: 'Primeira página' });
await run('page', async (i) => ({
  event: 'click',
  go: async () => (i % 2 ? first.click() : next_.click()),
}));
// ROL ascending and descending in turn: the first row changes every time.
await run('sort', async () => ({
  event: 'click',
  go: async () => page.locator('thead button', { hasText: 'ROL' }).first().click(),
}));
const box = page.getByPlaceholder('Buscar pedido por ROL, cliente ou status...');
await run('search', async (i) => {
  // A different customer each run, so no answer comes from the client's cache.
  const stem = `Cliente ${String(i % 200).padStart(3, '0')} Silv`;
  await box.fill(stem.slice(0, -1));
  await page.waitForTimeout(600);
  await page.waitForFunction(() => !document.body.textContent.includes('Carregando'));
  await box.focus();
  return { event: 'keydown', want: stem, go: () => box.press(stem.at(-1)) };
});
await finish();

const lines = [`orders list, ${ORDERS} orders, ${RUNS} runs each (Chromium, loopback server; load average ${loadavg()[0].toFixed(1)})`];
let out = '';
for (const [name, { screen, raw }] of Object.entries(results)) {
  const m = pct(screen, 50);
  const r = pct(raw, 50);
  lines.push(`${name.padEnd(6)} input to rows painted: median ${m.toFixed(1)} ms, p95 ${pct(screen, 95).toFixed(1)} ms; raw fetch of the same URL median ${r.toFixed(1)} ms, p95 ${pct(raw, 95).toFixed(1)} ms; client share ${(m - r).toFixed(1)} ms (goal < 16.7 ms)`);
  out += `${name}_median_ms ${m.toFixed(1)}\n${name}_p95_ms ${pct(screen, 95).toFixed(1)}\n${name}_raw_median_ms ${r.toFixed(1)}\n`;
}
console.log(lines.join('\n'));
writeFileSync(join(ROOT, 'bench', 'out', 'ui-orders.txt'), out);
