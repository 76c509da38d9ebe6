// Order intake in Chromium against the real server, driven from the keyboard: a 5-garment cash
// order with its keystrokes counted, a weight lot and F1-F4 changes, labels printed from the
// confirmation, and the drafts (restore offer, and edits kept locally while the server is down).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, openSuite } from '../harness.mjs';
import { semPontoDecimal } from '../dinheiro.mjs';
import { startServer } from '../lib.mjs';

const S = await openSuite('intake');
const { page, test, login, apiSession, finish } = S;
let server = S.server;
const out = join(OUT, 'intake');
mkdirSync(out, { recursive: true });
const api = await apiSession();

async function ok(r, what) {
  if (r.status >= 300) throw new Error(`${what}: ${r.status} ${JSON.stringify(r.body)}`);
  return r.body;
}

// ---- Fixtures: a price table with five garments and a per-kilo price, two customers.
const tabela = (await ok(await api('POST', '/api/Tabelacoes/v1', { desTabelacao: 'Balcão', flgTipo: 'A', precoTotalKg: 8.9 }), 'table')).data[0].codTabelacao;
const pecas = [
  ['Camisa Social', 12.5, 11],
  ['Calça Jeans', 18, 16.5],
  ['Vestido Longo', 35, 30],
  ['Jaqueta Couro', 60, 55],
  ['Toalha Banho', 9, 8],
];
const produtos = [];
for (const [desProduto, precoPadrao] of pecas) {
  produtos.push((await ok(await api('POST', '/api/Produtos/v1', { desProduto, precoPadrao, isActive: 'Y' }), 'product')).data[0].codProduto);
}
await ok(
  await api('POST', `/api/Tabelacoes/v1/AtualizarProdutos/${tabela}`, pecas.map(([, , precoTabelacao], i) => ({ codProduto: produtos[i], codTabelacao: tabela, precoTabelacao }))),
  'table prices',
);
const precoEsperado = pecas.map(([, , tab]) => tab);
function cliente(nome, cpf) {
  return {
    codCliente: 0,
    nome,
    flgTipoCliente: 'F',
    cpf,
    cnpj: '',
    celular: '(11) 97777-1234',
    email: 'balcao@example.com',
    isActive: 'Y',
    lstEnderecos: [
      { codEndereco: 0, codCliente: 0, logradouro: 'Rua Aurora', numero: '5', bairro: 'Centro', cidade: 'Santos', uf: 'SP', cep: '11010-000', complemento: '', flgEnderecoPadrao: 'Y', isActive: 'Y' },
    ],
    lstTabelacoes: [{ codTabelacao: tabela, flgPadrao: 'Y' }],
  };
}
const zelia = (await ok(await api('POST', '/api/Clientes/v1', cliente('Zélia Quintana', '529.982.247-25')), 'customer')).data[0];
const ygor = (await ok(await api('POST', '/api/Clientes/v1', cliente('Ygor Barreto', '')), 'customer')).data[0];
const pedidoApi = async (rol) => (await api('GET', `/api/Pedidos/v1/${rol}`)).body.data[0];
const ultimoRol = async () => (await api('GET', '/api/Pedidos/v1?pageNum=1&itemsPerPage=1&newOrderBy=rol%20desc')).body.data[0]?.rol;

// ---- Keyboard helpers: every key and every typed character is counted.
let teclas = 0;
async function tecla(k) {
  teclas += 1;
  await page.keyboard.press(k);
}
async function digitar(texto) {
  teclas += texto.length;
  await page.keyboard.type(texto);
}
const focoEm = (id) => page.waitForFunction((i) => document.activeElement?.id === i, id);
const linhas = () => page.getByTestId('linha-pedido');
async function esperarLinhas(n) {
  await page.waitForFunction((k) => document.querySelectorAll('[data-testid="linha-pedido"]').length === k, n);
}
const ls = (k) => page.evaluate((key) => localStorage.getItem(key), k);

async function irPara(atalho) {
  await page.evaluate(() => document.activeElement?.blur?.());
  await page.keyboard.press(atalho);
}
/** A fresh intake screen: whatever a previous check left open is closed and any draft refused. */
async function abrirNovoPedido() {
  for (let i = 0; i < 3; i++) await page.keyboard.press('Escape');
  await irPara('Control+3');
  await page.getByTestId('novo-pedido').waitFor({ state: 'detached' });
  await irPara('Control+4');
  await page.getByTestId('novo-pedido').waitFor();
  const oferta = page.getByTestId('recuperar-rascunho');
  if (await oferta.waitFor({ timeout: 1500 }).then(() => true, () => false)) await oferta.getByRole('button', { name: 'Não' }).click();
  await focoEm('novo-pedido-cliente');
}
const campo = (linha, nome) => linha.locator(`[id^="linha-${nome}-"]`);

await login();

await test('counter: a 5-garment cash order from the menu with the keyboard alone, within 25 keys', async () => {
  teclas = 0;
  await tecla('Control+4');
  await page.getByTestId('novo-pedido').waitFor();
  await focoEm('novo-pedido-cliente');
  await digitar('Zél');
  await page.getByRole('option', { name: /Zélia Quintana/ }).waitFor();
  await tecla('ArrowDown');
  await tecla('Enter');
  await page.getByTestId('cliente-selecionado').getByText('📋 Tabela: Balcão').waitFor();
  await focoEm('novo-pedido-busca-produto');
  for (let i = 0; i < 5; i++) {
    await digitar(String(produtos[i]));
    await page.getByTestId('resultados-produto').getByText(pecas[i][0]).waitFor();
    await tecla('Enter');
    await esperarLinhas(i + 1);
  }
  await page.getByTestId('totais').getByText('5 peças').waitFor();
  const total = Math.round(precoEsperado.reduce((a, b) => a + b, 0) * 100) / 100;
  await page.getByTestId('totais').getByText(`R$ ${total.toFixed(2).replace('.', ',')}`).waitFor();
  await page.screenshot({ path: join(out, 'carrinho-1366-light.png') });

  const envio = page.waitForRequest((r) => r.method() === 'POST' && new URL(r.url()).pathname === '/api/Pedidos/v1');
  await tecla('Control+Enter');
  const primeiraEmissao = (await envio).postDataJSON().dtaEmissao;
  const primeiroEnvio = Date.now();
  const conf = page.getByTestId('pedido-registrado');
  await conf.waitFor();
  await page.waitForFunction(() => document.activeElement?.textContent?.includes('Cobrar Cliente'));
  await conf.getByText('5 peças').waitFor();
  await page.screenshot({ path: join(out, 'registrado-1366-light.png') });
  const rol = await ultimoRol();
  await conf.getByText(`ROL #${rol}`).waitFor();

  await tecla('Enter');
  const cobranca = page.getByTestId('cobranca-modal');
  await cobranca.waitFor();
  await tecla('F6');
  // The charge dialog loads the pending amount first; Enter goes on once it can.
  await page.waitForFunction(() => document.querySelector('[data-forma="DINHEIRO"]')?.getAttribute('aria-pressed') === 'true' && !document.querySelector('[data-testid="cobranca-continuar"]')?.disabled);
  await tecla('Enter');
  await cobranca.getByTestId('cobranca-confirmar').waitFor();
  await tecla('Enter');
  await cobranca.getByTestId('cobranca-resultado').waitFor();
  const pago = await pedidoApi(rol);
  assert.equal(pago.flgSituacaoPagamento, 'C', 'paid in full');
  console.log(`     keystrokes from the menu to the paid order: ${teclas}`);
  assert.ok(teclas <= 25, `${teclas} keystrokes`);

  const salvo = pago;
  assert.equal(salvo.codCliente, zelia.codCliente);
  assert.deepEqual(
    salvo.lstProdutos.map((l) => [l.codProduto, l.preco, l.cor, l.flgTipoServico]),
    produtos.map((c, i) => [c, precoEsperado[i], 'BRANCO', 'LS']),
  );
  // The result closes with Enter, and the next order starts at the customer again.
  await page.keyboard.press('Enter');
  await cobranca.waitFor({ state: 'detached' });
  await conf.waitFor({ state: 'detached' });
  await focoEm('novo-pedido-cliente');
  assert.equal(await ls('pedidoDraftId'), null, 'the draft ended with the save');

  // The issue moment is the save: a form left idle after the previous order does not date the next.
  await page.waitForTimeout(1500);
  await page.keyboard.type('Zél');
  await page.getByRole('option', { name: /Zélia Quintana/ }).waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');
  await page.keyboard.type(String(produtos[0]));
  await page.keyboard.press('Enter');
  await esperarLinhas(1);
  const salvoEm = Date.now();
  const [pedido] = await Promise.all([
    page.waitForRequest((r) => r.method() === 'POST' && new URL(r.url()).pathname === '/api/Pedidos/v1'),
    page.keyboard.press('Control+Enter'),
  ]);
  const emissoes = [primeiraEmissao, pedido.postDataJSON().dtaEmissao].map(Date.parse);
  assert.ok(emissoes[1] > emissoes[0] && emissoes[1] >= salvoEm - 250, `issue moments ${JSON.stringify(emissoes)}, first save at ${primeiroEnvio}, second at ${salvoEm}`);
  await conf.waitFor();
  await page.keyboard.press('Escape');
  await conf.waitFor({ state: 'detached' });
});

// ---- Typing ahead: the keys go out at a fixed pace, never waiting for the screen, as a fast typist
// or a scanner sends them. Every pace must save and pay the very same order.
const transacoesDo = async (rol) => ((await api('GET', `/api/Pagamentos/v1?itemsPerPage=100&defFilter=${rol}`)).body.data ?? []).filter((t) => t.rol === rol);
const registros = [];
for (const ms of [500, 200, 60]) {
  await test(`counter typed ahead at ${ms} ms a key: the same 5-garment order saved and paid in cash`, async () => {
    await abrirNovoPedido();
    await irPara('Control+3');
    await page.getByTestId('novo-pedido').waitFor({ state: 'detached' });
    const antes = (await ultimoRol()) ?? 0;
    const teclasFlow = ['Control+4', 'Y', 'g', 'o', 'ArrowDown', 'Enter'];
    for (const c of produtos) teclasFlow.push(...String(c), 'Enter');
    teclasFlow.push('Control+Enter', 'Enter', 'F6', 'Enter', 'Enter');
    let novoCliente = false;
    const vigia = page.getByText('Novo Cliente').first();
    for (const k of teclasFlow) {
      await page.keyboard.press(k);
      await page.waitForTimeout(ms);
      if (!novoCliente && (await vigia.isVisible().catch(() => false))) novoCliente = true;
    }
    const cobranca = page.getByTestId('cobranca-modal');
    await cobranca.getByTestId('cobranca-resultado').waitFor({ timeout: 20000 });
    assert.equal(novoCliente, false, '"Novo Cliente" never opens while the search is pending');
    const rol = await ultimoRol();
    assert.equal(rol, antes + 1, 'exactly one order saved');
    const p = await pedidoApi(rol);
    const pagos = await transacoesDo(rol);
    const registro = {
      cliente: p.codCliente,
      linhas: p.lstProdutos.map((l) => [l.item, l.codProduto, l.preco, l.cor, l.flgTipoServico]),
      total: p.valorTotal,
      status: p.flgSituacaoPedido,
      pagamento: p.flgSituacaoPagamento,
      transacoes: pagos.map((t) => [t.formaPagamento, t.valor ?? t.valorPago, t.status]),
    };
    assert.equal(registro.cliente, ygor.codCliente);
    assert.deepEqual(registro.linhas.map((l) => l[1]), produtos);
    assert.equal(registro.pagamento, 'C');
    assert.equal(registro.transacoes.length, 1, JSON.stringify(pagos));
    if (registros.length) assert.deepEqual(registro, registros[0], `at ${ms} ms a key`);
    registros.push(registro);
    console.log(`     ${ms} ms a key: ROL ${rol}, ${JSON.stringify(registro.transacoes)}`);
    // The result closes with Enter; the next order starts at the customer.
    await page.keyboard.press('Enter');
    await cobranca.waitFor({ state: 'detached' });
    await focoEm('novo-pedido-cliente');
  });
}

await test('weight lot and F1-F4 on the last line; labels printed from the confirmation', async () => {
  await abrirNovoPedido();
  await page.keyboard.type('Ygo');
  await page.getByRole('option', { name: /Ygor Barreto/ }).waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');

  // The lot: Shift+Tab reaches "Lote por Peso" above the search field.
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.match(await page.evaluate(() => document.activeElement?.textContent ?? ''), /Lote por Peso/);
  await page.keyboard.press('Enter');
  await esperarLinhas(1);
  await page.waitForFunction(() => document.activeElement?.id?.startsWith('linha-peso-'));
  const lote = linhas().nth(0);
  assert.equal(await campo(lote, 'precoKg').inputValue(), '8,90');
  await page.keyboard.type('2,5');
  await page.keyboard.press('Tab');
  assert.equal(await campo(lote, 'peso').inputValue(), '2,500');
  assert.equal(await campo(lote, 'preco').inputValue(), '22,25');

  // A garment, then F1..F4 on it.
  await page.keyboard.press('F6');
  await focoEm('novo-pedido-busca-produto');
  await page.keyboard.type('jeans');
  await page.keyboard.press('Enter');
  await esperarLinhas(2);
  await page.keyboard.press('F1');
  await page.waitForFunction(() => document.activeElement?.id?.startsWith('linha-servico-'));
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('F2');
  await page.waitForFunction(() => document.activeElement?.id?.startsWith('linha-cor-'));
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('F3');
  await page.keyboard.type('Levis');
  await page.keyboard.press('F4');
  await page.waitForFunction(() => document.activeElement?.id?.startsWith('linha-preco-'));
  await page.keyboard.type('19,9');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');
  const camisa = linhas().nth(1);
  assert.equal(await campo(camisa, 'preco').inputValue(), '19,90');
  await page.getByTestId('totais').getByText('R$ 42,15').waitFor();
  // A price that cannot be read is refused on its field: the focus stays there and nothing is sent.
  let posts = 0;
  const contar = (r) => r.method() === 'POST' && new URL(r.url()).pathname === '/api/Pedidos/v1' && posts++;
  page.on('request', contar);
  await page.keyboard.press('F4');
  await page.keyboard.type('abc');
  await page.keyboard.press('Enter');
  await camisa.getByText('Valor inválido. Exemplo: 18,90').waitFor();
  await page.getByText('Corrija os valores inválidos dos itens').waitFor();
  assert.match(await page.evaluate(() => document.activeElement?.id ?? ''), /^linha-preco-/);
  await page.keyboard.press('Control+Enter');
  await page.waitForTimeout(300);
  assert.equal(posts, 0);
  assert.equal(await page.getByTestId('pedido-registrado').count(), 0);
  for (const theme of ['light', 'dark']) {
    await page.evaluate((t) => document.documentElement.classList.toggle('dark', t === 'dark'), theme);
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.screenshot({ path: join(out, `preco-recusado-1366-${theme}.png`) });
  }
  await page.evaluate(() => document.documentElement.classList.remove('dark'));
  await page.setViewportSize({ width: 1280, height: 800 });
  page.off('request', contar);
  await page.keyboard.press('Control+a');
  await page.keyboard.type('15,9');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');
  assert.equal(await campo(camisa, 'preco').inputValue(), '15,90');
  await page.getByTestId('totais').getByText('R$ 38,15').waitFor();
  await semPontoDecimal(page, 'Novo Pedido');
  // A photo of the piece goes through the upload and travels with the line.
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
  await camisa.locator('input[type="file"]').setInputFiles({ name: 'peca.png', mimeType: 'image/png', buffer: png });
  await page.getByText('Imagem enviada!').waitFor();
  await camisa.getByAltText('Foto da peça').waitFor();
  await page.screenshot({ path: join(out, 'lote-1366-light.png') });

  await page.keyboard.press('Control+Enter');
  const conf = page.getByTestId('pedido-registrado');
  await conf.waitFor();
  const rol = await ultimoRol();
  const p = await pedidoApi(rol);
  const garment = p.lstProdutos.find((l) => l.codProduto === produtos[1]);
  assert.deepEqual([garment.flgTipoServico, garment.cor, garment.marca, garment.preco], ['SE', 'PRETO', 'Levis', 15.9]);
  assert.ok(garment.urlFoto || garment.urlImagem, 'the photo address is kept on the line');
  assert.equal(p.valorTotal, 38.15);
  assert.equal(p.lstProdutos.length, 2, 'the lot is a line of the order');

  // Labels: Tab from "Cobrar Cliente" to "Imprimir Etiquetas".
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  const modal = page.getByTestId('etiquetas-modal');
  await modal.getByText(`ROL #${rol} - 2 etiquetas`).first().waitFor();
  await page.evaluate(() => {
    const f = document.querySelector('[data-testid="iframe-etiquetas"]');
    window.__impressoes = 0;
    Object.defineProperty(f.contentWindow, 'print', { value: () => (window.__impressoes += 1), configurable: true, writable: false });
  });
  await modal.getByRole('button', { name: 'Imprimir Etiquetas' }).click();
  await page.waitForFunction(() => window.__impressoes === 1);
  await modal.getByText('Enviado para impressão!').waitFor();
  await modal.getByRole('button', { name: 'Fechar', exact: true }).click();
  await modal.waitFor({ state: 'detached' });
  // Back at the confirmation; Escape closes it.
  await conf.waitFor();
  await page.keyboard.press('Escape');
  await conf.waitFor({ state: 'detached' });
});

await test('validation and the customer-change confirmation', async () => {
  await abrirNovoPedido();
  await page.keyboard.type('Zél');
  await page.getByRole('option', { name: /Zélia/ }).waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');
  await page.keyboard.type(String(produtos[2]));
  await page.keyboard.press('Enter');
  await esperarLinhas(1);
  // The default address comes with the customer; leaving "Entrega" forgets it.
  await page.getByRole('button', { name: 'Entrega', exact: true }).click();
  assert.match(await page.locator('#novo-pedido-endereco option:checked').textContent(), /^★ Rua Aurora - Centro - Santos\/SP - CEP 11010-?000$/);
  await page.getByRole('button', { name: 'Retirada', exact: true }).click();
  await page.getByRole('button', { name: 'Entrega', exact: true }).click();
  await page.getByTestId('validacao').getByText('⚠ Selecione um endereço').waitFor();
  assert.ok(await page.getByRole('button', { name: /Salvar Pedido/ }).isDisabled());
  await page.getByRole('button', { name: 'Retirada', exact: true }).click();
  await page.getByTestId('validacao').waitFor({ state: 'detached' });
  // Changing the customer with lines asks first.
  await page.locator('#novo-pedido-cliente').focus();
  await page.keyboard.type('Ygo');
  await page.getByRole('option', { name: /Ygor/ }).waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  const pergunta = page.getByTestId('confirmar-cliente');
  await pergunta.getByText('Você possui 1 item no carrinho.', { exact: false }).waitFor();
  await pergunta.getByRole('button', { name: 'Sim, trocar e limpar carrinho' }).click();
  await page.getByTestId('cliente-selecionado').getByText('Ygor Barreto').waitFor();
  await esperarLinhas(0);
  await page.getByRole('button', { name: 'Cancelar', exact: true }).click();
  await page.getByTestId('cliente-selecionado').waitFor({ state: 'detached' });
});


await test('drafts: leaving mid-order and coming back offers the draft; "Cancelar" forgets it', async () => {
  await abrirNovoPedido();
  await page.keyboard.type('Zél');
  await page.getByRole('option', { name: /Zélia/ }).waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');
  for (const i of [0, 3]) {
    await page.keyboard.type(String(produtos[i]));
    await page.keyboard.press('Enter');
  }
  await esperarLinhas(2);
  await page.waitForFunction(() => localStorage.getItem('pedidoDraftId'));
  const id = Number(await ls('pedidoDraftId'));
  await page.waitForFunction(() => document.cookie.includes('pedido_draft_id='));
  await irPara('Control+3');
  await page.getByTestId('novo-pedido').waitFor({ state: 'detached' });
  await irPara('Control+4');
  const oferta = page.getByTestId('recuperar-rascunho');
  await oferta.getByText('Encontramos um rascunho deste pedido. Deseja restaurar?').waitFor();
  await page.screenshot({ path: join(out, 'rascunho-1366-light.png') });
  await oferta.getByRole('button', { name: 'Sim, recuperar' }).click();
  await oferta.waitFor({ state: 'detached' });
  await page.getByTestId('cliente-selecionado').getByText('Zélia Quintana').waitFor();
  await esperarLinhas(2);
  assert.equal(Number(await ls('pedidoDraftId')), id, 'the server draft is kept');
  await page.getByRole('button', { name: 'Cancelar', exact: true }).click();
  assert.equal(await ls('pedidoDraftId'), null);
  await irPara('Control+3');
  await irPara('Control+4');
  await page.getByTestId('novo-pedido').waitFor();
  await focoEm('novo-pedido-cliente');
  await page.waitForTimeout(500);
  assert.equal(await oferta.count(), 0, 'no draft offered after "Cancelar"');
});

await test('drafts: with the server stopped edits stay local, are offered next time, and become a server draft', async () => {
  await abrirNovoPedido();
  await page.keyboard.type('Ygo');
  await page.getByRole('option', { name: /Ygor/ }).waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');
  await page.keyboard.type(String(produtos[0]));
  await page.keyboard.press('Enter');
  await esperarLinhas(1);
  await page.waitForFunction(() => localStorage.getItem('pedidoDraftId'));
  const antigo = Number(await ls('pedidoDraftId'));
  const { dir } = server;
  const porta = Number(new URL(server.url).port);
  await server.stop();

  // Prices come from the loaded table: the screen keeps working without the server.
  for (const i of [1, 4]) {
    await page.keyboard.type(String(produtos[i]));
    await page.keyboard.press('Enter');
  }
  await esperarLinhas(3);
  await page.waitForFunction(() => (JSON.parse(localStorage.getItem('pedidoDraftLocalPayload') ?? '{}').produtos ?? []).length === 3, null, { timeout: 8000 });
  await irPara('Control+3');
  await page.getByTestId('novo-pedido').waitFor({ state: 'detached' });

  server = await startServer({ port: porta, uiOrigin: S.ui, dataDir: dir });
  const servidorAntes = await ok(await api('GET', `/api/PedidoDrafts/v1/${antigo}`), 'old draft');
  assert.equal(servidorAntes.data.produtos.length, 1, 'the server copy is the older one');

  await irPara('Control+4');
  const oferta = page.getByTestId('recuperar-rascunho');
  await oferta.waitFor();
  await oferta.getByRole('button', { name: 'Sim, recuperar' }).click();
  await page.getByTestId('cliente-selecionado').getByText('Ygor Barreto').waitFor();
  await esperarLinhas(3);
  // The next autosave makes a new server draft with the newer edits.
  await page.waitForFunction((a) => {
    const v = localStorage.getItem('pedidoDraftId');
    return v && Number(v) !== a;
  }, antigo, { timeout: 8000 });
  const novo = Number(await ls('pedidoDraftId'));
  const copia = await ok(await api('GET', `/api/PedidoDrafts/v1/${novo}`), 'new draft');
  assert.deepEqual(copia.data.produtos.map((p) => p.codProduto), [produtos[0], produtos[1], produtos[4]]);
  assert.equal(await ls('pedidoDraftLocalPayload'), null, 'the local payload went to the server');
  assert.equal((await api('GET', `/api/PedidoDrafts/v1/${antigo}`)).status, 404, 'the superseded copy is gone');
  await page.getByRole('button', { name: 'Cancelar', exact: true }).click();
});

await test('screenshots at 1366x768 and 1920x1080, light and dark', async () => {
  await abrirNovoPedido();
  await page.keyboard.type('Zél');
  await page.getByRole('option', { name: /Zélia/ }).waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await focoEm('novo-pedido-busca-produto');
  for (const i of [0, 1, 2]) {
    await page.keyboard.type(String(produtos[i]));
    await page.keyboard.press('Enter');
  }
  await esperarLinhas(3);
  await page.evaluate(() => {
    document.activeElement?.blur?.();
    window.scrollTo(0, 0);
  });
  for (const [w, h] of [
    [1366, 768],
    [1920, 1080],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    for (const tema of ['light', 'dark']) {
      await page.evaluate((t) => {
        localStorage.setItem('tw-theme', t);
        document.documentElement.classList.toggle('dark', t === 'dark');
      }, tema);
      await page.waitForTimeout(500);
      await page.screenshot({ path: join(out, `novo-pedido-${w}-${tema}.png`) });
    }
  }
  await page.evaluate(() => {
    localStorage.setItem('tw-theme', 'light');
    document.documentElement.classList.remove('dark');
  });
  await page.setViewportSize({ width: 1366, height: 768 });
  // The customer search open, and the product search listing the table.
  await page.locator('#novo-pedido-cliente').focus();
  await page.keyboard.type('Z');
  await page.getByRole('option', { name: /Zélia/ }).waitFor();
  await page.screenshot({ path: join(out, 'busca-cliente-1366-light.png') });
  await page.keyboard.press('Escape');
  await page.keyboard.press('F6');
  await page.getByTestId('resultados-produto').waitFor();
  await page.screenshot({ path: join(out, 'busca-produto-1366-light.png') });
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'Cancelar', exact: true }).click();
});

await server.stop();
await finish();
