// Orders list and order details in Chromium against the real server: what the list sends and
// shows, the details dialog's changes, timeline and history, a partial save failure, and the 80 mm
// service receipt printed to PDF.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, openSuite } from '../harness.mjs';
import { semPontoDecimal } from '../dinheiro.mjs';

const S = await openSuite('orders');
const { server, page, test, login, apiSession, finish } = S;
const out = join(OUT, 'orders');
mkdirSync(out, { recursive: true });
const api = await apiSession();

// ---- Fixtures through the API: a price table, products, two customers (one with addresses), orders.
async function ok(r, what) {
  if (r.status >= 300) throw new Error(`${what}: ${r.status} ${JSON.stringify(r.body)}`);
  return r.body;
}
const tabela = (await ok(await api('POST', '/api/Tabelacoes/v1', { desTabelacao: 'Tabela E2E', flgTipo: 'A', precoTotalKg: 9.9 }), 'table')).data[0]
  .codTabelacao;
const produtos = [];
for (const [desProduto, precoPadrao] of [['Camisa Social', 12.5], ['Calça Jeans', 18], ['Edredom', 45]]) {
  produtos.push((await ok(await api('POST', '/api/Produtos/v1', { desProduto, precoPadrao, isActive: 'Y' }), 'product')).data[0].codProduto);
}
function cliente(nome, extra = {}) {
  return {
    codCliente: 0,
    nome,
    flgTipoCliente: 'F',
    cpf: '390.533.447-05',
    cnpj: '',
    celular: '(11) 98888-7777',
    email: 'carla@example.com',
    isActive: 'Y',
    lstEnderecos: [
      { codEndereco: 0, codCliente: 0, logradouro: 'Rua das Flores', numero: '10', bairro: 'Centro', cidade: 'Campinas', uf: 'SP', cep: '13010-000', complemento: 'Casa 2', flgEnderecoPadrao: 'Y', isActive: 'Y' },
    ],
    lstTabelacoes: [{ codTabelacao: tabela, flgPadrao: 'Y' }],
    ...extra,
  };
}
const carla = (await ok(await api('POST', '/api/Clientes/v1', cliente('Carla Souza')), 'customer')).data[0];
const bia = (await ok(await api('POST', '/api/Clientes/v1', cliente('Beatriz Lima', { cpf: '', lstEnderecos: [] })), 'customer')).data[0];

async function criarPedido(cli, linhas, pesagens = []) {
  const produtosBody = linhas.map(([cod, preco, marca], i) => ({
    rol: 0, item: i + 1, codProduto: cod, marca, cor: 'AZUL_CLARO', descricaoCor: '', flgTipoServico: 'LS', preco, quantidade: 1, tipoPrecificacao: 'T',
  }));
  const total = [...linhas.map((l) => l[1]), ...pesagens.map((p) => p.preco)].reduce((a, b) => a + b, 0);
  const body = {
    codCliente: cli.codCliente, codTabelacao: tabela, flgSituacaoPedido: 'E', flgSituacaoPagamento: 'P', flgFormaEntrega: 'R', isActive: 'Y',
    dtaEmissao: new Date().toISOString(), dtaPrazo: '2030-01-15T03:00:00.000Z', valorTotal: Math.round(total * 100) / 100, produtos: produtosBody,
  };
  if (pesagens.length) body.pesagens = pesagens;
  return (await ok(await api('POST', '/api/Pedidos/v1', body), 'order')).data.rol;
}
const rols = [];
for (let i = 0; i < 24; i++) rols.push(await criarPedido(i % 3 ? carla : bia, [[produtos[i % 3], 10 + i * 1.5, i % 2 ? 'Hering' : undefined]]));
// One order paid in full, for the list's filter and F2.
const pago = rols[5];
await ok(await api('PATCH', `/api/Pedidos/v1/${pago}/payment`, { novoStatus: 'C', valorPago: 10 + 5 * 1.5 }), 'pay');

const listaApi = async (q) => (await api('GET', `/api/Pedidos/v1?${q}`)).body;
const pedidoApi = async (rol) => (await api('GET', `/api/Pedidos/v1/${rol}`)).body.data[0];

// ---- Requests the page sends for the list.
const listas = [];
page.on('request', (r) => {
  const u = new URL(r.url());
  if (u.origin === server.url && u.pathname === '/api/Pedidos/v1' && r.method() === 'GET') listas.push(u.searchParams);
});
const patches = [];
page.on('request', (r) => {
  if (r.method() === 'PATCH' && r.url().startsWith(server.url)) patches.push({ path: new URL(r.url()).pathname, body: r.postDataJSON() });
});
const ultimaLista = () => Object.fromEntries(listas[listas.length - 1] ?? []);
async function esperarLista(espera) {
  const fim = Date.now() + 8000;
  for (;;) {
    const q = ultimaLista();
    if (Object.entries(espera).every(([k, v]) => (v === undefined ? !(k in q) : q[k] === String(v)))) return q;
    if (Date.now() > fim) throw new Error(`list request ${JSON.stringify(q)} is not ${JSON.stringify(espera)}`);
    await page.waitForTimeout(50);
  }
}
const rolsNaTela = async () => (await page.locator('tbody tr td:first-child').allTextContents()).map(Number);
async function telaIgualAoServidor(query) {
  const resp = await listaApi(query);
  const esperado = resp.data.map((p) => p.rol);
  await page.waitForFunction((e) => {
    const r = [...document.querySelectorAll('tbody tr td:first-child')].map((td) => Number(td.textContent));
    return JSON.stringify(r) === JSON.stringify(e);
  }, esperado);
  const n = resp.pagination.totalRecords;
  await page.getByTestId('list-total').filter({ hasText: `${n} ${n === 1 ? 'item' : 'itens'} no total` }).waitFor();
  return resp;
}
async function irPara(nome) {
  await page.locator('nav[aria-label="Menu principal"] button', { hasText: new RegExp(`^${nome}`) }).first().click();
  await page.waitForFunction((n) => document.querySelector('[data-testid="page-title"]')?.textContent === n, nome);
}
async function escolher(rotulo, opcao) {
  await page.getByRole('combobox', { name: rotulo }).click();
  await page.getByRole('option', { name: opcao, exact: true }).click();
}
const toast = (texto) => page.locator('[role="status"],[role="alert"]').filter({ hasText: texto }).first();
const dialogo = () => page.getByTestId('pedido-detalhes');
const busca = () => page.getByPlaceholder('Buscar pedido por ROL, cliente ou status...');
const semFoco = () => page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
async function limparFiltros() {
  for (const filtro of ['Status do Pedido', 'Situação do Pagamento', 'Forma de Entrega']) {
    if ((await page.getByRole('combobox', { name: filtro }).textContent()).trim() !== 'Todos') await escolher(filtro, 'Todos');
  }
}
async function abrirDetalhes(rol) {
  // A check that failed may have left a dialog open.
  for (let i = 0; i < 3 && (await page.getByRole('dialog').count()) > 0; i++) await page.keyboard.press('Escape');
  patches.length = 0;
  await limparFiltros();
  await busca().fill(String(rol));
  await page.waitForFunction((r) => [...document.querySelectorAll('tbody tr td:first-child')].some((td) => td.textContent === String(r)), rol);
  await page.locator('tbody tr', { has: page.locator('td:first-child', { hasText: new RegExp(`^${rol}$`) }) }).getByRole('button', { name: 'Visualizar pedido' }).click();
  await dialogo().getByRole('tab', { name: 'Geral' }).waitFor();
}

await login();
await irPara('Pedidos');

await test('list: first page, size, sort by value both ways and paging send what the screen shows', async () => {
  await esperarLista({ pageNum: 1, itemsPerPage: 10, defFilter: undefined, newOrderBy: undefined });
  await telaIgualAoServidor('pageNum=1&itemsPerPage=10');
  await page.getByRole('button', { name: 'Valor', exact: true }).click();
  await esperarLista({ pageNum: 1, newOrderBy: 'valor asc' });
  await telaIgualAoServidor('pageNum=1&itemsPerPage=10&newOrderBy=valor%20asc');
  await page.getByRole('button', { name: 'Valor', exact: true }).click();
  await esperarLista({ newOrderBy: 'valor desc' });
  const desc = await telaIgualAoServidor('pageNum=1&itemsPerPage=10&newOrderBy=valor%20desc');
  assert.ok(desc.data[0].valorTotal >= desc.data[9].valorTotal);
  await page.getByRole('button', { name: 'Próxima página' }).click();
  await esperarLista({ pageNum: 2, newOrderBy: 'valor desc' });
  await telaIgualAoServidor('pageNum=2&itemsPerPage=10&newOrderBy=valor%20desc');
  await page.getByText('Página 2 de 3').waitFor();
  // A new page size goes back to page 1.
  await escolher('Itens por página', '20 por página');
  await esperarLista({ pageNum: 1, itemsPerPage: 20 });
  await telaIgualAoServidor('pageNum=1&itemsPerPage=20&newOrderBy=valor%20desc');
  assert.equal((await rolsNaTela()).length, 20);
  // The value column shows the total in Brazilian format.
  const primeira = desc.data[0];
  await page.locator('tbody tr').first().getByText(`R$ ${primeira.valorTotal.toFixed(2).replace('.', ',')}`).waitFor();
});

await test('list: filters and search send their keys from page 1; "Todos" drops the filter; state survives leaving the page', async () => {
  await page.getByRole('button', { name: 'Próxima página' }).click();
  await esperarLista({ pageNum: 2 });
  await escolher('Situação do Pagamento', 'Concluído');
  await esperarLista({ pageNum: 1, flgSituacaoPagamento: 'C' });
  await telaIgualAoServidor('pageNum=1&itemsPerPage=20&newOrderBy=valor%20desc&flgSituacaoPagamento=C');
  assert.deepEqual(await rolsNaTela(), [pago]);
  // "Todos": the unfiltered page again (answered from the query cache, as this page was read before).
  await escolher('Situação do Pagamento', 'Todos');
  await telaIgualAoServidor('pageNum=1&itemsPerPage=20&newOrderBy=valor%20desc');
  await escolher('Status do Pedido', 'Estoque');
  await escolher('Forma de Entrega', 'Retirada');
  await esperarLista({ flgSituacaoPedido: 'E', flgFormaEntrega: 'R', flgSituacaoPagamento: undefined, pageNum: 1 });
  await page.getByRole('button', { name: 'Próxima página' }).click();
  await esperarLista({ pageNum: 2 });
  await busca().fill('Beatriz');
  await esperarLista({ pageNum: 1, defFilter: 'Beatriz', flgSituacaoPedido: 'E' });
  const resp = await telaIgualAoServidor('pageNum=1&itemsPerPage=20&defFilter=Beatriz&newOrderBy=valor%20desc&flgSituacaoPedido=E&flgFormaEntrega=R');
  assert.ok(resp.data.length > 0 && resp.data.every((p) => p.nomeCliente === 'Beatriz Lima'));
  await page.screenshot({ path: join(out, 'lista-filtrada.png') });
  // Leave and come back: same search, filters, size and order.
  await irPara('Clientes');
  listas.length = 0;
  await irPara('Pedidos');
  // Answered from the query cache: no request needed, the same rows and controls come back.
  await telaIgualAoServidor('pageNum=1&itemsPerPage=20&defFilter=Beatriz&newOrderBy=valor%20desc&flgSituacaoPedido=E&flgFormaEntrega=R');
  assert.equal(await busca().inputValue(), 'Beatriz');
  await page.getByRole('combobox', { name: 'Itens por página' }).filter({ hasText: '20 por página' }).waitFor();
  await page.getByRole('combobox', { name: 'Status do Pedido' }).filter({ hasText: 'Estoque' }).waitFor();
  // Clear for the next checks.
  await escolher('Status do Pedido', 'Todos');
  await escolher('Forma de Entrega', 'Todos');
  await busca().fill('');
  await telaIgualAoServidor('pageNum=1&itemsPerPage=20&newOrderBy=valor%20desc');
});

await test('list keys: F2 refuses a paid order and opens the charge for a pending one; Delete removes at once, the trash asks', async () => {
  await limparFiltros();
  await busca().fill(String(pago));
  await page.waitForFunction((r) => document.querySelector('tbody tr td:first-child')?.textContent === String(r), pago);
  await semFoco();
  await page.keyboard.press('F2');
  await toast('Este pedido já está pago ou cancelado.').waitFor();
  assert.equal(await page.getByRole('dialog').count(), 0);

  const alvo = rols[1];
  await busca().fill(String(alvo));
  await page.waitForFunction((r) => document.querySelector('tbody tr td:first-child')?.textContent === String(r), alvo);
  await semFoco();
  await page.keyboard.press('F2');
  const cobranca = page.getByRole('dialog');
  await cobranca.waitFor();
  await cobranca.getByText(`ROL #${alvo}`).waitFor();
  await page.keyboard.press('Escape');
  await cobranca.waitFor({ state: 'detached' });

  // The trash button asks first; cancelling keeps the order.
  await page.getByRole('button', { name: 'Excluir pedido' }).click();
  await page.getByRole('dialog').getByText(`Pedido ROL ${alvo}`).waitFor();
  await page.getByRole('button', { name: 'Cancelar' }).click();
  assert.equal((await api('GET', `/api/Pedidos/v1/${alvo}`)).status, 200);

  // Delete on the focused row removes it without asking.
  await semFoco();
  await page.keyboard.press('Delete');
  await toast('Pedido excluído com sucesso').waitFor();
  assert.equal((await api('GET', `/api/Pedidos/v1/${alvo}`)).status, 404);
  await page.getByText('Nenhum pedido encontrado').waitFor();
  await busca().fill('');
});

await test('details: saving at once moves an order from E to S', async () => {
  const rol = rols[2];
  await abrirDetalhes(rol);
  await dialogo().getByText('1 alteração pendente').waitFor();
  await page.screenshot({ path: join(out, 'detalhes-geral.png') });
  await dialogo().getByRole('button', { name: 'Salvar Alterações' }).click();
  await dialogo().waitFor({ state: 'detached' });
  await toast('Status atualizado com sucesso').waitFor();
  const p = await pedidoApi(rol);
  assert.equal(p.flgSituacaoPedido, 'S');
  assert.ok(p.dtaConclusao);
});

await test('details: cancelling needs a note and a confirmation, then records it', async () => {
  const rol = rols[3];
  await abrirDetalhes(rol);
  const status = dialogo().getByTestId('painel-status');
  await status.getByRole('combobox').selectOption('C');
  await dialogo().getByRole('button', { name: 'Salvar Alterações' }).click();
  await status.getByText('Observação é obrigatória para cancelamento').waitFor();
  assert.equal(patches.length, 0);
  await status.getByPlaceholder('Informe o motivo do cancelamento...').fill('  Cliente desistiu do serviço  ');
  await dialogo().getByRole('button', { name: 'Salvar Alterações' }).click();
  await status.getByText('Este pedido será marcado como cancelado e não poderá ser reaberto.').waitFor();
  await dialogo().getByText('Confirme o cancelamento').waitFor();
  assert.equal(patches.length, 0, 'nothing is sent before the confirmation');
  await page.screenshot({ path: join(out, 'detalhes-confirmar-cancelamento.png') });
  await dialogo().getByRole('button', { name: 'Confirmar Cancelamento' }).click();
  await dialogo().waitFor({ state: 'detached' });
  assert.deepEqual(patches.map((p) => p.body), [{ novoStatus: 'C', observacao: 'Cliente desistiu do serviço' }]);
  assert.equal((await pedidoApi(rol)).flgSituacaoPedido, 'C');
  patches.length = 0;
});

await test('details: delivery to an address and payment "Concluído" (amount filled from what is pending) save together', async () => {
  const rol = rols[4];
  const total = (await pedidoApi(rol)).valorTotal;
  await abrirDetalhes(rol);
  await dialogo().getByTestId('painel-status').getByRole('combobox').selectOption('');
  const entrega = dialogo().getByTestId('painel-entrega');
  await entrega.getByRole('combobox').first().selectOption('E');
  await entrega.getByRole('combobox').nth(1).selectOption({ label: '★ Rua das Flores, 10 - Centro - Campinas/SP' });
  const pag = dialogo().getByTestId('painel-pagamento');
  await pag.getByRole('combobox').selectOption('C');
  assert.equal(await pag.getByPlaceholder('0,00').inputValue(), total.toFixed(2).replace('.', ','));
  await pag.getByPlaceholder('Ex: PIX 14:30 Banco X, Recibo #123...').fill('PIX 14:30');
  await dialogo().getByText('2 alterações pendentes').waitFor();
  await dialogo().getByRole('button', { name: /Salvar Alterações/ }).click();
  await dialogo().waitFor({ state: 'detached' });
  await toast('2 alterações salvas com sucesso').waitFor();
  assert.deepEqual(patches.map((p) => p.path).sort(), [`/api/Pedidos/v1/${rol}/delivery`, `/api/Pedidos/v1/${rol}/payment`]);
  const p = await pedidoApi(rol);
  assert.equal(p.flgFormaEntrega, 'E');
  assert.equal(p.flgSituacaoPagamento, 'C');
  const resumo = (await api('GET', `/api/Pagamentos/v1/pedido/${rol}`)).body.data;
  assert.equal((Array.isArray(resumo) ? resumo[0] : resumo).valorPago, total);
  patches.length = 0;
  // The delivery card now shows the address.
  await abrirDetalhes(rol);
  await dialogo().getByText(/Campinas \/ SP · CEP: 13010-?000/).waitFor();
  await dialogo().getByTestId('resumo-entrega').filter({ hasText: 'Entrega' }).waitFor();
  await page.keyboard.press('Escape');
  await dialogo().waitFor({ state: 'detached' });
});

await test('details: "Valor pago" typed "1,5" records 1,50; "abc" is refused on the field and nothing is sent', async () => {
  const rol = rols[10];
  await abrirDetalhes(rol);
  await dialogo().getByTestId('painel-status').getByRole('combobox').selectOption('');
  const pag = dialogo().getByTestId('painel-pagamento');
  await pag.getByRole('combobox').selectOption('I');
  const campo = pag.getByLabel('Valor pago *');
  assert.equal(await campo.getAttribute('inputmode'), 'decimal');
  await campo.fill('abc');
  await pag.getByText('Valor inválido. Exemplo: 18,90').waitFor();
  await dialogo().getByRole('button', { name: /Salvar Alterações/ }).click();
  await page.waitForTimeout(300);
  assert.deepEqual(patches, []);
  for (const theme of ['light', 'dark']) {
    await page.evaluate((t) => document.documentElement.classList.toggle('dark', t === 'dark'), theme);
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.screenshot({ path: join(out, `valor-pago-recusado-1366-${theme}.png`) });
  }
  await page.evaluate(() => document.documentElement.classList.remove('dark'));
  await page.setViewportSize({ width: 1280, height: 800 });
  await campo.fill('1,5');
  await dialogo().getByRole('button', { name: /Salvar Alterações/ }).click();
  await dialogo().waitFor({ state: 'detached' });
  assert.deepEqual(patches.map((p) => [p.path, p.body.valorPago]), [[`/api/Pedidos/v1/${rol}/payment`, 1.5]]);
  const resumo = (await api('GET', `/api/Pagamentos/v1/pedido/${rol}`)).body.data;
  assert.equal((Array.isArray(resumo) ? resumo[0] : resumo).valorPago, 1.5);
  await abrirDetalhes(rol);
  await dialogo().getByTestId('painel-pagamento').getByText('R$ 1,50').first().waitFor();
  await semPontoDecimal(page, 'detalhes do pedido');
  for (const aba of ['Produtos', 'Timeline']) {
    await dialogo().getByRole('tab', { name: aba }).click();
    await page.waitForTimeout(200);
    await semPontoDecimal(page, `detalhes: ${aba}`);
  }
  await page.keyboard.press('Escape');
  await dialogo().waitFor({ state: 'detached' });
  await semPontoDecimal(page, 'Pedidos');
});

await test('details: the timeline and each history show what the server recorded', async () => {
  const rol = rols[3]; // cancelled above
  await abrirDetalhes(rol);
  await dialogo().getByRole('tab', { name: 'Timeline' }).click();
  const card = dialogo().getByTestId('timeline-STATUS_PEDIDO');
  await card.getByText('Status do Pedido').waitFor();
  await card.getByTestId('timeline-valor').filter({ hasText: 'Cancelado' }).waitFor();
  const hist = (await api('GET', `/api/Pedidos/v1/obterHistoricoPedido/${rol}?tipoAlteracao=STATUS_PEDIDO`)).body.data;
  await card.getByRole('button', { name: 'Ver histórico' }).click();
  const entradas = card.getByTestId('historico-entrada');
  await entradas.first().waitFor();
  assert.equal(await entradas.count(), hist.length);
  const primeira = await entradas.first().textContent();
  assert.ok(primeira.includes(hist[0].dataFormatada), primeira);
  assert.ok(primeira.includes('há menos de 1 hora'), primeira);
  assert.ok(primeira.includes('Estoque → Cancelado'), primeira);
  assert.ok(primeira.includes('Cliente desistiu do serviço'), primeira);
  await page.screenshot({ path: join(out, 'detalhes-timeline.png') });
  await card.getByRole('button', { name: 'Ocultar' }).click();
  await entradas.first().waitFor({ state: 'detached' });
  // Products tab: one row per line and the sum.
  await dialogo().getByRole('tab', { name: 'Produtos' }).click();
  await dialogo().getByText('1 peça').waitFor();
  await dialogo().getByRole('tab', { name: 'Detalhes' }).click();
  await dialogo().getByText('Cliente ID').waitFor();
  // A cancelled order offers no status change.
  await dialogo().getByRole('tab', { name: 'Geral' }).click();
  await dialogo().getByText('Não há alterações permitidas').waitFor();
  await dialogo().getByRole('button', { name: 'Nenhuma alteração' }).waitFor();
  await page.keyboard.press('Escape');
  await dialogo().waitFor({ state: 'detached' });
});

await test('details: one refused update keeps the dialog open with its failure, and a second save sends only that one', async () => {
  const rol = rols[7];
  const total = (await pedidoApi(rol)).valorTotal;
  await abrirDetalhes(rol);
  const entrega = dialogo().getByTestId('painel-entrega');
  await entrega.getByRole('combobox').first().selectOption('E');
  await entrega.getByRole('combobox').nth(1).selectOption({ index: 1 });
  const pag = dialogo().getByTestId('painel-pagamento');
  await pag.getByRole('combobox').selectOption('I');
  await pag.getByPlaceholder('0,00').fill(String(total + 1000)); // above what is pending: refused
  await dialogo().getByText('3 alterações pendentes').waitFor();
  patches.length = 0;
  await dialogo().getByRole('button', { name: /Salvar Alterações/ }).click();
  const falha = pag.getByTestId('falha-pagamento');
  await falha.waitFor();
  const texto = (await falha.textContent()).trim();
  assert.ok(texto.length > 0 && !texto.startsWith('Falha'), texto);
  await toast(texto).waitFor();
  assert.equal(patches.length, 3);
  // The other two are saved; the payment is not.
  let p = await pedidoApi(rol);
  assert.equal(p.flgSituacaoPedido, 'S');
  assert.equal(p.flgFormaEntrega, 'E');
  assert.equal(p.flgSituacaoPagamento, 'P');
  // After the reload only the payment is pending, with what was typed.
  await dialogo().getByText('1 alteração pendente').waitFor();
  await dialogo().getByTestId('pedido-status').filter({ hasText: 'Saída' }).waitFor();
  assert.equal(await falha.textContent(), texto);
  await page.screenshot({ path: join(out, 'detalhes-falha-parcial.png') });
  patches.length = 0;
  await pag.getByPlaceholder('0,00').fill('5');
  await dialogo().getByRole('button', { name: 'Salvar Alterações' }).click();
  await dialogo().waitFor({ state: 'detached' });
  assert.deepEqual(patches, [{ path: `/api/Pedidos/v1/${rol}/payment`, body: { novoStatus: 'I', valorPago: 5 } }]);
  p = await pedidoApi(rol);
  assert.equal(p.flgSituacaoPagamento, 'I');
  const resumo = (await api('GET', `/api/Pagamentos/v1/pedido/${rol}`)).body.data;
  assert.equal((Array.isArray(resumo) ? resumo[0] : resumo).valorPago, 5, 'the amount is recorded once');
});

await test('details: correcting a refused payment after a partial failure never re-sends the release ("#ROL" finds the order)', async () => {
  const rol = await criarPedido(carla, [[produtos[0], 30]]);
  for (let i = 0; i < 3 && (await page.getByRole('dialog').count()) > 0; i++) await page.keyboard.press('Escape');
  // The ROL as the screens write it.
  await limparFiltros();
  await busca().fill(`#${rol}`);
  await page.waitForFunction((r) => [...document.querySelectorAll('tbody tr td:first-child')].some((td) => td.textContent === String(r)), rol);
  await abrirDetalhes(rol);
  // The clerk takes the suggested "Saída" back, sends the order for delivery and records a payment the server refuses.
  await dialogo().getByTestId('painel-status').getByRole('combobox').selectOption('');
  const entrega = dialogo().getByTestId('painel-entrega');
  await entrega.getByRole('combobox').first().selectOption('E');
  await entrega.getByRole('combobox').nth(1).selectOption({ index: 1 });
  const pag = dialogo().getByTestId('painel-pagamento');
  await pag.getByRole('combobox').selectOption('I');
  await pag.getByPlaceholder('0,00').fill('9999');
  await dialogo().getByText('2 alterações pendentes').waitFor();
  await dialogo().getByRole('button', { name: /Salvar Alterações/ }).click();
  await pag.getByTestId('falha-pagamento').waitFor();
  assert.deepEqual(patches.map((p) => p.path).sort(), [`/api/Pedidos/v1/${rol}/delivery`, `/api/Pedidos/v1/${rol}/payment`]);
  // After the reload: the real status and only the payment still to do.
  await page.waitForFunction(() => document.querySelector('[data-testid="pedido-status"]')?.textContent?.includes('Estoque'));
  await dialogo().getByText('1 alteração pendente').waitFor();
  assert.equal(await dialogo().getByTestId('painel-status').getByRole('combobox').inputValue(), '');
  patches.length = 0;
  await pag.getByPlaceholder('0,00').fill('5');
  await dialogo().getByRole('button', { name: 'Salvar Alterações' }).click();
  await dialogo().waitFor({ state: 'detached' });
  assert.deepEqual(patches.map((p) => p.path), [`/api/Pedidos/v1/${rol}/payment`], 'only the payment is sent');
  const p = await pedidoApi(rol);
  assert.deepEqual([p.flgSituacaoPedido, p.flgFormaEntrega, p.flgSituacaoPagamento], ['E', 'E', 'I']);
});

await test('receipt: preview and the printed 80 mm document with the ROL, lines and total', async () => {
  await ok(await api('PUT', '/api/Config/v1/empresa', { nome: 'Lavanderia Bolha <b>&</b>', cnpj: '11222333000181', endereco: 'Rua A, 1', cidade: 'Campinas', uf: 'SP', telefone: '(19) 3333-4444', email: 'contato@bolha.com.br' }), 'company');
  const rol = await criarPedido(carla, [[produtos[0], 12.5, 'Hering'], [produtos[2], 45, undefined]], [{ peso: 2.5, precoKg: 8, preco: 20, flgTipoServico: 'LS' }]);
  await abrirDetalhes(rol);
  await dialogo().getByRole('button', { name: 'Recibo' }).click();
  const recibo = page.getByTestId('recibo-servico');
  const rolTxt = `#${String(rol).padStart(6, '0')}`;
  await recibo.getByText(`ROL ${rolTxt} • Carla Souza`).waitFor();
  const previa = recibo.getByTestId('recibo-previa');
  await previa.getByText('LAVANDERIA BOLHA <B>&</B>').waitFor();
  await previa.getByText('R$ 77,50').waitFor();
  await page.screenshot({ path: join(out, 'recibo-dialogo.png') });
  await recibo.getByRole('button', { name: 'Imprimir Comprovante' }).click();
  await recibo.getByText('Comprovante enviado para impressão!').waitFor();
  const html = await page.evaluate(() => {
    const f = document.getElementById('tw-recibo-impressao');
    return f.contentDocument.documentElement.outerHTML;
  });
  assert.ok(html.includes('LAVANDERIA BOLHA &lt;B&gt;&amp;&lt;/B&gt;'), 'the company name goes in as text');
  const impressao = await S.context.newPage();
  await impressao.setContent(html);
  const pdf = join(out, 'recibo.pdf');
  await impressao.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  await impressao.close();
  const info = execFileSync('pdfinfo', [pdf]).toString();
  const m = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/);
  assert.ok(m, info);
  const larguraMm = (Number(m[1]) * 25.4) / 72;
  assert.ok(Math.abs(larguraMm - 80) < 0.5, `width ${larguraMm} mm`);
  const texto = execFileSync('pdftotext', ['-layout', pdf, '-']).toString().replace(/\u00a0/g, ' ');
  writeFileSync(join(out, 'recibo.txt'), texto);
  for (const t of [rolTxt, 'COMPROVANTE DE PRESTAÇÃO', 'Camisa Social', 'Edredom', '2,500 kg @', 'R$ 8,00/kg', 'R$ 77,50', 'CPF: 390.533.447-05', '11.222.333/0001-81', 'Obrigado pela preferência!']) {
    assert.ok(texto.includes(t), `${t} missing from the receipt:\n${texto}`);
  }
  assert.deepEqual(texto.match(/(?<![\d.,])\d+\.\d{1,2}(?![\d.,])/g) ?? [], [], 'the printed receipt writes amounts with a comma');
  await page.keyboard.press('Escape');
  await recibo.waitFor({ state: 'detached' });
  await page.keyboard.press('Escape');
  await dialogo().waitFor({ state: 'detached' });
});

await test('screenshots of the list and each tab at 1366x768 and 1920x1080, light and dark', async () => {
  const rol = rols[7];
  for (let i = 0; i < 3 && (await page.getByRole('dialog').count()) > 0; i++) await page.keyboard.press('Escape');
  for (const [w, h] of [[1366, 768], [1920, 1080]]) {
    for (const tema of ['light', 'dark']) {
      await page.setViewportSize({ width: w, height: h });
      await page.evaluate((t) => {
        localStorage.setItem('tw-theme', t);
        document.documentElement.classList.toggle('dark', t === 'dark');
      }, tema);
      await busca().fill('');
      await page.locator('tbody tr').nth(5).waitFor().catch(async (e) => {
        await page.screenshot({ path: join(out, 'falha-lista.png') });
        throw e;
      });
      await page.screenshot({ path: join(out, `lista-${w}-${tema}.png`) });
      await abrirDetalhes(rol);
      for (const aba of ['Geral', 'Produtos', 'Timeline', 'Detalhes']) {
        await dialogo().getByRole('tab', { name: aba }).click();
        await page.waitForTimeout(150);
        await page.screenshot({ path: join(out, `detalhes-${aba.toLowerCase()}-${w}-${tema}.png`) });
      }
      await page.keyboard.press('Escape');
      await dialogo().waitFor({ state: 'detached' });
    }
  }
});

await finish();
