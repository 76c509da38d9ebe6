// Where money.sh clicks in the desktop window: the same embedded UI (ui/dist) opened in Chromium at
// the window's size against the same server, each target's centre printed as "name x y". The
// lists and dialogs are laid out alike in both engines; what is typed is what money.sh tests.
//
// usage: node money-probe.mjs <ui-dist> <ui-port> <company> <user> <password> <customer name> <product code>
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchContext } from '../lib.mjs';

const [dist, port, company, user, password, cliente, produtoCod] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const serve = spawn(process.execPath, [join(here, '..', 'serve.mjs'), dist, port], { stdio: 'ignore' });
const url = `http://127.0.0.1:${port}`;
for (let i = 0; i < 100; i++) {
  if (await fetch(url).then((r) => r.ok, () => false)) break;
  await new Promise((r) => setTimeout(r, 100));
}
const context = await launchContext({ viewport: { width: 1280, height: 800 } });
const page = context.pages()[0] ?? (await context.newPage());
page.setDefaultTimeout(15000);
const centro = async (nome, locator) => {
  const b = await locator.boundingBox();
  if (!b) throw new Error(`${nome}: not on screen`);
  console.log(`${nome} ${Math.round(b.x + b.width / 2)} ${Math.round(b.y + b.height / 2)}`);
};
const ir = async (nome) => {
  await page.locator('nav[aria-label="Menu principal"] li button', { hasText: nome }).first().click();
  await page.waitForFunction((n) => document.querySelector('[data-testid="page-title"]')?.textContent === n, nome);
};
try {
  await page.goto(url);
  await page.getByLabel('Código da Empresa').fill(company);
  await page.getByLabel('Usuário').fill(user);
  await page.getByLabel('Senha', { exact: true }).fill(password);
  await page.getByLabel('Senha', { exact: true }).press('Enter');
  await page.getByTestId('page-title').waitFor();

  await ir('Produtos');
  const produto = page.locator('tbody tr', { has: page.locator('td:first-child', { hasText: new RegExp(`^${produtoCod}$`) }) });
  await centro('produto_editar', produto.getByRole('button', { name: 'Editar Produto' }));
  await produto.getByRole('button', { name: 'Editar Produto' }).click();
  await centro('produto_preco', page.getByRole('dialog').getByLabel('Preço Padrão (R$)'));
  await page.keyboard.press('Escape');

  await ir('Tabelas de Preço');
  const tabela = page.getByRole('row', { name: /Tabela Balcão/ });
  await centro('tabela_editar', tabela.getByRole('button', { name: 'Editar tabelação' }));
  await tabela.getByRole('button', { name: 'Editar tabelação' }).click();
  await centro('tabela_kg', page.getByRole('dialog').getByLabel('Preço Total por Kg'));
  await centro('tabela_salvar', page.getByRole('dialog').getByRole('button', { name: 'Atualizar', exact: true }));
  await page.keyboard.press('Escape');

  // Rows sit a little lower or higher in each engine: the customer is found by the search box and
  // its "Adicionar Saldo" reached with Tab, whose order is the page's own.
  await ir('Clientes');
  const busca = page.getByPlaceholder(/^Buscar cliente/);
  await centro('cliente_busca', busca);
  await busca.fill(cliente.split(' ')[0]);
  await page.waitForFunction(() => document.querySelectorAll('tbody tr').length === 1);
  let tabs = 0;
  for (; tabs < 40; tabs++) {
    const nome = await page.evaluate(() => {
      const e = document.activeElement;
      return e?.getAttribute('aria-label') || e?.getAttribute('title') || '';
    });
    if (nome === 'Adicionar Saldo') break;
    await page.keyboard.press('Tab');
  }
  if (tabs === 40) throw new Error('"Adicionar Saldo" is not reached with Tab');
  console.log(`cliente_saldo_tabs ${tabs} 0`);

  await ir('Pedidos');
  await page.locator('tbody tr').first().getByRole('button', { name: 'Visualizar pedido' }).click();
  const pag = page.getByTestId('painel-pagamento');
  await centro('pagamento_situacao', pag.getByRole('combobox'));
  await centro('pagamento_salvar', page.getByRole('button', { name: /Salvar Alterações/ }));
} finally {
  await context.close();
  serve.kill();
}
