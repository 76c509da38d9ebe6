// Catalogue in Chromium against the real server: customers (two-step dialog, postal-code lookup
// through a local fake of the public service, price-table links, balance top-ups), products with a
// picture, price tables and their products, view-only access, and a table read that fails.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { freePort, launchContext } from '../lib.mjs';
import { OUT, openSuite } from '../harness.mjs';
import { semPontoDecimal } from '../dinheiro.mjs';

// ---- the postal-code service fake: same path and fields as the public one ----
if (!process.env.E2E_CEP_PORT) process.env.E2E_CEP_PORT = String(await freePort());
const CEPS = {
  '01310100': { cep: '01310-100', logradouro: 'Avenida Paulista', bairro: 'Bela Vista', localidade: 'São Paulo', uf: 'SP' },
  '01001000': { cep: '01001-000', logradouro: 'Praça da Sé', bairro: 'Sé', localidade: 'São Paulo', uf: 'SP', delay: 1500 },
  '20040020': { cep: '20040-020', logradouro: 'Rua da Assembleia', bairro: 'Centro', localidade: 'Rio de Janeiro', uf: 'RJ' },
};
const cepHits = [];
const cepServer = createServer((req, res) => {
  const m = /^\/ws\/(\d{8})\/json\/$/.exec(req.url ?? '');
  cepHits.push(req.url);
  const send = (status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    res.end(JSON.stringify(body));
  };
  if (!m) return send(400, { erro: true });
  const hit = CEPS[m[1]];
  if (!hit) return send(200, { erro: 'true' });
  const { delay = 0, ...body } = hit;
  setTimeout(() => send(200, body), delay);
});
await new Promise((r) => cepServer.listen(Number(process.env.E2E_CEP_PORT), '127.0.0.1', r));

const { page, context, test, login, apiSession, finish, ui } = await openSuite('catalog');
const SHOTS = join(OUT, 'catalog');
mkdirSync(SHOTS, { recursive: true });

const api = await apiSession();
const ok = (r, what) => {
  assert.ok(r.status >= 200 && r.status < 300, `${what}: ${r.status} ${JSON.stringify(r.body)}`);
  return Array.isArray(r.body?.data) ? r.body.data[0] : r.body?.data ?? r.body;
};

// Fixtures through the real API.
const tPremium = ok(await api('POST', '/api/Tabelacoes/v1', { desTabelacao: 'Premium E2E', flgTipo: 'A', observacao: '', isActive: 'Y' }), 'table');
const tEcon = ok(await api('POST', '/api/Tabelacoes/v1', { desTabelacao: 'Econômica E2E', flgTipo: 'C', observacao: '', isActive: 'Y' }), 'table');
const produtos = [];
for (const [des, preco] of [['Camisa Social E2E', 10.5], ['Calça Jeans E2E', 20], ['Vestido E2E', 35.9]]) {
  produtos.push(ok(await api('POST', '/api/Produtos/v1', { desProduto: des, precoPadrao: preco, urlImagem: '', isActive: 'Y' }), 'product'));
}

async function go(p, name) {
  await p.locator('nav[aria-label="Menu principal"] li button', { hasText: name }).first().click();
  await p.waitForFunction((n) => document.querySelector('[data-testid="page-title"]')?.textContent === n, name);
}
// A failed check may leave a dialog open; the next one starts from the bare screen.
async function closeDialogs(p) {
  for (let i = 0; i < 3 && (await p.getByRole('dialog').count()) > 0; i++) {
    await p.keyboard.press('Escape');
    await p.waitForTimeout(200);
  }
}
const toast = (p, text) => p.getByRole('status').filter({ hasText: text }).first().waitFor();
const dialog = (p, testId) => p.getByTestId(testId);
async function clienteByName(nome) {
  const r = await api('GET', `/api/Clientes/v1?pageNum=1&itemsPerPage=5&defFilter=${encodeURIComponent(nome)}`);
  const row = r.body.data.find((c) => c.nome === nome);
  assert.ok(row, `customer ${nome} not found`);
  return ok(await api('GET', `/api/Clientes/v1/${row.codCliente}`), 'customer');
}

const NOME = 'Maria E2E da Silva';
await login();

await test('a customer is created in two steps: CEP lookup fills the address, two tables, bad CPF shown on its field', async () => {
  await go(page, 'Clientes');
  await page.getByRole('button', { name: 'Adicionar', exact: true }).click();
  const d = dialog(page, 'cliente-modal');
  await d.getByLabel('Nome/Razão Social *').fill(NOME);
  await d.getByLabel('CPF').pressSequentially('12345678901');
  assert.equal(await d.getByLabel('CPF').inputValue(), '123.456.789-01');
  await d.getByLabel('Celular *').pressSequentially('11987654321');
  assert.equal(await d.getByLabel('Celular *').inputValue(), '(11) 98765-4321');
  await d.getByLabel('Email').fill('maria@exemplo.com.br');
  for (const t of ['Premium E2E', 'Econômica E2E']) {
    await d.getByRole('button', { name: 'Adicionar', exact: true }).click();
    await page.getByRole('menuitem', { name: t }).click();
  }
  await d.getByRole('button', { name: 'Definir padrão' }).click();
  // The default table cannot be removed while another is linked.
  assert.equal(await d.getByRole('button', { name: 'Defina outra tabela como padrão antes de remover' }).isDisabled(), true);
  await d.getByRole('button', { name: 'Próximo' }).click();
  await d.getByRole('button', { name: 'Adicionar Endereço' }).click();
  const cep = d.getByLabel('CEP', { exact: true });
  // A slow answer for an older code must not land on the row once it holds a newer one.
  await cep.pressSequentially('01001000');
  await cep.fill('');
  await cep.pressSequentially('01310100');
  await d.getByText('Preenchido pelo CEP').waitFor();
  assert.equal(await d.getByLabel(/^Logradouro/).inputValue(), 'Avenida Paulista');
  assert.equal(await d.getByLabel(/^Logradouro/).getAttribute('readonly'), '');
  await page.waitForTimeout(1800);
  assert.equal(await d.getByLabel(/^Logradouro/).inputValue(), 'Avenida Paulista');
  assert.equal(await d.getByLabel(/^Bairro/).inputValue(), 'Bela Vista');
  await d.getByLabel('Número').fill('1000');
  await d.getByRole('button', { name: 'Criar Cliente' }).click();
  // The server checks the CPF's digits; its refusal is shown on the field, back on step 1.
  await d.getByText('CPF inválido: confira os dígitos.').waitFor();
  assert.equal(await d.getByLabel('CPF').getAttribute('aria-invalid'), 'true');
  await d.getByLabel('CPF').fill('529.982.247-25');
  await d.getByRole('button', { name: 'Próximo' }).click();
  assert.equal(await d.getByLabel(/^Logradouro/).inputValue(), 'Avenida Paulista');
  await d.getByRole('button', { name: 'Criar Cliente' }).click();
  await toast(page, 'Cliente criado com sucesso');
  await d.waitFor({ state: 'detached' });
  const c = await clienteByName(NOME);
  assert.equal(c.cpf, '52998224725');
  assert.equal(c.celular, '(11) 98765-4321');
  assert.equal(c.lstEnderecos.length, 1);
  assert.deepEqual(
    [c.lstEnderecos[0].cep, c.lstEnderecos[0].logradouro, c.lstEnderecos[0].numero, c.lstEnderecos[0].cidade, c.lstEnderecos[0].flgEnderecoPadrao],
    ['01310100', 'Avenida Paulista', '1000', 'São Paulo', 'Y'],
  );
  const links = Object.fromEntries(c.lstTabelacoes.map((t) => [t.codTabelacao, t.flgPadrao]));
  assert.deepEqual(links, { [tPremium.codTabelacao]: 'N', [tEcon.codTabelacao]: 'Y' });
  await page.getByRole('cell', { name: NOME }).waitFor();
});

await test('editing the customer: loads the record, a second address by CEP, saves', async () => {
  await closeDialogs(page);
  await page.getByRole('row', { name: new RegExp(NOME) }).getByRole('button', { name: 'Editar cliente' }).click();
  const d = dialog(page, 'cliente-modal');
  await d.getByText('Editar Cliente').waitFor();
  assert.equal(await d.getByLabel('CPF').inputValue(), '529.982.247-25');
  assert.equal(await d.getByLabel(/^Créditos/).isDisabled(), true);
  await d.getByLabel('Email').fill('maria.nova@exemplo.com.br');
  await d.getByRole('button', { name: 'Próximo' }).click();
  await d.getByRole('button', { name: 'Adicionar Endereço' }).click();
  await d.getByTestId('endereco-2').getByLabel('CEP', { exact: true }).pressSequentially('20040020');
  await d.getByTestId('endereco-2').getByText('Preenchido pelo CEP').waitFor();
  await d.getByTestId('endereco-2').getByRole('button', { name: 'Definir como Padrão' }).click();
  await d.getByRole('button', { name: 'Atualizar' }).click();
  await toast(page, 'Cliente atualizado com sucesso');
  const c = await clienteByName(NOME);
  assert.equal(c.email, 'maria.nova@exemplo.com.br');
  const byCity = Object.fromEntries(c.lstEnderecos.map((e) => [e.cidade, e.flgEnderecoPadrao]));
  assert.deepEqual(byCity, { 'São Paulo': 'N', 'Rio de Janeiro': 'Y' });
});

await test('balance is added by PIX (F9) and by cash, each recorded as a transaction', async () => {
  await closeDialogs(page);
  const before = (await clienteByName(NOME)).creditos;
  for (const [valor, key, forma] of [['50', 'F9', 'PIX'], ['20', null, 'DINHEIRO']]) {
    await page.getByRole('row', { name: new RegExp(NOME) }).getByRole('button', { name: 'Adicionar Saldo' }).click();
    const d = dialog(page, 'adicionar-saldo');
    await d.getByLabel('Valor a adicionar').fill(valor);
    if (key) await page.keyboard.press(key);
    assert.equal(await d.getByRole('radio', { name: forma === 'PIX' ? /PIX/ : /Dinheiro/ }).getAttribute('aria-checked'), 'true');
    await d.getByRole('button', { name: `Confirmar Adição de R$ ${valor},00` }).click();
    await toast(page, 'Saldo adicionado com sucesso!');
    await d.waitFor({ state: 'detached' });
  }
  const c = await clienteByName(NOME);
  assert.equal(c.creditos, before + 70);
  const tx = await api('GET', '/api/Pagamentos/v1?pageNum=1&itemsPerPage=50');
  const mine = tx.body.data.filter((t) => t.rol === null || t.rol === undefined).map((t) => [t.formaPagamento, t.valorPago, t.status]);
  assert.deepEqual(mine.sort(), [['DINHEIRO', 20, 'APROVADO'], ['PIX', 50, 'APROVADO']]);
});

// A tiny valid PNG (1x1).
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

await test('a product is created with a picture; a PDF is refused before sending', async () => {
  await closeDialogs(page);
  await go(page, 'Produtos');
  await page.getByRole('button', { name: 'Adicionar', exact: true }).click();
  const d = page.getByRole('dialog');
  await d.getByLabel('Descrição do Produto *').fill('Edredom E2E');
  await d.getByLabel('Preço Padrão (R$)').fill('45.9');
  let uploads = 0;
  const count = (r) => r.url().includes('/api/Storage/upload') && uploads++;
  page.on('request', count);
  await d.getByTestId('image-input').setInputFiles({ name: 'doc.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') });
  await d.getByText('Por favor selecione apenas arquivos de imagem.').waitFor();
  assert.equal(uploads, 0);
  await d.getByTestId('image-input').setInputFiles({ name: 'edredom.png', mimeType: 'image/png', buffer: PNG });
  await d.getByRole('img', { name: 'Imagem do produto' }).waitFor();
  page.off('request', count);
  assert.equal(uploads, 1);
  await d.getByRole('button', { name: 'Criar Produto' }).click();
  await toast(page, 'Produto criado com sucesso');
  const r = await api('GET', '/api/Produtos/v1?pageNum=1&itemsPerPage=5&defFilter=Edredom');
  const p = r.body.data.find((x) => x.desProduto === 'Edredom E2E');
  assert.equal(p.precoPadrao, 45.9);
  assert.match(p.urlImagem, /\/api\/Storage\/arquivos\//);
  assert.equal((await fetch(p.urlImagem)).status, 200);
  const row = page.getByRole('row', { name: /Edredom E2E/ });
  await row.getByText('R$ 45,90').waitFor();
  await row.getByRole('button', { name: 'Ver foto do produto' }).click();
  await page.getByRole('dialog', { name: 'Edredom E2E' }).getByText('Visualização da imagem').waitFor();
  await page.screenshot({ path: join(SHOTS, 'foto-1366-light.png') });
  await page.getByRole('dialog').getByRole('button', { name: 'Fechar', exact: true }).first().click();
});

let tabelaE2E;
await test('a price table is created, products added, raised 10 %, one removed and saved: the server holds the rows', async () => {
  await closeDialogs(page);
  await go(page, 'Tabelas de Preço');
  await page.getByRole('button', { name: 'Adicionar', exact: true }).click();
  const d = page.getByRole('dialog');
  await d.getByRole('button', { name: 'Criar Tabela de Preço' }).click();
  await d.getByText('Descrição é obrigatória').waitFor();
  await d.getByText('Tipo é obrigatório').waitFor();
  await d.getByLabel('Descrição *').fill('Tabela E2E');
  await d.getByLabel('Tipo *').selectOption('A');
  await d.getByRole('button', { name: 'Criar Tabela de Preço' }).click();
  await toast(page, 'Tabela de preço criada com sucesso!');
  const lista = await api('GET', '/api/Tabelacoes/v1?pageNum=1&itemsPerPage=50');
  tabelaE2E = lista.body.data.find((t) => t.desTabelacao === 'Tabela E2E');
  assert.ok(tabelaE2E);
  await page.getByRole('row', { name: /Tabela E2E/ }).getByRole('button', { name: 'Alterar produtos' }).click();
  const m = page.getByTestId('tabela-produtos');
  await m.getByText('Nenhum produto cadastrado').waitFor();
  await m.getByRole('button', { name: 'Adicionar Produto' }).click();
  await m.getByRole('button', { name: 'Adicionar Todos' }).click();
  for (const p of produtos) await m.getByTestId(`linha-${p.codProduto}`).waitFor();
  await m.getByRole('button', { name: 'Ajustar Preços (%)' }).click();
  const a = page.getByRole('dialog', { name: 'Ajustar Preços em Lote' });
  await a.getByRole('button', { name: '10%' }).click();
  await a.getByRole('button', { name: 'Aplicar' }).click();
  await a.waitFor({ state: 'detached' });
  await m.getByTestId(`linha-${produtos[0].codProduto}`).getByText('R$ 11,55').waitFor();
  await m.getByTestId(`linha-${produtos[2].codProduto}`).getByRole('button', { name: 'Remover produto da tabelação' }).click();
  await m.getByText(/alteração\(ões\) pendente\(s\)/).waitFor();
  // "Adicionar Todos" also took the demo catalogue's active products: every row but the removed one is sent.
  const shown = Number(await m.getByTestId('resumo-Total de Produtos').textContent());
  const sent = page.waitForRequest((r) => r.url().includes(`/AtualizarProdutos/${tabelaE2E.codTabelacao}`));
  await m.getByRole('button', { name: 'Salvar Alterações' }).click();
  const body = JSON.parse((await sent).postData());
  const codes = body.map((r) => r.codProduto);
  assert.equal(body.length, shown);
  assert.ok(codes.includes(produtos[0].codProduto) && codes.includes(produtos[1].codProduto));
  assert.ok(!codes.includes(produtos[2].codProduto));
  assert.ok(Math.abs(body.find((r) => r.codProduto === produtos[0].codProduto).precoTabelacao - 10.5 * 1.1) < 1e-9);
  await toast(page, 'Produtos atualizados com sucesso!');
  await m.waitFor({ state: 'detached', timeout: 5000 });
  const t = await api('GET', `/api/Tabelacoes/v1/${tabelaE2E.codTabelacao}`);
  const precos = Object.fromEntries(t.body.lstProdutos.map((p) => [p.codProduto, p.precoTabelacao]));
  assert.equal(t.body.lstProdutos.length, shown);
  assert.equal(precos[produtos[0].codProduto], 11.55);
  assert.equal(precos[produtos[1].codProduto], 22);
  assert.equal(precos[produtos[2].codProduto], undefined);
  tabelaE2E.rows = shown;
});

await test('money typed the Brazilian way: "18,90", "12,50" and "50,00" are saved as typed; "abc" is refused on the field, nothing sent', async () => {
  await closeDialogs(page);
  const escritas = [];
  const contar = (r) => r.method() !== 'GET' && r.url().includes('/api/') && escritas.push(`${r.method()} ${new URL(r.url()).pathname}`);
  page.on('request', contar);
  const recusa = async (d, label, id, salvar) => {
    await d.getByLabel(label).fill('abc');
    await d.getByTestId(`${id}-erro`).filter({ hasText: 'Valor inválido. Exemplo: 18,90' }).waitFor();
    assert.equal(await d.getByLabel(label).getAttribute('aria-invalid'), 'true');
    if (salvar) await salvar();
    await page.waitForTimeout(300);
    assert.deepEqual(escritas, [], `sent while "${label}" read "abc"`);
  };
  const shots = async (nome) => {
    for (const theme of ['light', 'dark']) {
      await page.evaluate((t) => document.documentElement.classList.toggle('dark', t === 'dark'), theme);
      await page.screenshot({ path: join(SHOTS, `${nome}-1366-${theme}.png`) });
    }
    await page.evaluate(() => document.documentElement.classList.remove('dark'));
  };
  try {
    await page.setViewportSize({ width: 1366, height: 768 });
    // Product price.
    await go(page, 'Produtos');
    await page.getByRole('row', { name: /Edredom E2E/ }).getByRole('button', { name: 'Editar Produto' }).click();
    let d = page.getByRole('dialog');
    assert.equal(await d.getByLabel('Preço Padrão (R$)').getAttribute('type'), 'text');
    assert.equal(await d.getByLabel('Preço Padrão (R$)').getAttribute('inputmode'), 'decimal');
    await recusa(d, 'Preço Padrão (R$)', 'precoPadrao', () => d.getByRole('button', { name: 'Atualizar Produto' }).click());
    await shots('dinheiro-produto-recusado');
    await d.getByLabel('Preço Padrão (R$)').fill('18,90');
    await d.getByRole('button', { name: 'Atualizar Produto' }).click();
    await toast(page, 'Produto atualizado com sucesso');
    const r = await api('GET', '/api/Produtos/v1?pageNum=1&itemsPerPage=5&defFilter=Edredom');
    assert.equal(r.body.data.find((x) => x.desProduto === 'Edredom E2E').precoPadrao, 18.9);
    await page.getByRole('row', { name: /Edredom E2E/ }).getByText('R$ 18,90').waitFor();
    await semPontoDecimal(page, 'Produtos');
    escritas.length = 0;

    // A price table's kg price.
    await go(page, 'Tabelas de Preço');
    await page.getByRole('row', { name: /Tabela E2E/ }).getByRole('button', { name: 'Editar tabelação' }).click();
    d = page.getByRole('dialog');
    await recusa(d, 'Preço Total por Kg', 'precoTotalKg', () => d.getByRole('button', { name: 'Atualizar', exact: true }).click());
    await shots('dinheiro-kg-recusado');
    await d.getByLabel('Preço Total por Kg').fill('12,50');
    await d.getByRole('button', { name: 'Atualizar', exact: true }).click();
    await toast(page, 'Tabela de preço atualizada com sucesso!');
    assert.equal((await api('GET', `/api/Tabelacoes/v1/${tabelaE2E.codTabelacao}`)).body.precoTotalKg, 12.5);
    await page.getByRole('row', { name: /Tabela E2E/ }).getByText('R$ 12,50').waitFor();
    await semPontoDecimal(page, 'Tabelas de Preço');
    await page.getByRole('row', { name: /Tabela E2E/ }).getByRole('button', { name: 'Alterar produtos' }).click();
    await page.getByTestId('tabela-produtos').getByText('Preço Médio').waitFor();
    await semPontoDecimal(page, 'produtos da tabelação');
    await page.keyboard.press('Escape');
    escritas.length = 0;

    // Add balance.
    await go(page, 'Clientes');
    const antes = (await clienteByName(NOME)).creditos;
    await page.getByRole('row', { name: new RegExp(NOME) }).getByRole('button', { name: 'Adicionar Saldo' }).click();
    d = dialog(page, 'adicionar-saldo');
    await recusa(d, 'Valor a adicionar', 'saldo-valor', () => page.keyboard.press('Enter'));
    assert.equal(await d.getByRole('button', { name: /Confirmar Adição/ }).isDisabled(), true);
    await shots('dinheiro-saldo-recusado');
    await d.getByLabel('Valor a adicionar').fill('50,00');
    await d.getByRole('button', { name: 'Confirmar Adição de R$ 50,00' }).click();
    await toast(page, 'Saldo adicionado com sucesso!');
    assert.equal((await clienteByName(NOME)).creditos, antes + 50);
    await semPontoDecimal(page, 'Clientes');
  } finally {
    page.off('request', contar);
    await page.setViewportSize({ width: 1280, height: 800 });
  }
});

await test('pasted phone and CPF keep their digits before the field length', async () => {
  await closeDialogs(page);
  await go(page, 'Clientes');
  await page.getByRole('button', { name: 'Adicionar', exact: true }).click();
  const d = dialog(page, 'cliente-modal');
  const colar = async (label, texto) => {
    await d.getByLabel(label).focus();
    await page.evaluate((t) => document.execCommand('insertText', false, t), texto);
  };
  await colar('CPF', 'CPF: 123.456.789-09');
  assert.equal(await d.getByLabel('CPF').inputValue(), '123.456.789-09');
  await colar('Celular *', '+55 (11) 98765-4321');
  assert.equal(await d.getByLabel('Celular *').inputValue(), '(11) 98765-4321');
  await page.keyboard.press('Escape');
});

await test('a table whose products cannot be read offers a retry and no save, and sends nothing', async () => {
  await closeDialogs(page);
  await go(page, 'Tabelas de Preço');
  const doomed = ok(await api('POST', '/api/Tabelacoes/v1', { desTabelacao: 'Tabela Sumida E2E', flgTipo: 'A', observacao: '', isActive: 'Y' }), 'table');
  await page.getByRole('button', { name: 'Atualizar lista' }).click();
  const row = page.getByRole('row', { name: /Tabela Sumida E2E/ });
  await row.waitFor();
  // Gone on the server after the list was read: the dialog's read fails for real.
  ok(await api('DELETE', `/api/Tabelacoes/v1/${doomed.codTabelacao}`), 'delete');
  let writes = 0;
  const count = (r) => r.url().includes('/AtualizarProdutos/') && writes++;
  page.on('request', count);
  await row.getByRole('button', { name: 'Alterar produtos' }).click();
  const m = page.getByTestId('tabela-produtos');
  await m.getByText('Não foi possível carregar os produtos desta tabelação.').waitFor();
  assert.equal(await m.getByRole('button', { name: 'Salvar Alterações' }).count(), 0);
  assert.equal(await m.getByRole('button', { name: 'Adicionar Produto' }).count(), 0);
  await m.getByRole('button', { name: 'Tentar novamente' }).click();
  await m.getByText('Não foi possível carregar os produtos desta tabelação.').waitFor();
  await page.screenshot({ path: join(SHOTS, 'tabela-produtos-falha-1366-light.png') });
  await m.getByRole('button', { name: 'Cancelar' }).click();
  page.off('request', count);
  assert.equal(writes, 0);
});

await test('a view-only user sees no add, edit or delete, can still add balance, and gets no write through', async () => {
  await closeDialogs(page);
  const u = ok(await api('POST', '/api/Usuarios/v1', { nome: 'Leitor E2E', email: 'leitor@e2e.com', username: 'leitor', desSenha: 'leitor-Senha-1', isActive: 'Y' }), 'user');
  const id = u.idUsuario ?? u.id;
  ok(await api('PUT', `/api/Permissoes/v1/${id}`, [5, 8, 9].map((codPagina) => ({ codPagina, flgAcesso: 'Q' }))), 'permissions');
  const leitor = { company: 'DEMO', user: 'leitor', password: 'leitor-Senha-1' };
  const own = await launchContext();
  const p = own.pages()[0] ?? (await own.newPage());
  p.setDefaultTimeout(10000);
  try {
    await login(p, leitor);
    await go(p, 'Clientes');
    await p.getByRole('cell', { name: NOME }).waitFor();
    const row = p.getByRole('row', { name: new RegExp(NOME) });
    assert.equal(await p.getByRole('button', { name: 'Adicionar', exact: true }).count(), 0);
    assert.equal(await row.getByRole('button', { name: 'Editar cliente' }).count(), 0);
    assert.equal(await row.getByRole('button', { name: 'Excluir cliente' }).count(), 0);
    await row.getByRole('button', { name: 'Adicionar Saldo' }).click();
    const d = dialog(p, 'adicionar-saldo');
    await d.getByLabel('Valor a adicionar').fill('5');
    await d.getByRole('button', { name: 'Confirmar Adição de R$ 5,00' }).click();
    await toast(p, 'Saldo adicionado com sucesso!');
    // Keys of the list do nothing for this user: Alt+N opens no dialog.
    await p.keyboard.press('Alt+n');
    await p.waitForTimeout(200);
    assert.equal(await p.getByTestId('cliente-modal').count(), 0);

    await go(p, 'Produtos');
    await p.getByRole('cell', { name: 'Camisa Social E2E' }).waitFor();
    assert.equal(await p.getByRole('button', { name: 'Adicionar', exact: true }).count(), 0);
    assert.equal(await p.getByRole('button', { name: 'Editar Produto' }).count(), 0);
    assert.equal(await p.getByRole('button', { name: 'Excluir produto' }).count(), 0);
    await go(p, 'Tabelas de Preço');
    await p.getByRole('cell', { name: 'Tabela E2E' }).waitFor();
    assert.equal(await p.getByRole('button', { name: 'Adicionar', exact: true }).count(), 0);
    assert.equal(await p.getByRole('button', { name: 'Alterar produtos' }).count(), 0);
    assert.equal(await p.getByRole('columnheader', { name: 'Ações' }).count(), 0);

    const as = await apiSession(leitor);
    const c = await clienteByName(NOME);
    for (const [method, path, body] of [
      ['POST', '/api/Clientes/v1', { nome: 'X', celular: '1', flgTipoCliente: 'F', lstEnderecos: [], lstTabelacoes: [] }],
      ['DELETE', `/api/Clientes/v1/${c.codCliente}`],
      ['PUT', `/api/Produtos/v1/${produtos[0].codProduto}`, { desProduto: 'X', precoPadrao: 1, urlImagem: '', isActive: 'Y' }],
      ['POST', `/api/Tabelacoes/v1/AtualizarProdutos/${tabelaE2E.codTabelacao}`, []],
    ]) {
      const r = await as(method, path, body);
      assert.equal(r.status, 403, `${method} ${path}: ${r.status}`);
    }
    const t = await api('GET', `/api/Tabelacoes/v1/${tabelaE2E.codTabelacao}`);
    assert.equal(t.body.lstProdutos.length, tabelaE2E.rows);
  } finally {
    await own.close();
  }
});

await test('screenshots of every screen and dialog, 1366x768 and 1920x1080, light and dark', async () => {
  await closeDialogs(page);
  for (const [w, h] of [[1366, 768], [1920, 1080]]) {
    for (const theme of ['light', 'dark']) {
      await page.setViewportSize({ width: w, height: h });
      await page.evaluate((t) => {
        localStorage.setItem('tw-theme', t);
        document.documentElement.classList.toggle('dark', t === 'dark');
      }, theme);
      const shot = (name) => page.screenshot({ path: join(SHOTS, `${name}-${w}-${theme}.png`) });
      await go(page, 'Clientes');
      await page.getByRole('cell', { name: NOME }).waitFor();
      await shot('clientes');
      await page.getByRole('button', { name: 'Adicionar', exact: true }).click();
      await page.getByTestId('cliente-modal').getByLabel('Nome/Razão Social *').waitFor();
      await shot('cliente-passo1');
      await page.getByTestId('cliente-modal').getByRole('button', { name: 'Próximo' }).click();
      await page.getByTestId('cliente-modal').getByRole('button', { name: 'Adicionar Endereço' }).click();
      await shot('cliente-passo2');
      await page.keyboard.press('Escape');
      await page.getByRole('row', { name: new RegExp(NOME) }).getByRole('button', { name: 'Editar cliente' }).click();
      await page.getByTestId('cliente-modal').getByLabel('CPF').waitFor();
      await page.getByTestId('cliente-modal').getByRole('button', { name: 'Próximo' }).click();
      await page.getByTestId('cliente-modal').getByText('Preenchido pelo CEP').first().waitFor({ state: 'detached' }).catch(() => {});
      await shot('cliente-editar-passo2');
      await page.keyboard.press('Escape');
      await page.getByRole('row', { name: new RegExp(NOME) }).getByRole('button', { name: 'Adicionar Saldo' }).click();
      await page.keyboard.press('F10');
      await shot('adicionar-saldo');
      await page.keyboard.press('Escape');
      await go(page, 'Produtos');
      await page.getByRole('cell', { name: 'Edredom E2E' }).waitFor();
      await shot('produtos');
      await page.getByRole('row', { name: /Edredom E2E/ }).getByRole('button', { name: 'Editar Produto' }).click();
      await page.getByRole('dialog').getByRole('img').waitFor();
      await shot('produto-editar');
      await page.keyboard.press('Escape');
      await go(page, 'Tabelas de Preço');
      await page.getByRole('cell', { name: 'Tabela E2E' }).waitFor();
      await shot('tabelas');
      await page.getByRole('row', { name: /Tabela E2E/ }).getByRole('button', { name: 'Editar tabelação' }).click();
      await shot('tabela-editar');
      await page.keyboard.press('Escape');
      await page.getByRole('row', { name: /Tabela E2E/ }).getByRole('button', { name: 'Alterar produtos' }).click();
      const m = page.getByTestId('tabela-produtos');
      await m.getByRole('button', { name: 'Adicionar Produto' }).click();
      await m.getByText('Selecione produtos para adicionar à tabelação de preço').waitFor();
      await page.waitForTimeout(300);
      await shot('tabela-produtos');
      await m.getByRole('button', { name: 'Ajustar Preços (%)' }).click();
      await page.getByRole('dialog', { name: 'Ajustar Preços em Lote' }).getByRole('button', { name: '15%' }).click();
      await shot('ajuste-precos');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');
      await m.waitFor({ state: 'detached' });
    }
  }
  await page.setViewportSize({ width: 1280, height: 800 });
});

cepServer.close();
await finish();
