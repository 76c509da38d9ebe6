// Payments in Chromium against the real server with its simulated PIX provider (approval 3 s after
// a charge): the charge dialog by each method from the keyboard, the PIX QR code and its copy-and-
// paste code, abandoned and manually confirmed charges, the transactions list and its export.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { hasError, parsePix } from 'pix-utils';
import { OUT, openSuite } from '../harness.mjs';
import { semPontoDecimal } from '../dinheiro.mjs';

const SHOTS = join(OUT, 'payments');
mkdirSync(SHOTS, { recursive: true });
const PIX_DELAY_S = 3;

const { server, page, context, test, login, apiSession, finish } = await openSuite('payments', { serverArgs: ['--pix-simulado', String(PIX_DELAY_S)] });
const api = await apiSession();
const NB = '\u00a0';
const brl = (s) => s.replace(/R\$ /g, `R$${NB}`);

// ---------------------------------------------------------------------------------------------
// Fixtures through the API

let nCliente = 0;
async function novoCliente(creditos = 0) {
  const r = await api('POST', '/api/Clientes/v1', {
    codCliente: 0, nome: `Cliente Pagamento ${++nCliente}`, flgTipoCliente: 'F', creditos, isActive: 'Y',
    celular: '11999998888', lstEnderecos: [], lstTabelacoes: [],
  });
  assert.equal(r.status, 201, JSON.stringify(r.body));
  const d = Array.isArray(r.body.data) ? r.body.data[0] : r.body.data;
  return { codCliente: d.codCliente, nome: d.nome, creditos };
}

/** An order of the given total, as one weight lot of mixed clothes. */
async function novoPedido(cliente, total) {
  const r = await api('POST', '/api/Pedidos/v1', {
    codCliente: cliente.codCliente, flgSituacaoPedido: 'E', valorTotal: total, dtaEmissao: new Date().toISOString(),
    flgFormaEntrega: 'R', flgSituacaoPagamento: 'P', isActive: 'Y', produtos: [],
    pesagens: [{ peso: 1, precoKg: total, preco: total, flgTipoServico: 'LS' }],
  });
  assert.equal(r.status, 201, JSON.stringify(r.body));
  return r.body.data.rol;
}

async function resumo(rol) {
  const r = await api('GET', `/api/Pagamentos/v1/pedido/${rol}`);
  assert.equal(r.status, 200);
  return r.body.data;
}

async function transacoesDo(rol) {
  const r = await api('GET', `/api/Pagamentos/v1?itemsPerPage=100&defFilter=${rol}`);
  return r.body.data.filter((t) => t.rol === rol);
}

async function creditos(codCliente) {
  const r = await api('GET', `/api/Clientes/v1/${codCliente}`);
  const d = Array.isArray(r.body.data) ? r.body.data[0] : r.body.data;
  return d.creditos;
}

// ---------------------------------------------------------------------------------------------
// The dialog, opened the way the order screens open it

const harness = readdirSync(join(OUT, 'ui-dist', 'assets')).find((f) => /^cobrancaHarness-.*\.js$/.test(f));

async function abrirCobranca(props) {
  await page.evaluate(async ([src, p]) => (await import(src)).abrirCobranca(p), [`/assets/${harness}`, props]);
  await page.getByTestId('cobranca-modal').waitFor();
  // The tiles enable once the order's payment summary has been read.
  await page.locator('[data-forma="DINHEIRO"]:not([disabled])').waitFor();
}

const registro = () => page.evaluate(() => window.__cobranca);
const modal = () => page.getByTestId('cobranca-modal');
const etapa = () => page.locator('[data-etapa]').getAttribute('data-etapa');
const resultado = () => page.getByTestId('cobranca-resultado');

async function digitarValor(texto) {
  const campo = page.getByLabel('Valor a cobrar');
  await campo.focus();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(texto);
}

async function foto(nome) {
  await page.waitForTimeout(150);
  await page.screenshot({ path: join(SHOTS, `${nome}.png`) });
}

await login();
assert.ok(harness, 'charge dialog harness chunk in the e2e build');

await test('credit card by the keyboard: F3, Enter, 3 instalments and a brand, Enter', async () => {
  const cli = await novoCliente();
  const rol = await novoPedido(cli, 100);
  await abrirCobranca({ rol, valorPendente: 100, valorTotal: 100, cliente: cli });
  assert.equal(await page.getByLabel('Valor a cobrar').inputValue(), '100,00');
  await page.keyboard.press('F3');
  assert.match(await page.getByTestId('cobranca-continuar').textContent(), /Continuar com Cartão de Crédito/);
  await page.keyboard.press('Enter');
  assert.equal(await etapa(), 'confirmar_manual');
  assert.equal(await page.getByRole('radio', { name: 'Crédito' }).getAttribute('aria-checked'), 'true');
  const opcoes = await page.getByLabel('Parcelas').locator('option').allTextContents();
  assert.ok(opcoes.includes(brl('3x de R$ 33,33')), opcoes.join(' | '));
  assert.ok(opcoes.includes(brl('1x de R$ 100,00 (à vista)')));
  await semPontoDecimal(page, 'cobrança');
  await page.getByLabel('Parcelas').selectOption('3');
  await page.getByLabel('Bandeira (opcional)').selectOption('MASTERCARD');
  await page.getByLabel('Observação (opcional)').focus();
  await page.keyboard.type('maquininha 2');
  await page.keyboard.press('Enter');
  await resultado().waitFor();
  const texto = await resultado().textContent();
  assert.match(texto, /Pagamento Aprovado/);
  assert.ok(texto.includes(brl('R$ 100,00')), texto);
  assert.match(texto, /Cartão de Crédito/);
  assert.match(texto, /MASTERCARD/);
  const [t] = await transacoesDo(rol);
  assert.equal(t.formaPagamento, 'CREDITO');
  assert.equal(t.parcelas, 3);
  assert.equal(t.bandeira, 'MASTERCARD');
  assert.equal(JSON.parse(t.metadados).observacao, 'maquininha 2');
  assert.equal((await registro()).realizados.length, 1);
  // Enter on the result closes the dialog (no receipt printing offered here).
  await page.keyboard.press('Enter');
  await modal().waitFor({ state: 'detached' });
  assert.equal((await registro()).fechamentos, 1);
});

await test('debit card by the keyboard: F4, Enter, Enter', async () => {
  const cli = await novoCliente();
  const rol = await novoPedido(cli, 35.9);
  await abrirCobranca({ rol, valorPendente: 35.9, cliente: cli });
  await page.keyboard.press('F4');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await resultado().waitFor();
  assert.match(await resultado().textContent(), /Cartão de Débito/);
  const [t] = await transacoesDo(rol);
  assert.deepEqual([t.formaPagamento, t.parcelas, t.valorPago, t.status], ['DEBITO', 1, 35.9, 'APROVADO']);
  await page.keyboard.press('Escape');
  await modal().waitFor({ state: 'detached' });
});

await test('cash above the pending amount: the change is shown, the amount recorded is the pending one', async () => {
  const cli = await novoCliente();
  const rol = await novoPedido(cli, 80);
  await abrirCobranca({ rol, valorPendente: 80, cliente: cli });
  await page.keyboard.press('F6');
  await digitarValor('95');
  await page.keyboard.press('Enter');
  assert.equal(await page.getByTestId('cobranca-valor-grande').textContent(), brl('R$ 80,00'));
  const troco = await page.getByTestId('cobranca-troco').textContent();
  assert.ok(troco.includes(brl('Valor Entregue: R$ 95,00')) && troco.includes(brl('Troco: R$ 15,00')), troco);
  await page.keyboard.press('Enter');
  await resultado().waitFor();
  const texto = await resultado().textContent();
  assert.ok(texto.includes(brl('Valor:R$ 80,00')), texto);
  assert.ok(texto.includes(brl('Troco: R$ 15,00')), texto);
  const r = await registro();
  assert.deepEqual([r.realizados.length, r.realizados[0].valorPago, r.realizados[0].troco, r.realizados[0].formaPagamento], [1, 80, 15, 'DINHEIRO']);
  const s = await resumo(rol);
  assert.deepEqual([s.valorPago, s.valorPendente], [80, 0]);
  const [t] = await transacoesDo(rol);
  assert.deepEqual([JSON.parse(t.metadados).valorEntregue, JSON.parse(t.metadados).troco], [95, 15]);
  await page.keyboard.press('Escape');
});

await test('SALDO larger than the balance registers the balance (F7)', async () => {
  const cli = await novoCliente(30);
  const rol = await novoPedido(cli, 50);
  // The caller's copy of the balance is stale: the dialog reads the current one.
  await abrirCobranca({ rol, valorPendente: 50, cliente: { ...cli, creditos: 5 } });
  await page.getByText(brl('Disponível: R$ 30,00')).waitFor();
  await page.keyboard.press('F7');
  assert.match(await page.getByTestId('cobranca-continuar').textContent(), /Continuar com Créditos/);
  await page.keyboard.press('Enter');
  assert.equal(await page.getByTestId('cobranca-valor-grande').textContent(), brl('R$ 30,00'));
  await page.keyboard.press('Enter');
  await resultado().waitFor();
  assert.ok((await resultado().textContent()).includes(brl('Valor:R$ 30,00')));
  assert.equal(await creditos(cli.codCliente), 0);
  const s = await resumo(rol);
  assert.deepEqual([s.valorPago, s.valorPendente], [30, 20]);
  await page.keyboard.press('Escape');
});

await test('no balance: no balance option and F7 does nothing', async () => {
  const cli = await novoCliente(0);
  const rol = await novoPedido(cli, 10);
  await abrirCobranca({ rol, valorPendente: 10, cliente: cli });
  assert.equal(await page.getByText('Usar Saldo da Carteira').count(), 0);
  await page.keyboard.press('F7');
  assert.ok(await page.getByTestId('cobranca-continuar').isDisabled());
  await page.keyboard.press('Escape');
  await modal().waitFor({ state: 'detached' });
});

let pixRol = 0;
await test('PIX: QR code shown, copy-and-paste code read back by pix-utils, approved by the provider while shown', async () => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const cli = await novoCliente();
  pixRol = await novoPedido(cli, 100);
  await abrirCobranca({ rol: pixRol, valorPendente: 100, cliente: cli });
  await digitarValor('40,5');
  await page.keyboard.press('F5');
  await page.keyboard.press('Enter');
  await page.getByText('Escaneie o QR Code').waitFor();
  const img = page.getByAltText('QR Code PIX');
  assert.ok(await img.evaluate((el) => el.complete && el.naturalWidth > 0), 'QR image decoded');
  const box = await img.boundingBox();
  assert.deepEqual([Math.round(box.width), Math.round(box.height)], [192, 192]);
  await page.getByRole('button', { name: 'Copiar código PIX' }).click();
  await page.getByRole('button', { name: 'Copiado!' }).waitFor();
  const codigo = await page.evaluate(() => navigator.clipboard.readText());
  const pix = parsePix(codigo);
  assert.ok(!hasError(pix), `invalid BR Code (${pix.message ?? pix.error}): ${codigo}`);
  assert.equal(pix.pixKey, '52998224725');
  assert.equal(pix.transactionAmount, 40.5);
  assert.equal(pix.countryCode, 'BR');
  const [pendente] = await transacoesDo(pixRol);
  assert.equal(pendente.status, 'PENDENTE');
  // The simulated provider approves it; the dialog sees it through its status wait.
  await resultado().waitFor({ timeout: (PIX_DELAY_S + 8) * 1000 });
  const texto = await resultado().textContent();
  assert.match(texto, /Pagamento Aprovado/);
  assert.ok(texto.includes(brl('R$ 40,50')), texto);
  const r = await registro();
  assert.deepEqual([r.realizados.length, r.realizados[0].formaPagamento, r.realizados[0].valorPago], [1, 'PIX', 40.5]);
  await page.keyboard.press('Escape');
});

await test('back from the QR code and paying cash: the abandoned approval arriving later leaves the dialog alone', async () => {
  const cli = await novoCliente();
  const rol = await novoPedido(cli, 100);
  await abrirCobranca({ rol, valorPendente: 100, cliente: cli });
  await digitarValor('40');
  await page.keyboard.press('F5');
  await page.keyboard.press('Enter');
  await page.getByText('Escaneie o QR Code').waitFor();
  const pedidos = [];
  const ouvir = (req) => req.url().includes('/api/Pagamentos/v1/status/') && pedidos.push(req.url());
  await page.getByRole('button', { name: 'Voltar' }).click();
  page.on('request', ouvir);
  assert.equal(await etapa(), 'selecao');
  await page.keyboard.press('F6');
  await digitarValor('30');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await resultado().waitFor();
  // Past the provider's approval of the abandoned charge.
  await page.waitForTimeout((PIX_DELAY_S + 2) * 1000);
  page.off('request', ouvir);
  const texto = await resultado().textContent();
  assert.match(texto, /Dinheiro/);
  assert.ok(texto.includes(brl('R$ 30,00')), texto);
  const r = await registro();
  assert.deepEqual(r.realizados.map((x) => x.formaPagamento), ['DINHEIRO']);
  assert.deepEqual(pedidos, [], 'no status request after going back');
  await page.keyboard.press('Escape');
});

await test('PIX confirmed by hand from the QR code: the wait ends, the payment counts and is reported once', async () => {
  const cli = await novoCliente();
  const rol = await novoPedido(cli, 60);
  await abrirCobranca({ rol, valorPendente: 60, cliente: cli });
  await page.keyboard.press('F5');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Confirmar Recebimento Manual' }).click();
  assert.equal(await etapa(), 'confirmar_manual');
  await page.getByLabel('Observação (opcional)').focus();
  await page.keyboard.press('Enter');
  await resultado().waitFor();
  await page.waitForTimeout((PIX_DELAY_S + 2) * 1000);
  const r = await registro();
  assert.equal(r.realizados.length, 1);
  const s = await resumo(rol);
  assert.deepEqual([s.valorPago, s.valorPendente], [60, 0]);
  const ts = await transacoesDo(rol);
  assert.deepEqual(ts.map((t) => [t.formaPagamento, t.status]), [['PIX', 'APROVADO']]);
  await page.keyboard.press('Escape');
});

await test('Escape during a registration in flight waits; the request completes once', async () => {
  const cli = await novoCliente();
  const rol = await novoPedido(cli, 20);
  await abrirCobranca({ rol, valorPendente: 20, cliente: cli });
  let soltar;
  const segurar = new Promise((r) => (soltar = r));
  await page.route('**/api/Pagamentos/v1/registrar-manual', async (route) => {
    await segurar;
    await route.continue();
  });
  await page.keyboard.press('F6');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.getByText('Registrando...').waitFor();
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  assert.equal(await modal().count(), 1);
  soltar();
  await resultado().waitFor();
  await page.unroute('**/api/Pagamentos/v1/registrar-manual');
  assert.equal((await transacoesDo(rol)).length, 1);
  assert.equal((await registro()).fechamentos, 0);
  await page.keyboard.press('Escape');
  await modal().waitFor({ state: 'detached' });
});

// ---------------------------------------------------------------------------------------------
// Transactions screen

let recargaCli;
const listaPedidos = [];
page.on('request', (req) => {
  const u = new URL(req.url());
  if (u.pathname === '/api/Pagamentos/v1') listaPedidos.push(u.searchParams);
});
const ultimaLista = () => listaPedidos[listaPedidos.length - 1];

/** Runs an action that makes the screen ask for a new page, and waits for that answer to be drawn. */
async function comLista(acao, quer = () => true) {
  const resposta = page.waitForResponse((r) => {
    const u = new URL(r.url());
    return u.pathname === '/api/Pagamentos/v1' && quer(u.searchParams);
  });
  await acao();
  const r = await resposta;
  const corpo = await r.json();
  await page.waitForTimeout(250);
  return { params: new URL(r.url()).searchParams, corpo };
}

async function abrirTransacoes() {
  await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: 'Pagamentos' }).click();
  await page.getByText('Transações de Pagamento').waitFor();
  await page.getByText('Carregando transações...').waitFor({ state: 'detached' });
}
const linhas = () => page.locator('tbody tr');
async function textoCelulas(coluna) {
  return linhas().evaluateAll((rows, i) => rows.map((r) => r.children[i]?.textContent ?? ''), coluna);
}

await test('transactions list: shows the rows, filters and sorts on the server, search, top-up pill', async () => {
  recargaCli = await novoCliente();
  // Three top-ups: more than one page of 10 in all.
  for (const [valor, formaPagamento] of [[7.25, 'DINHEIRO'], [10, 'DEBITO'], [25.5, 'PIX']]) {
    const rec = await api('POST', `/api/Clientes/v1/${recargaCli.codCliente}/adicionar-saldo`, { valor, formaPagamento });
    assert.equal(rec.status, 201, JSON.stringify(rec.body));
  }
  const total = (await api('GET', '/api/Pagamentos/v1?itemsPerPage=1')).body.pagination.totalRecords;
  await abrirTransacoes();
  assert.equal(await linhas().count(), Math.min(10, total));
  assert.match(await page.getByTestId('list-total').textContent(), new RegExp(`^${total} itens`));
  // Newest first by default: the top-up made last heads the list.
  assert.equal((await textoCelulas(0))[0], 'Recarga');
  await semPontoDecimal(page, 'Pagamentos');

  // Page 2 first: a filter change goes back to page 1.
  let lista = await comLista(() => page.getByRole('button', { name: 'Próxima página' }).click(), (q) => q.get('pageNum') === '2');
  assert.equal(lista.params.get('pageNum'), '2');
  lista = await comLista(async () => {
    await page.getByRole('combobox', { name: 'Status' }).click();
    await page.getByRole('option', { name: 'Aprovado' }).click();
  }, (q) => q.has('status'));
  assert.equal(lista.params.get('status'), 'APROVADO');
  assert.equal(lista.params.get('pageNum'), '1');
  assert.ok(lista.corpo.data.length >= 1);
  assert.deepEqual(await textoCelulas(0), lista.corpo.data.map((t) => (t.rol == null ? 'Recarga' : String(t.rol))));
  assert.ok((await textoCelulas(5)).every((s) => s === 'Aprovado'), (await textoCelulas(5)).join(','));
  await page.getByRole('combobox', { name: 'Status' }).click();
  await page.getByRole('option', { name: 'Todos' }).click();

  lista = await comLista(async () => {
    await page.getByRole('combobox', { name: 'Forma de Pagamento' }).click();
    await page.getByRole('option', { name: 'Dinheiro' }).click();
  }, (q) => q.has('formaPagamento'));
  assert.equal(lista.params.get('formaPagamento'), 'DINHEIRO');
  const formas = await textoCelulas(2);
  assert.ok(formas.length >= 3 && formas.length === lista.corpo.data.length && formas.every((f) => f === 'Dinheiro'), formas.join(','));

  // Sorting asks the server: Valor ascending, then descending.
  const valores = async () => (await textoCelulas(1)).map((v) => Number(v.replace(/[^\d,]/g, '').replace(',', '.')));
  lista = await comLista(() => page.getByRole('columnheader', { name: 'Valor' }).getByRole('button').click(), (q) => q.has('newOrderBy'));
  assert.equal(lista.params.get('newOrderBy'), 'valorPago asc');
  const asc = await valores();
  assert.deepEqual(asc, [...asc].sort((a, b) => a - b));
  assert.deepEqual(asc, lista.corpo.data.map((t) => t.valorPago));
  lista = await comLista(() => page.getByRole('columnheader', { name: 'Valor' }).getByRole('button').click(), (q) => q.get('newOrderBy') !== 'valorPago asc');
  assert.equal(lista.params.get('newOrderBy'), 'valorPago desc');
  const desc = await valores();
  assert.deepEqual(desc, [...desc].sort((a, b) => b - a));
  assert.notDeepEqual(asc, desc);

  // The list state outlives the screen for the run.
  await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: 'Clientes' }).click();
  await page.getByText('Transações de Pagamento').waitFor({ state: 'detached' });
  await abrirTransacoes();
  assert.equal(await page.getByRole('combobox', { name: 'Forma de Pagamento' }).textContent(), 'Dinheiro');
  assert.equal(ultimaLista().get('newOrderBy'), 'valorPago desc');
  await comLista(async () => {
    await page.getByRole('combobox', { name: 'Forma de Pagamento' }).click();
    await page.getByRole('option', { name: 'Todos' }).click();
  }, (q) => !q.has('formaPagamento'));

  // Search by ROL.
  lista = await comLista(() => page.getByLabel('Buscar transações').fill(String(pixRol)), (q) => q.get('defFilter') === String(pixRol));
  assert.equal(lista.params.get('defFilter'), String(pixRol));
  // The server matches the ROL (and parts of NSUs and amounts): the screen shows its answer.
  const rols = await textoCelulas(0);
  assert.ok(rols.includes(String(pixRol)), rols.join(','));
  assert.deepEqual(rols, lista.corpo.data.map((t) => (t.rol == null ? 'Recarga' : String(t.rol))));
  await page.getByLabel('Buscar transações').fill('');
  await page.waitForTimeout(300);
});

await test('details: a top-up has no order; an order payment opens its order read-only', async () => {
  await comLista(() => page.getByRole('columnheader', { name: 'Data', exact: true }).getByRole('button').click(), (q) => q.get('newOrderBy')?.startsWith('dtaTransacao'));
  const lista = await comLista(() => page.getByRole('columnheader', { name: 'Data', exact: true }).getByRole('button').click(), (q) => q.get('newOrderBy') === 'dtaTransacao desc');
  assert.equal(lista.params.get('newOrderBy'), 'dtaTransacao desc');
  assert.equal(lista.params.get('formaPagamento'), null);
  const rols = await textoCelulas(0);
  const iRecarga = rols.indexOf('Recarga');
  await linhas().nth(iRecarga).hover();
  await linhas().nth(iRecarga).getByRole('button', { name: 'Ver detalhes da transação' }).click();
  const det = page.getByTestId('transacao-detalhes');
  await det.waitFor();
  const t = await det.textContent();
  assert.match(t, /Recarga de saldo/);
  assert.match(t, /Sem pedido/);
  assert.equal(await det.getByRole('button', { name: /Abrir pedido relacionado/ }).count(), 0);
  await page.screenshot({ path: join(SHOTS, 'transacao-detalhes-recarga.png') });
  await page.keyboard.press('Escape');
  await det.waitFor({ state: 'detached' });

  const iPedido = rols.findIndex((r) => /^\d+$/.test(r));
  const rol = Number(rols[iPedido]);
  await linhas().nth(iPedido).hover();
  await linhas().nth(iPedido).getByRole('button', { name: 'Ver detalhes da transação' }).click();
  await det.waitFor();
  assert.match(await det.textContent(), /Pagamento de pedido/);
  await det.getByRole('button', { name: /Abrir pedido relacionado/ }).click();
  await det.waitFor({ state: 'detached' });
  // The order's details open read-only: nothing to save, no charge.
  const ped = page.getByTestId('pedido-detalhes');
  await ped.waitFor();
  const s = await resumo(rol);
  await ped.getByText(`R$${NB}${s.valorTotal.toFixed(2).replace('.', ',')}`).first().waitFor();
  assert.ok((await ped.textContent()).includes(`#${rol}`));
  assert.equal(await ped.getByRole('button', { name: /Salvar/ }).count(), 0);
  assert.equal(await ped.getByRole('button', { name: /Cobrar/ }).count(), 0);
  await page.keyboard.press('Escape');
  await ped.waitFor({ state: 'detached' });
});

await test('Exportar Excel: the page as an XLSX read back by openpyxl (sheet, headers, widths, rows, empty cells)', async () => {
  const pagina = (await api('GET', '/api/Pagamentos/v1?pageNum=1&itemsPerPage=10&newOrderBy=dtaTransacao%20desc')).body.data;
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Exportar Excel' }).click();
  const arquivo = await download;
  const hoje = new Date().toISOString().slice(0, 10);
  assert.equal(arquivo.suggestedFilename(), `transacoes_pagamento_${hoje}.xlsx`);
  const caminho = join(SHOTS, arquivo.suggestedFilename());
  await arquivo.saveAs(caminho);
  const leitor = join(SHOTS, 'ler_xlsx.py');
  writeFileSync(
    leitor,
    [
      'import json, sys, warnings',
      "warnings.filterwarnings('ignore', message='Workbook contains no default style')",
      'import openpyxl',
      'wb = openpyxl.load_workbook(sys.argv[1])',
      'ws = wb[wb.sheetnames[0]]',
      "larguras = [ws.column_dimensions[openpyxl.utils.get_column_letter(i)].width for i in range(1, ws.max_column + 1)]",
      'linhas = [list(r) for r in ws.iter_rows(values_only=True)]',
      "print(json.dumps({'abas': wb.sheetnames, 'larguras': larguras, 'linhas': linhas}, default=str))",
    ].join('\n'),
  );
  const lido = JSON.parse(execFileSync('/usr/bin/python3', [leitor, caminho], { encoding: 'utf8' }));
  assert.deepEqual(lido.abas, ['Dados']);
  assert.deepEqual(lido.linhas[0], ['Pedido (ROL)', 'Valor (R$)', 'Forma', 'Bandeira', 'Parcelas', 'Status', 'Data Transação', 'Confirmação', 'NSU', 'Cód. Autorização', 'ID Externo', 'Operador']);
  assert.deepEqual(lido.larguras.map((w) => Math.round(w)), [12, 14, 14, 14, 10, 14, 20, 20, 16, 18, 20, 14]);
  assert.equal(lido.linhas.length, pagina.length + 1);
  const p2 = (n) => String(n).padStart(2, '0');
  const local = (iso) => {
    if (!iso) return null;
    const d = new Date(iso);
    return `${p2(d.getDate())}/${p2(d.getMonth() + 1)}/${d.getFullYear()}, ${p2(d.getHours())}:${p2(d.getMinutes())}:${p2(d.getSeconds())}`;
  };
  pagina.forEach((t, i) => {
    const esperado = [
      t.rol ?? null, t.valorPago, t.desFormaPagamento || t.formaPagamento, t.bandeira || null, t.parcelas ?? null,
      t.desStatus || t.status, local(t.dtaTransacao), local(t.dtaConfirmacao), t.nsuTransacao || null,
      t.codigoAutorizacao || null, t.idTransacaoExterna || null, t.updatedBy || null,
    ];
    assert.deepEqual(lido.linhas[i + 1], esperado, `row ${i + 1}`);
  });
  const recarga = lido.linhas.slice(1).find((l, i) => pagina[i].rol === null || pagina[i].rol === undefined);
  assert.ok(recarga, 'a top-up on the page');
  assert.equal(recarga[0], null);
});

// ---------------------------------------------------------------------------------------------
// Screenshots of every step of the charge dialog, two sizes, both themes

await test('screenshots: each step of the charge dialog and the transactions screen, 1366x768 and 1920x1080, light and dark', async () => {
  for (const [w, h] of [[1366, 768], [1920, 1080]]) {
    for (const tema of ['light', 'dark']) {
      await page.setViewportSize({ width: w, height: h });
      await page.evaluate((t) => {
        localStorage.setItem('tw-theme', t);
        document.documentElement.classList.toggle('dark', t === 'dark');
        document.documentElement.style.colorScheme = t;
      }, tema);
      const sufixo = `${w}x${h}-${tema}`;
      await abrirTransacoes();
      // Hovering the row actions earlier scrolled the wide table sideways.
      await page.locator('table').evaluate((t) => (t.parentElement.scrollLeft = 0));
      await foto(`transacoes-${sufixo}`);
      const cli = await novoCliente(20);
      const rol = await novoPedido(cli, 150);
      await abrirCobranca({ rol, valorPendente: 150, valorTotal: 150, cliente: cli, comRecibo: true });
      await page.getByText('Usar Saldo da Carteira').waitFor();
      await page.keyboard.press('F6');
      await foto(`cobranca-1-selecao-${sufixo}`);
      await digitarValor('200');
      await page.keyboard.press('Enter');
      await foto(`cobranca-2-confirmar-dinheiro-${sufixo}`);
      await page.getByRole('button', { name: 'Voltar' }).click();
      await page.keyboard.press('F3');
      await page.keyboard.press('Enter');
      await page.getByLabel('Parcelas').selectOption('3');
      await foto(`cobranca-2-confirmar-credito-${sufixo}`);
      await page.getByRole('button', { name: 'Voltar' }).click();
      await page.keyboard.press('F5');
      await page.keyboard.press('Enter');
      await page.getByText('Escaneie o QR Code').waitFor();
      await foto(`cobranca-3-qrcode-${sufixo}`);
      await resultado().waitFor({ timeout: (PIX_DELAY_S + 8) * 1000 });
      await foto(`cobranca-4-resultado-${sufixo}`);
      await page.keyboard.press('Enter');
      assert.equal((await registro()).recibos, 1, 'Enter prints the receipt when offered');
      await page.getByRole('button', { name: 'Concluir' }).click();
      await modal().waitFor({ state: 'detached' });
    }
  }
});

console.log(`     server log lines: ${server.log.length}`);
await finish();
