// Order intake on the real server: keystroke to painted results in the local product search over
// a price table of 2,000 products, the 100th line added to a cart (Enter to the frame that shows
// it), and the keystrokes of the counter flow (5 garments, saved and paid in cash, from the menu).
import { writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, pct, startBench } from './lib.mjs';

const PRODUCTS = Number(process.env.BENCH_PRODUCTS || 2000);
const RUNS = Number(process.env.BENCH_RUNS || 40);

const { post, openPage, finish } = await startBench();
const pad = (n) => String(n).padStart(4, '0');
const codigos = new Array(PRODUCTS);
let next = 0;
await Promise.all(
  Array.from({ length: 8 }, async () => {
    while (next < PRODUCTS) {
      const i = next++;
      codigos[i] = (await post('/api/Produtos/v1', { desProduto: `Peça ${pad(i)}`, precoPadrao: 10 + (i % 40), urlImagem: '', isActive: 'Y' })).data[0].codProduto;
    }
  }),
);
const tabela = (await post('/api/Tabelacoes/v1', { desTabelacao: 'Bench', flgTipo: 'A', precoTotalKg: 9 })).data[0].codTabelacao;
await post(`/api/Tabelacoes/v1/AtualizarProdutos/${tabela}`, codigos.map((codProduto, i) => ({ codProduto, codTabelacao: tabela, precoTabelacao: 5 + (i % 30) })));
await post('/api/Clientes/v1', {
  codCliente: 0, nome: 'Quitéria Bench', flgTipoCliente: 'F', celular: '11999998888', isActive: 'Y', creditos: 0, lstEnderecos: [],
  lstTabelacoes: [{ codTabelacao: tabela, flgPadrao: 'Y' }],
});

console.log(`seeded ${PRODUCTS} products`);
const page = await openPage();
const focoEm = (id) => page.waitForFunction((i) => document.activeElement?.id === i, id);

// ---- The counter flow, counted.
let teclas = 0;
const tecla = async (k) => {
  teclas += 1;
  await page.keyboard.press(k);
};
const digitar = async (t) => {
  teclas += t.length;
  await page.keyboard.type(t);
};
await tecla('Control+4');
await focoEm('novo-pedido-cliente');
await digitar('Qui');
await page.getByRole('option', { name: /Quitéria Bench/ }).waitFor();
await tecla('ArrowDown');
await tecla('Enter');
await focoEm('novo-pedido-busca-produto');
for (let i = 0; i < 5; i++) {
  await digitar(String(codigos[i]));
  await page.getByTestId('resultados-produto').getByText(`Peça ${pad(i)}`).waitFor();
  await tecla('Enter');
  await page.waitForFunction((n) => document.querySelectorAll('[data-testid="linha-pedido"]').length === n, i + 1);
}
await tecla('Control+Enter');
await page.getByTestId('pedido-registrado').waitFor();
await page.waitForFunction(() => document.activeElement?.textContent?.includes('Cobrar Cliente'));
await tecla('Enter');
await page.getByTestId('cobranca-modal').waitFor();
await tecla('F6');
// The charge dialog loads the pending amount first; Enter goes on once it can.
await page.waitForFunction(() => document.querySelector('[data-forma="DINHEIRO"]')?.getAttribute('aria-pressed') === 'true' && !document.querySelector('[data-testid="cobranca-continuar"]')?.disabled);
await tecla('Enter');
await page.getByTestId('cobranca-confirmar').waitFor();
await tecla('Enter');
await page.getByTestId('cobranca-resultado').waitFor();
const fluxo = teclas;
await page.keyboard.press('Enter');
await page.getByTestId('pedido-registrado').waitFor({ state: 'detached' });

// ---- Local product search: keystroke to the frame whose result list holds only matches.
await focoEm('novo-pedido-cliente');
await page.keyboard.type('Qui');
await page.getByRole('option', { name: /Quitéria Bench/ }).waitFor();
await page.keyboard.press('ArrowDown');
await page.keyboard.press('Enter');
await focoEm('novo-pedido-busca-produto');
const busca = page.locator('#novo-pedido-busca-produto');
const buscaMs = [];
for (let i = 0; i < RUNS + 3; i++) {
  const stem = `Peça 0${i % 3}`;
  const last = String(i % 10);
  await busca.fill(stem);
  await page.waitForFunction((s) => [...document.querySelectorAll('[data-testid="resultados-produto"] li')].some((li) => li.textContent.includes(s)), stem);
  await page.evaluate((want) => {
    window.__painted = undefined;
    document.activeElement.addEventListener(
      'keydown',
      (e) => {
        const start = e.timeStamp;
        const check = () => {
          const rows = [...document.querySelectorAll('[data-testid="resultados-produto"] li')];
          if (rows.length > 0 && rows.every((r) => r.textContent.includes(want))) window.__painted = performance.now() - start;
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      },
      { once: true },
    );
  }, stem + last);
  await busca.press(last);
  const ms = await (await page.waitForFunction(() => window.__painted, null, { timeout: 20000 })).jsonValue();
  if (i >= 3) buscaMs.push(ms);
}

// ---- The 100th line: 99 lines in the cart, then Enter to the frame that shows line 100.
await busca.fill('');
for (let i = 0; i < 99; i++) {
  await busca.fill(String(codigos[i]));
  await busca.press('Enter');
}
await page.waitForFunction(() => document.querySelectorAll('[data-testid="linha-pedido"]').length === 99, null, { timeout: 60000 });
const linhaMs = [];
for (let i = 0; i < RUNS; i++) {
  // Back to 99 lines: the last one removed, then added again from the search.
  if (i > 0) {
    await page.locator('[data-testid="linha-pedido"]').last().getByRole('button', { name: 'Remover peça' }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linha-pedido"]').length === 99);
  }
  await busca.focus();
  await busca.fill(String(codigos[100 + i]));
  await page.waitForFunction((c) => [...document.querySelectorAll('[data-testid="resultados-produto"] li')].some((li) => li.textContent.includes(`#${c}`)), codigos[100 + i]);
  await page.evaluate(() => {
    window.__painted = undefined;
    document.activeElement.addEventListener(
      'keydown',
      (e) => {
        const start = e.timeStamp;
        const check = () => {
          if (document.querySelectorAll('[data-testid="linha-pedido"]').length === 100) window.__painted = performance.now() - start;
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      },
      { once: true },
    );
  });
  await busca.press('Enter');
  linhaMs.push(await (await page.waitForFunction(() => window.__painted, null, { timeout: 20000 })).jsonValue());
}
await page.getByRole('button', { name: 'Cancelar', exact: true }).click();

await finish();

console.log(`intake: counter flow (5 garments, saved and paid in cash, from the menu): ${fluxo} keystrokes`);
console.log(`intake: local product search keystroke to painted results (${PRODUCTS} products in the table): median ${pct(buscaMs, 50).toFixed(1)} ms, p95 ${pct(buscaMs, 95).toFixed(1)} ms over ${buscaMs.length} runs`);
console.log(`intake: adding the 100th line, Enter to painted line: median ${pct(linhaMs, 50).toFixed(1)} ms, p95 ${pct(linhaMs, 95).toFixed(1)} ms over ${linhaMs.length} runs`);
mkdirSync(join(ROOT, 'bench', 'out'), { recursive: true });
writeFileSync(
  join(ROOT, 'bench', 'out', 'ui-intake.txt'),
  `fluxo_balcao_teclas ${fluxo}\nbusca_local_median_ms ${pct(buscaMs, 50).toFixed(1)}\nbusca_local_p95_ms ${pct(buscaMs, 95).toFixed(1)}\nlinha_100_median_ms ${pct(linhaMs, 50).toFixed(1)}\nlinha_100_p95_ms ${pct(linhaMs, 95).toFixed(1)}\n`,
);
