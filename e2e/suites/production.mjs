// Production floor against the real server: the panel driven from the keyboard, the conference by
// label codes typed as a hand-held scanner types them, and the labels printed to PDF and read back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, openSuite } from '../harness.mjs';

const { page, test, login, apiSession, finish, context } = await openSuite('production');
const out = join(OUT, 'production');
mkdirSync(out, { recursive: true });

const api = await apiSession();
const ok = (r, what) => {
  assert.ok(r.status < 300 && r.body?.success !== false, `${what}: ${r.status} ${JSON.stringify(r.body)}`);
  return r.body;
};

const clientes = ok(await api('GET', '/api/Clientes/v1?pageNum=1&itemsPerPage=5'), 'clientes').data;
const produtos = ok(await api('GET', '/api/Produtos/v1?pageNum=1&itemsPerPage=5'), 'produtos').data;
assert.ok(clientes.length && produtos.length, 'the demo seed has customers and products');
const cliente = clientes[0];

function dia(offset) {
  const d = new Date();
  d.setHours(0, 0, 0, 0);
  d.setDate(d.getDate() + offset);
  return d.toISOString();
}

/** Creates an order through the API; `linhas` are service types (one piece each). */
async function criarPedido(linhas, { prazo = 2 } = {}) {
  const body = {
    codCliente: cliente.codCliente,
    flgSituacaoPedido: 'E',
    valorTotal: 10 * linhas.length,
    dtaEmissao: new Date().toISOString(),
    ...(prazo === null ? {} : { dtaPrazo: dia(prazo) }),
    flgFormaEntrega: 'R',
    flgSituacaoPagamento: 'P',
    isActive: 'Y',
    produtos: linhas.map((servico, i) => ({
      rol: 0,
      item: i + 1,
      codProduto: produtos[i % produtos.length].codProduto,
      cor: 'AZUL_CLARO',
      descricaoCor: '',
      flgTipoServico: servico,
      preco: 10,
      quantidade: 1,
      tipoPrecificacao: 'T',
    })),
  };
  const r = ok(await api('POST', '/api/Pedidos/v1', body), 'criar pedido');
  return Array.isArray(r.data) ? r.data[0] : r.data;
}

async function lerPedido(rol) {
  return ok(await api('GET', `/api/Pedidos/v1/${rol}`), 'ler pedido').data[0];
}

async function irPara(nome) {
  await page.locator('nav[aria-label="Menu principal"] li button', { hasText: nome }).first().click();
  await page.waitForFunction((n) => document.querySelector('[data-testid="page-title"]')?.textContent === n, nome);
}

async function escolherPorRol(picker, rol) {
  const root = page.getByTestId(picker);
  await root.locator('button').first().click();
  await root.locator('input').fill(String(rol));
  const linha = root.getByRole('option', { name: new RegExp(`^ROL #${rol} -`) });
  if (await linha.count()) await linha.click();
  else await root.getByRole('option', { name: `Buscar o ROL #${rol} no estoque (Enter)` }).click();
}

const toastCom = (texto) => page.locator('[role="alert"], [role="status"]').filter({ hasText: texto }).first();

async function shot(nome) {
  await page.screenshot({ path: join(out, `${nome}.png`) });
}

/** Counts stage PATCHes the page sends. */
function contarPatches() {
  const vistos = [];
  const onReq = (r) => {
    if (r.method() === 'PATCH' && /\/api\/PedidosProdutos\/v1\/\d+\/item\/\d+\/etapa$/.test(r.url())) vistos.push(r.url());
  };
  page.on('request', onReq);
  return { vistos, parar: () => page.off('request', onReq) };
}

await login();

const fluxo = { LS: ['R', 'L', 'S', 'P'], SE: ['R', 'L', 'P'], AP: ['R', 'A', 'P'], LP: ['R', 'L', 'A', 'P'] };
const painel = await criarPedido(['LS', 'SE', 'AP', 'LP']);

await test('panel: every line walks its flow from the keyboard; the end of flow is refused', async () => {
  await irPara('Painel de Produção');
  await page.getByText('Fila de Prioridades').waitFor();
  await shot('painel-fila-1366-light');
  await escolherPorRol('picker-painel', painel.rol);
  await page.getByTestId('visao-pedido').waitFor();
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  const cards = page.getByTestId('card-producao');
  assert.equal(await cards.count(), 4);

  const servicos = ['LS', 'SE', 'AP', 'LP'];
  for (const [i, servico] of servicos.entries()) {
    for (const esperada of fluxo[servico].slice(1)) {
      // Focus the card: all the way up, then down i times.
      for (let k = 0; k < 4; k++) await page.keyboard.press('ArrowUp');
      for (let k = 0; k < i; k++) await page.keyboard.press('ArrowDown');
      await page.locator(`[data-testid="card-producao"][data-item="${i + 1}"][data-focado]`).waitFor();
      await page.keyboard.press(i % 2 ? 'Space' : 'Enter');
      await page.locator(`[data-testid="card-producao"][data-item="${i + 1}"][data-etapa="${esperada}"]`).waitFor();
    }
    for (let k = 0; k < 4; k++) await page.keyboard.press('ArrowUp');
    for (let k = 0; k < i; k++) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await toastCom(`(Serviço: ${servico}, Etapa: P).`).waitFor();
  }
  await page.locator('[data-testid="card-producao"]:not([hidden])', { hasText: 'Concluído!' }).nth(3).waitFor();
  const p = await lerPedido(painel.rol);
  assert.deepEqual(p.lstProdutos.map((l) => l.flgEtapa), ['P', 'P', 'P', 'P']);
  await shot('painel-pedido-1366-light');
});

await test('panel: focus mode makes the panel itself full screen; leaving it restores the layout', async () => {
  await page.getByRole('button', { name: 'Modo Foco (Produção)' }).click();
  await page.locator('[data-testid="painel-producao"][data-modo-foco]').waitFor();
  await page.getByText('Modo Foco Ativo').waitFor();
  const cheia = await page.evaluate(() => {
    const el = document.fullscreenElement;
    return el?.getAttribute('data-testid') === 'painel-producao' && el.getBoundingClientRect().width === window.innerWidth;
  });
  assert.ok(cheia, 'the panel itself is the full-screen element and fills the window');
  // Arrows and Enter still drive the cards; the panel, not the button, holds the focus.
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-testid')), 'painel-producao');
  await shot('painel-modo-foco-1366-light');
  await page.keyboard.press('Escape');
  if (await page.evaluate(() => !!document.fullscreenElement)) {
    // Headless Chromium does not route Escape to its own full-screen exit; the button is the same exit.
    console.log('     (this Chromium did not route Escape to its full-screen exit; left by the button)');
    await page.getByRole('button', { name: 'Sair do Modo Foco (Esc)' }).click();
  }
  await page.waitForFunction(() => !document.querySelector('[data-modo-foco]'));
  await page.getByRole('button', { name: 'Modo Foco (Produção)' }).waitFor();
});

await test('panel: Space on "Recarregar" reloads and advances nothing; Alt+1..6 switch the filter', async () => {
  const outro = await criarPedido(['LS', 'LS', 'SE']);
  await escolherPorRol('picker-painel', outro.rol);
  await page.getByTestId('visao-pedido').waitFor();
  const patches = contarPatches();
  const recarregar = page.getByRole('button', { name: 'Recarregar' });
  await recarregar.focus();
  const reload = page.waitForResponse((r) => r.url().endsWith(`/api/Pedidos/v1/${outro.rol}`));
  await page.keyboard.press('Space');
  await reload;
  await page.getByTestId('visao-pedido').waitFor();
  await page.waitForTimeout(300);
  patches.parar();
  assert.equal(patches.vistos.length, 0, 'no stage change from the reload button');
  assert.deepEqual((await lerPedido(outro.rol)).lstProdutos.map((l) => l.flgEtapa), ['R', 'R', 'R']);

  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Alt+3'); // Lavando: none yet
  await page.getByText('Nenhum item encontrado nesta etapa para este pedido.').waitFor();
  await page.keyboard.press('Alt+2'); // Recebido
  assert.equal(await page.locator('[data-testid="card-producao"]:not([hidden])').count(), 3);
  // Two quick presses on one card send one change; in a stage view the card leaves the view.
  // The first change is held until the second press is in: answered sooner, its card would have
  // left the view and the second press would rightly advance the next card.
  let soltar;
  const portao = new Promise((resolve) => (soltar = resolve));
  const etapa = '**/api/PedidosProdutos/v1/*/item/*/etapa';
  await page.route(etapa, async (route) => {
    if (route.request().method() === 'PATCH') await portao;
    await route.continue();
  });
  const dupla = contarPatches();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  soltar();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="card-producao"]:not([hidden])').length === 2);
  await page.waitForTimeout(300);
  dupla.parar();
  await page.unroute(etapa);
  assert.equal(dupla.vistos.length, 1, `one change for two presses: ${dupla.vistos}`);
  const etapas = (await lerPedido(outro.rol)).lstProdutos.map((l) => l.flgEtapa).sort();
  assert.deepEqual(etapas, ['L', 'R', 'R']);
});

// Conference: two lines ready to be checked, one still washing.
const conf = await criarPedido(['LS', 'SE', 'LP']);
for (const [item, etapas] of [
  [1, ['L', 'S']],
  [2, ['L']],
  [3, ['L']],
]) {
  for (const e of etapas) ok(await api('PATCH', `/api/PedidosProdutos/v1/${conf.rol}/item/${item}/etapa`, { novaEtapa: e }), 'etapa');
}
const codigo = (rol, item) => `${rol}-${String(item).padStart(2, '0')}`;

await test('conference: label codes typed as a scanner, a double read, a foreign label, then finished', async () => {
  await irPara('Conferência');
  await page.getByText('Aguardando Conferência').waitFor();
  await escolherPorRol('picker-conferencia', conf.rol);
  const campo = page.getByTestId('campo-leitura');
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'campo-leitura');
  await page.getByText('(0 de 2)').waitFor();

  // A scanner: the whole code and Enter with no pause, the same label read twice.
  const patches = contarPatches();
  await page.keyboard.type(`${codigo(conf.rol, 1)}\n${codigo(conf.rol, 1)}\n`, { delay: 0 });
  await toastCom('✓ Item 01 conferido e pronto!').waitFor();
  await page.waitForTimeout(300);
  assert.equal(patches.vistos.length, 1, `one change for a double read: ${patches.vistos}`);

  await campo.focus();
  await page.keyboard.type(`${codigo(conf.rol + 1000, 2)}\n`, { delay: 0 });
  await toastCom(`ROL #${conf.rol + 1000}`).waitFor();
  await page.keyboard.type(`${codigo(conf.rol, 3)}\n`, { delay: 0 });
  await toastCom('Este item ainda está na etapa "Lavando"').waitFor();
  await page.waitForTimeout(200);
  assert.equal(patches.vistos.length, 1, 'a foreign label and a line in production send nothing');
  await shot('conferencia-1366-light');

  await page.keyboard.type(`${codigo(conf.rol, 2)}\n`, { delay: 0 });
  await page.getByText('✓ Conferência concluída!').waitFor();
  patches.parar();
  assert.ok(await campo.isDisabled());
  // A piece still washing: finishing asks once, naming it.
  await page.getByRole('button', { name: 'Finalizar Conferência' }).click();
  const pergunta = page.getByTestId('finalizar-com-pecas');
  await pergunta.getByText(/^1 peça ainda na produção: 03 .+ \(Lavando\)\.$/).waitFor();
  await shot('conferencia-finalizar-com-pecas-1366-light');
  await pergunta.getByRole('button', { name: 'Finalizar mesmo assim' }).click();
  await toastCom('Pedido finalizado! Status alterado para Saída.').waitFor();
  const p = await lerPedido(conf.rol);
  assert.equal(p.flgSituacaoPedido, 'S');
  assert.deepEqual(p.lstProdutos.map((l) => l.flgEtapa), ['P', 'P', 'L']);

  await irPara('Painel de Produção');
  await irPara('Conferência');
  await page.getByText('Aguardando Conferência').waitFor();
  const root = page.getByTestId('picker-conferencia');
  await root.locator('button').first().click();
  await root.locator('input').fill(String(conf.rol));
  await root.getByText('Nenhum pedido encontrado').or(root.getByText(`Buscar o ROL #${conf.rol}`)).first().waitFor();
  assert.equal(await root.getByRole('option', { name: new RegExp(`^ROL #${conf.rol} -`) }).count(), 0);
  await root.locator('input').press('Escape');
});

// Labels: an order of 105 lines gives codes like N-03 and N-105.
const grande = await criarPedido(Array.from({ length: 105 }, (_, i) => ['LS', 'SE', 'AP', 'LP'][i % 4]));
const tamanhos = [
  ['Pequena', 50, 25],
  ['Média', 60, 30],
  ['Grande', 80, 40],
];

await test('labels: one PDF page per line at the label size; every barcode read back gives the label code', async () => {
  await irPara('Painel de Produção');
  await escolherPorRol('picker-painel', grande.rol);
  await page.getByTestId('visao-pedido').waitFor();
  await page.getByRole('button', { name: 'Etiquetas' }).click();
  const modal = page.getByTestId('etiquetas-modal');
  await modal.getByText(`ROL #${grande.rol} - 105 etiquetas`).first().waitFor();
  await page.screenshot({ path: join(out, 'etiquetas-1366-light.png') });
  await modal.getByRole('button', { name: 'Configurações' }).click();
  for (const [botao, w, h] of tamanhos) {
    await modal.getByRole('button', { name: new RegExp(`^${botao} \\(`) }).click();
    await modal.getByText(`105 etiquetas • Tamanho: ${w}x${h}mm`).waitFor();
    // The system dialog is not opened in the test: the print surface's print() only records the call.
    // Fixed on the frame's window so nothing the print surface does to its document can undo it;
    // the real print() of a headless browser would block the page.
    await page.evaluate(() => {
      const f = document.querySelector('[data-testid="iframe-etiquetas"]');
      window.__impressoes = 0;
      Object.defineProperty(f.contentWindow, 'print', { value: () => (window.__impressoes += 1), configurable: true, writable: false });
    });
    await modal.getByRole('button', { name: 'Imprimir Etiquetas' }).click();
    await page.waitForFunction(() => window.__impressoes === 1);
    await modal.getByText('Enviado para impressão!').waitFor();
    const html = await page.evaluate(() => document.querySelector('[data-testid="iframe-etiquetas"]').contentDocument.documentElement.outerHTML);
    const titulo = await page.evaluate(() => document.querySelector('[data-testid="iframe-etiquetas"]').contentDocument.title);
    assert.equal(titulo, `Etiquetas - ROL #${grande.rol}`);

    const doc = await context.newPage();
    await doc.setContent(html);
    const pdf = join(out, `etiquetas-${w}x${h}.pdf`);
    writeFileSync(pdf, await doc.pdf({ preferCSSPageSize: true, printBackground: true }));
    await doc.close();

    const info = execFileSync('pdfinfo', ['-f', '1', '-l', '105', pdf], { encoding: 'utf8' });
    assert.equal(Number(/^Pages:\s+(\d+)/m.exec(info)[1]), 105, 'one page per line');
    const mm = (pt) => (Number(pt) * 25.4) / 72;
    for (const m of info.matchAll(/^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts/gm)) {
      assert.ok(Math.abs(mm(m[2]) - w) <= 0.5 && Math.abs(mm(m[3]) - h) <= 0.5, `page ${m[1]}: ${mm(m[2])} x ${mm(m[3])} mm`);
    }
    for (const pagina of [1, 3, 5, 12, 104, 105]) {
      const base = join(out, `etq-${w}-${pagina}`);
      execFileSync('pdftoppm', ['-f', String(pagina), '-l', String(pagina), '-r', '400', '-gray', '-png', '-singlefile', pdf, base]);
      const lido = execFileSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Scode128.enable', `${base}.png`], { encoding: 'utf8' }).trim();
      assert.equal(lido, codigo(grande.rol, pagina), `page ${pagina} of ${w}x${h}`);
    }
  }
  await modal.getByRole('button', { name: 'Fechar', exact: true }).click();
});

await test('panel: a ROL beyond the first 20 orders is found by its number', async () => {
  const extras = [];
  for (let i = 0; i < 21; i++) extras.push(await criarPedido(['LS'], { prazo: 1 }));
  const longe = await criarPedido(['AP'], { prazo: null });
  const primeira = ok(await api('GET', '/api/Pedidos/v1?pageNum=1&itemsPerPage=20&flgSituacaoPedido=E'), 'lista').data;
  assert.ok(!primeira.some((p) => p.rol === longe.rol), 'the order is beyond the first page');
  await irPara('Conferência');
  await irPara('Painel de Produção');
  await page.getByText('Fila de Prioridades').waitFor();
  await page.getByText(/\+5 outros pedidos na fila/).waitFor();
  await escolherPorRol('picker-painel', longe.rol);
  await page.getByText(`Detalhe dos itens do ROL #${longe.rol}`).waitFor();
  await page.locator('[data-testid="card-producao"][data-item="1"]', { hasText: 'Passar' }).waitFor();
});

await test('panel: the piece left in production by the conference is found again by its ROL, marked', async () => {
  await irPara('Painel de Produção');
  const root = page.getByTestId('picker-painel');
  await root.locator('button').first().click();
  await root.locator('input').fill(String(conf.rol));
  await root.locator('input').press('Enter');
  await page.getByText(`Detalhe dos itens do ROL #${conf.rol}`).waitFor();
  await page.getByTestId('saida-com-pecas').getByText('1 peça ainda na produção').waitFor();
  await shot('painel-saida-com-pecas-1366-light');
  await page.locator('[data-testid="card-producao"][data-item="3"][data-etapa="L"]').waitFor();
  // And it still moves on from there, one step as any piece.
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  for (let k = 0; k < 6; k++) await page.keyboard.press('ArrowUp');
  for (let k = 0; k < 2; k++) await page.keyboard.press('ArrowDown');
  await page.locator('[data-testid="card-producao"][data-item="3"][data-focado]').waitFor();
  await page.keyboard.press('Enter');
  await page.locator('[data-testid="card-producao"][data-item="3"]:not([data-etapa="L"])').waitFor();
  assert.notEqual((await lerPedido(conf.rol)).lstProdutos[2].flgEtapa, 'L');
  // An order out with every piece finished is still refused.
  await root.getByRole('button', { name: 'Limpar seleção' }).click();
  const saido = await criarPedido(['SE']);
  for (const e of ['L', 'P']) ok(await api('PATCH', `/api/PedidosProdutos/v1/${saido.rol}/item/1/etapa`, { novaEtapa: e }), 'etapa');
  ok(await api('PATCH', `/api/Pedidos/v1/${saido.rol}/status`, { novoStatus: 'S' }), 'saída');
  await root.locator('button').first().click();
  await root.locator('input').fill(String(saido.rol));
  await root.locator('input').press('Enter');
  await toastCom(`O pedido ROL #${saido.rol} não está em estoque`).waitFor();
});

await test('pickers: a ROL typed and Enter opens that ROL, not a more urgent one containing it', async () => {
  const emEstoque = async () => ok(await api('GET', '/api/Pedidos/v1?pageNum=1&itemsPerPage=200&flgSituacaoPedido=E'), 'lista').data.map((p) => p.rol);
  const alvo = Math.min(...(await emEstoque()));
  // Overdue orders until one's ROL contains the target's digits (8 → 18, 28, ... 48).
  let urgente = null;
  for (let i = 0; i < 120 && !urgente; i++) {
    const p = await criarPedido(['LS'], { prazo: -5 });
    if (String(p.rol).includes(String(alvo))) urgente = p;
  }
  assert.ok(urgente, `an order whose ROL contains ${alvo}`);
  for (const [tela, picker] of [
    ['Painel de Produção', 'picker-painel'],
    ['Conferência', 'picker-conferencia'],
  ]) {
    await irPara(tela === 'Conferência' ? 'Painel de Produção' : 'Conferência');
    await irPara(tela);
    const root = page.getByTestId(picker);
    await root.locator('button').first().click();
    await root.locator('input').fill(String(alvo));
    await root.getByRole('option').first().waitFor();
    await root.locator('input').press('Enter');
    await root.locator('button').first().filter({ hasText: `ROL #${alvo} -` }).waitFor();
    assert.ok(!(await root.locator('button').first().textContent()).includes(`ROL #${urgente.rol} -`), tela);
  }
});

await test('conference: a stray "0" or "SKU" checks nothing', async () => {
  const soltos = await criarPedido(['LS', 'LS']);
  for (const item of [1, 2]) for (const e of ['L', 'S']) ok(await api('PATCH', `/api/PedidosProdutos/v1/${soltos.rol}/item/${item}/etapa`, { novaEtapa: e }), 'etapa');
  await irPara('Painel de Produção');
  await irPara('Conferência');
  await escolherPorRol('picker-conferencia', soltos.rol);
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'campo-leitura');
  await page.getByText('(0 de 2)').waitFor();
  const patches = contarPatches();
  for (const lido of ['0', 'SKU']) {
    await page.keyboard.type(`${lido}\n`, { delay: 0 });
    await toastCom('Código não encontrado neste pedido.').waitFor();
  }
  await page.waitForTimeout(300);
  patches.parar();
  assert.equal(patches.vistos.length, 0, `nothing sent: ${patches.vistos}`);
  await page.getByText('(0 de 2)').waitFor();
  assert.deepEqual((await lerPedido(soltos.rol)).lstProdutos.map((l) => l.flgEtapa), ['S', 'S']);
  await page.getByRole('button', { name: 'Cancelar' }).click();
});

await test('screenshots: panel and conference at 1920x1080 in the dark theme', async () => {
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.evaluate(() => {
    localStorage.setItem('tw-theme', 'dark');
    document.documentElement.classList.add('dark');
  });
  await irPara('Painel de Produção');
  await escolherPorRol('picker-painel', painel.rol);
  await page.getByTestId('visao-pedido').waitFor();
  await shot('painel-pedido-1920-dark');
  await page.getByRole('button', { name: 'Etiquetas' }).click();
  await page.getByTestId('etiquetas-modal').getByText('Imprimir Etiquetas').waitFor();
  await shot('etiquetas-1920-dark');
  await page.keyboard.press('Escape');
  await irPara('Conferência');
  await page.getByText('Aguardando Conferência').waitFor();
  await shot('conferencia-fila-1920-dark');
  await page.evaluate(() => {
    localStorage.setItem('tw-theme', 'light');
    document.documentElement.classList.remove('dark');
  });
  await page.setViewportSize({ width: 1366, height: 768 });
});

await finish();
