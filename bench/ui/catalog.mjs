// Customers and products screens with 10,000 records each on the real server: time from a
// keystroke in the search box to the frame in which the filtered rows are painted. Median and p95.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, pct, startBench } from './lib.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS || 10000);
const RUNS = Number(process.env.BENCH_RUNS || 40);

const { post, openPage, finish } = await startBench();
const pad = (n) => String(n).padStart(5, '0');
async function seed(make) {
  let next = 0;
  await Promise.all(Array.from({ length: 8 }, async () => {
    while (next < RECORDS) await make(next++);
  }));
}
const t0 = Date.now();
await seed((i) => post('/api/Clientes/v1', { codCliente: 0, nome: `Cliente ${pad(i)}`, flgTipoCliente: 'F', celular: '11999998888', isActive: 'Y', creditos: 0, lstEnderecos: [], lstTabelacoes: [] }));
await seed((i) => post('/api/Produtos/v1', { desProduto: `Produto ${pad(i)}`, precoPadrao: 10 + (i % 50), urlImagem: '', isActive: 'Y' }));
console.log(`seeded ${RECORDS} customers and ${RECORDS} products in ${((Date.now() - t0) / 1000).toFixed(0)} s`);

const page = await openPage();

// Watches from inside the page: the keydown's time stamp, then the first animation frame after
// the table holds only rows matching the final text (the frame that paints them).
async function measure(screen, prefix, placeholder) {
  await page.locator('nav[aria-label="Menu principal"] li button', { hasText: screen }).first().click();
  await page.waitForFunction((n) => document.querySelector('[data-testid="page-title"]')?.textContent === n, screen);
  const box = page.getByPlaceholder(placeholder);
  const times = [];
  for (let i = 0; i < RUNS + 3; i++) {
    // A different text each run, so no answer comes from the client's cache.
    const stem = `${prefix} 0${String(100 + i).slice(-3)}`;
    const last = String(i % 10);
    await box.fill(stem);
    await page.waitForFunction((s) => {
      const cells = [...document.querySelectorAll('tbody tr td')].map((td) => td.textContent ?? '');
      return cells.some((t) => t.startsWith(s)) && !document.body.textContent.includes('Carregando');
    }, stem);
    await page.evaluate((want) => {
      window.__painted = undefined;
      const input = document.activeElement;
      input.addEventListener('keydown', (e) => {
        const start = e.timeStamp;
        const check = () => {
          const rows = [...document.querySelectorAll('tbody tr')];
          const names = rows.map((r) => r.textContent ?? '');
          if (rows.length > 0 && names.every((t) => t.includes(want))) window.__painted = performance.now() - start;
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }, { once: true });
    }, stem + last);
    await box.press(last);
    const ms = await (await page.waitForFunction(() => window.__painted, null, { timeout: 20000 })).jsonValue();
    if (i >= 3) times.push(ms);
  }
  return times;
}

const clientes = await measure('Clientes', 'Cliente', 'Buscar cliente por nome, e-mail ou celular...');
const produtos = await measure('Produtos', 'Produto', 'Buscar produto por código ou descrição...');
await finish();

const line = (name, xs) => `${name} search keystroke to filtered rows painted (${RECORDS} records): median ${pct(xs, 50).toFixed(1)} ms, p95 ${pct(xs, 95).toFixed(1)} ms over ${xs.length} runs`;
console.log(line('customers', clientes));
console.log(line('products', produtos));
writeFileSync(
  join(ROOT, 'bench', 'out', 'ui-catalog.txt'),
  `clientes_median_ms ${pct(clientes, 50).toFixed(1)}\nclientes_p95_ms ${pct(clientes, 95).toFixed(1)}\nprodutos_median_ms ${pct(produtos, 50).toFixed(1)}\nprodutos_p95_ms ${pct(produtos, 95).toFixed(1)}\n`,
);
