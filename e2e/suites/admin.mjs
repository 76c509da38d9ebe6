// Administration in Chromium against the real server: users and page permissions (and what the
// server then allows), the permission sync, the dashboard's figures, the company record.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, openSuite } from '../harness.mjs';
import { launchContext } from '../lib.mjs';
import { semPontoDecimal } from '../dinheiro.mjs';

const { ui, page, test, login, apiSession, finish } = await openSuite('admin');
const shots = join(OUT, 'admin');
mkdirSync(shots, { recursive: true });
const api = await apiSession();

const OPERADOR = { company: 'DEMO', user: 'operador.e2e', password: 'senha-operador-1', nome: 'Olga Operadora Lima' };
let operadorId;
let operadorPage;
let operadorCtx;
let operadorLoginAt = 0;

const menu = async (p) =>
  (await p.locator('nav[aria-label="Menu principal"] li button').allTextContents()).map((l) => l.replace(/Ctrl \d$/, '').trim());
const go = async (p, label) => {
  await p.locator('nav[aria-label="Menu principal"] li button', { hasText: label }).first().click();
  await p.waitForFunction((n) => document.querySelector('[data-testid="page-title"]')?.textContent === n, label);
};
// By CSS: an open dialog hides the rest of the page from the accessibility tree, toasts included.
const toast = (p, text) => p.locator('[role=status]', { hasText: text }).first().waitFor();
const row = (p, pagina) => p.getByTestId(`permissao-${pagina}`);

async function shoot(name, p = page) {
  for (const [w, h] of [[1366, 768], [1920, 1080]]) {
    for (const theme of ['light', 'dark']) {
      await p.setViewportSize({ width: w, height: h });
      await p.evaluate((t) => {
        document.documentElement.classList.toggle('dark', t === 'dark');
        localStorage.setItem('tw-theme', t);
      }, theme);
      await p.waitForTimeout(400);
      await p.screenshot({ path: join(shots, `${name}-${w}x${h}-${theme}.png`) });
    }
  }
  await p.evaluate(() => {
    document.documentElement.classList.remove('dark');
    localStorage.setItem('tw-theme', 'light');
  });
  await p.setViewportSize({ width: 1280, height: 800 });
}

await login();

await test('the dashboard opens with a chart empty state on a month without movement', async () => {
  await page.getByTestId('dashboard-chart-empty').waitFor();
  await page.getByTestId('dashboard-rodape').waitFor();
  await shoot('dashboard-vazio');
});

await test('a new user is created and its permissions dialog opens after the user dialog closes', async () => {
  await go(page, 'Usuários');
  await page.getByText('Lista de Usuários').waitFor();
  await page.getByRole('button', { name: 'Adicionar' }).click();
  const dlg = page.getByTestId('usuario-modal');
  await dlg.getByRole('heading', { name: /Novo Usuário/ }).waitFor();
  await dlg.getByLabel('Nome *').fill(OPERADOR.nome);
  await dlg.getByLabel('Email *').fill('olga@lavanderia');
  await dlg.getByLabel('Username *').fill(OPERADOR.user);
  await dlg.getByLabel(/^Senha/).fill('12345');
  await dlg.getByRole('button', { name: 'Criar Usuário' }).click();
  await dlg.getByRole('alert').filter({ hasText: 'Email inválido' }).waitFor();
  await dlg.getByLabel('Email *').fill('olga@lavanderia.com.br');
  assert.equal(await dlg.getByRole('alert').count(), 0, 'a change clears the error');
  await dlg.getByRole('button', { name: 'Criar Usuário' }).click();
  await dlg.getByRole('alert').filter({ hasText: 'Senha deve ter no mínimo 6 caracteres' }).waitFor();
  await dlg.getByLabel(/^Senha/).fill(OPERADOR.password);
  await shoot('usuario-modal');
  await dlg.getByRole('button', { name: 'Criar Usuário' }).click();
  await toast(page, 'Usuário criado com sucesso');
  await dlg.waitFor({ state: 'detached' });
  const perm = page.getByTestId('permissoes-modal');
  await perm.getByRole('heading', { name: new RegExp(OPERADOR.nome) }).waitFor();
  await row(page, 'Clientes').waitFor();
  const list = await api('GET', '/api/Usuarios/v1?defFilter=operador.e2e');
  operadorId = list.body.data[0].idUsuario;
  assert.ok(operadorId);
});

await test('page grants are sent as changed rows only and stored', async () => {
  const perm = page.getByTestId('permissoes-modal');
  const save = perm.getByRole('button', { name: 'Salvar Alterações' });
  assert.equal(await save.isDisabled(), true, 'nothing changed yet');
  // View twice brings it back to N but still counts as a change.
  await row(page, 'Produtos').getByRole('button', { name: 'Acesso de consulta (Q)' }).click();
  await row(page, 'Produtos').getByRole('button', { name: 'Acesso de consulta (Q)' }).click();
  assert.equal(await row(page, 'Produtos').getAttribute('data-nivel'), 'N');
  await row(page, 'Dashboard').getByRole('button', { name: 'Acesso de consulta (Q)' }).click();
  await row(page, 'Clientes').getByRole('button', { name: 'Acesso de consulta (Q)' }).click();
  await row(page, 'Pedidos').getByRole('button', { name: 'Acesso de edição (E)' }).click();
  await row(page, 'Configurações').getByRole('button', { name: 'Acesso de consulta (Q)' }).click();
  assert.equal(await row(page, 'Pedidos').getAttribute('data-nivel'), 'E');
  assert.equal(await row(page, 'Pedidos').getByRole('button', { name: 'Acesso de consulta (Q)' }).getAttribute('data-marca'), 'light');
  await perm.getByText('Conceder acesso de consulta').waitFor();
  await shoot('permissoes-modal');
  const sent = page.waitForRequest((r) => r.method() === 'PUT' && r.url().includes(`/api/Permissoes/v1/${operadorId}`));
  await save.click();
  const body = JSON.parse((await sent).postData());
  assert.deepEqual(body.map((r) => `${r.desPagina}:${r.flgAcesso}`).sort(), ['Clientes:Q', 'Configurações:Q', 'Dashboard:Q', 'Pedidos:E', 'Produtos:N']);
  await toast(page, 'Permissões atualizadas com sucesso');
  await perm.waitFor({ state: 'detached' });
  const stored = await api('GET', `/api/Permissoes/v1?IdUsuario=${operadorId}`);
  const levels = Object.fromEntries(stored.body.data.map((r) => [r.desPagina, r.flgAcesso]));
  assert.deepEqual(
    Object.entries(levels).filter(([, f]) => f !== 'N').sort(),
    [['Clientes', 'Q'], ['Configurações', 'Q'], ['Dashboard', 'Q'], ['Pedidos', 'E']],
  );
});

await test('the new user sees exactly the permitted menu and the server refuses the rest', async () => {
  operadorCtx = await launchContext();
  operadorPage = operadorCtx.pages()[0] ?? (await operadorCtx.newPage());
  operadorPage.setDefaultTimeout(10000);
  await login(operadorPage, OPERADOR);
  operadorLoginAt = Date.now();
  assert.equal(await operadorPage.getByTestId('page-title').textContent(), 'Dashboard');
  assert.deepEqual(await menu(operadorPage), ['Dashboard', 'Clientes', 'Pedidos']);
  const op = await apiSession(OPERADOR);
  assert.equal((await op('GET', '/api/Clientes/v1')).status, 200);
  assert.equal((await op('GET', '/api/Produtos/v1')).status, 403);
  assert.equal((await op('GET', '/api/Usuarios/v1')).status, 403);
  assert.equal((await op('POST', '/api/Clientes/v1', { nome: 'Não pode', celular: '(11) 90000-0000' })).status, 403);
  assert.equal((await op('PUT', '/api/Config/v1/empresa', { nome: 'X' })).status, 403);
});

await test('a view-only user sees the company data read-only and can still save the profile', async () => {
  const p = operadorPage;
  await p.getByTestId('user-menu').click();
  await p.getByRole('menuitem', { name: /Configurações/ }).click();
  await p.getByText('Visualização dos dados da empresa (somente leitura)').waitFor();
  assert.equal(await p.getByLabel('Nome da Empresa *').isDisabled(), true);
  assert.equal(await p.getByRole('button', { name: 'Salvar Alterações' }).count(), 0);
  await p.getByRole('tab', { name: 'Meu Perfil' }).click();
  assert.equal(await p.getByLabel('Nome *').inputValue(), OPERADOR.nome);
  assert.equal(await p.getByLabel('Username').isDisabled(), true);
  await p.getByLabel('Nova Senha', { exact: true }).fill('abc');
  await p.getByRole('button', { name: 'Salvar Perfil' }).click();
  await p.getByRole('alert').filter({ hasText: 'Nova senha deve ter pelo menos 6 caracteres' }).waitFor();
  await p.getByLabel('Nova Senha', { exact: true }).fill('');
  await p.getByLabel('Nome *').fill('Olga Lima');
  await p.getByRole('button', { name: 'Salvar Perfil' }).click();
  await toast(p, 'Perfil atualizado com sucesso');
  await p.getByTestId('user-menu').filter({ hasText: 'Olga Lima' }).waitFor();
  const me = await api('GET', `/api/Usuarios/v1/${operadorId}`);
  assert.equal(me.body.data.nome, 'Olga Lima');
  await shoot('configuracoes-perfil', p);
});

// Figures made through the API; the dashboard must show the same.
let esperado;
await test('the dashboard shows the figures of orders and payments made through the API', async () => {
  const cli = async (nome, ativo = 'Y') => (await api('POST', '/api/Clientes/v1', { nome, celular: '(11) 98888-0000', isActive: ativo })).body.data[0].codCliente;
  const before = (await api('GET', '/api/Dashboard/v1/resumo')).body.data;
  const a = await cli('Carla Dias');
  await cli('Davi Rocha');
  await cli('Inativo Silva', 'N');
  const prod = (await api('POST', '/api/Produtos/v1', { desProduto: 'Calça Jeans', precoPadrao: 25.9 })).body.data[0].codProduto;
  const pedido = async (preco) => {
    const r = await api('POST', '/api/Pedidos/v1', {
      codCliente: a, flgSituacaoPedido: 'E', flgSituacaoPagamento: 'P', flgFormaEntrega: 'R', isActive: 'Y',
      dtaEmissao: new Date().toISOString(), valorTotal: preco,
      produtos: [{ rol: 0, item: 1, codProduto: prod, cor: 'BRANCO', descricaoCor: '', flgTipoServico: 'LS', preco, quantidade: 1, tipoPrecificacao: 'T' }],
    });
    assert.equal(r.status, 201, JSON.stringify(r.body));
    return r.body.data.rol;
  };
  const r1 = await pedido(45.9);
  const r2 = await pedido(20);
  await pedido(30);
  const pay = await api('POST', '/api/Pagamentos/v1/registrar-manual', { pedidoRol: r1, formaPagamento: 'DINHEIRO', valor: 45.9 });
  assert.equal(pay.status / 100 | 0, 2, JSON.stringify(pay.body));
  await api('POST', '/api/Pagamentos/v1/registrar-manual', { pedidoRol: r2, formaPagamento: 'PIX', valor: 5 });
  await api('PATCH', `/api/Pedidos/v1/${r2}/status`, { novoStatus: 'S' });
  esperado = (await api('GET', '/api/Dashboard/v1/resumo')).body.data;
  assert.equal(esperado.kpis.faturamentoMensal - (before.kpis.faturamentoMensal ?? 0), 50.9);
  assert.equal(esperado.kpis.clientesAtivos - before.kpis.clientesAtivos, 2);

  await go(page, 'Dashboard');
  await page.getByRole('button', { name: 'Atualizar Status' }).click();
  const kpi = (t) => page.getByTestId(`kpi-${t}`);
  await page.waitForFunction(
    (v) => document.querySelector('[data-testid="kpi-Faturamento Mensal"]')?.textContent?.replace(/\s/g, ' ') === v,
    `R$ ${esperado.kpis.faturamentoMensal.toFixed(2).replace('.', ',')}`,
  );
  assert.equal(await kpi('Pedidos em Andamento').textContent(), String(esperado.kpis.pedidosEmAndamento));
  assert.equal(await kpi('Clientes Ativos').textContent(), String(esperado.kpis.clientesAtivos));
  await semPontoDecimal(page, 'Dashboard');
  const rows = page.getByTestId('pedidos-recentes').locator('tr');
  assert.equal(await rows.count(), esperado.pedidosRecentes.length);
  const first = await rows.first().textContent();
  assert.ok(first.includes(`#${esperado.pedidosRecentes[0].rol}`) && first.includes('Carla Dias'), first);
  const r2row = rows.filter({ hasText: `#${r2}` });
  assert.ok((await r2row.textContent()).includes('Saída') && (await r2row.textContent()).includes('Incompleto'));
  const ym = esperado.refMes;
  const meses = ['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO', 'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
  assert.equal(await page.getByTestId('dashboard-rodape').textContent(), `DADOS REFERENTES A ${meses[Number(ym.slice(5)) - 1]} DE ${ym.slice(0, 4)}`);
  // The chart draws when the server sends the daily series, else it says there is nothing to draw.
  if (Array.isArray(esperado.serieDiaria)) await page.getByTestId('dashboard-chart').locator('canvas').waitFor();
  else await page.getByTestId('dashboard-chart-empty').waitFor();
  const acoes = await page.getByTestId('acoes-rapidas').locator('button').allTextContents();
  assert.equal(acoes.length, 4);
  await page.waitForTimeout(300);
  await shoot('dashboard');
});

await test('the dashboard shows the error band and keeps the figures when a refresh fails', async () => {
  await page.route('**/api/Dashboard/v1/resumo*', (r) => r.abort());
  await page.getByRole('button', { name: 'Atualizar Status' }).click();
  await page.getByRole('alert').filter({ hasText: 'Falha ao carregar dados do dashboard' }).waitFor();
  await page.getByText('Verifique sua conexão e tente novamente.').waitFor();
  assert.equal(await page.getByTestId('kpi-Clientes Ativos').textContent(), String(esperado.kpis.clientesAtivos));
  await page.unroute('**/api/Dashboard/v1/resumo*');
  await page.getByRole('button', { name: 'Tentar novamente' }).click();
  await page.getByRole('alert').filter({ hasText: 'Falha ao carregar' }).waitFor({ state: 'detached' });
});

await test('a permission granted meanwhile reaches the logged-in user through the permission sync', async () => {
  await go(page, 'Usuários');
  const linha = page.locator('tr', { hasText: OPERADOR.user });
  await linha.hover();
  await linha.getByRole('button', { name: 'Alterar permissões' }).click();
  await row(page, 'Produtos').getByRole('button', { name: 'Acesso de consulta (Q)' }).click();
  await page.getByTestId('permissoes-modal').getByRole('button', { name: 'Salvar Alterações' }).click();
  await toast(page, 'Permissões atualizadas com sucesso');
  assert.deepEqual(await menu(operadorPage), ['Dashboard', 'Clientes', 'Pedidos']);
  // Unforced runs are spaced 30 s apart; the forced one ran 2 s after login.
  const wait = operadorLoginAt + 35_000 - Date.now();
  if (wait > 0) await operadorPage.waitForTimeout(wait);
  await operadorPage.evaluate(() => window.dispatchEvent(new Event('focus')));
  await operadorPage.waitForFunction(() =>
    [...document.querySelectorAll('nav[aria-label="Menu principal"] li button')].some((b) => b.textContent?.startsWith('Produtos')),
  );
  assert.deepEqual(await menu(operadorPage), ['Dashboard', 'Clientes', 'Pedidos', 'Produtos']);
  await operadorCtx.close();
});

await test('the company record round-trips through the company tab, with masks and validation', async () => {
  await page.getByTestId('user-menu').click();
  await page.getByRole('menuitem', { name: /Configurações/ }).click();
  await page.getByText('Edite as informações da sua lavanderia').waitFor();
  await page.getByLabel('Nome da Empresa *').fill('Lavanderia Bolha de Sabão');
  await page.getByLabel('CNPJ').fill('');
  await page.getByLabel('CNPJ').pressSequentially('123456780001995');
  assert.equal(await page.getByLabel('CNPJ').inputValue(), '12.345.678/0001-99');
  await page.getByLabel('Telefone').fill('');
  await page.getByLabel('Telefone').pressSequentially('113333444');
  await page.getByRole('button', { name: 'Salvar Alterações' }).click();
  await page.getByRole('alert').filter({ hasText: 'Telefone deve ter pelo menos 10 dígitos' }).waitFor();
  await page.getByLabel('Telefone').press('End');
  await page.getByLabel('Telefone').pressSequentially('45');
  assert.equal(await page.getByLabel('Telefone').inputValue(), '(11) 33334-4445');
  await page.getByLabel('Email').fill('contato@bolha.com.br');
  await page.getByLabel('Endereço').fill('Rua das Flores, 120, Centro');
  await page.getByLabel('Cidade').fill('Santos');
  await page.getByRole('combobox', { name: 'UF' }).click();
  await page.getByRole('option', { name: 'SP' }).click();
  await page.getByLabel('URL do Logo').fill('https://bolha.com.br/logo.png');
  await page.getByRole('button', { name: 'Salvar Alterações' }).click();
  await toast(page, 'Configurações atualizadas com sucesso');
  const stored = (await api('GET', '/api/Config/v1/empresa')).body.data;
  assert.deepEqual(
    { ...stored, id: undefined },
    { id: undefined, nome: 'Lavanderia Bolha de Sabão', cnpj: '12.345.678/0001-99', telefone: '(11) 33334-4445', email: 'contato@bolha.com.br', endereco: 'Rua das Flores, 120, Centro', cidade: 'Santos', uf: 'SP', logoUrl: 'https://bolha.com.br/logo.png' },
  );
  await page.reload();
  await page.getByTestId('user-menu').click();
  await page.getByRole('menuitem', { name: /Configurações/ }).click();
  await page.getByLabel('Nome da Empresa *').waitFor();
  assert.equal(await page.getByLabel('CNPJ').inputValue(), '12.345.678/0001-99');
  assert.equal(await page.getByLabel('Cidade').inputValue(), 'Santos');
  await shoot('configuracoes-empresa');
});

await test('an unreadable company record is never saved over: the tab says so and offers to try again', async () => {
  await page.reload();
  let puts = 0;
  page.on('request', (r) => r.method() === 'PUT' && r.url().includes('/api/Config/v1/empresa') && puts++);
  await page.route('**/api/Config/v1/empresa', (r) => (r.request().method() === 'GET' ? r.abort() : r.continue()));
  await page.getByTestId('user-menu').click();
  await page.getByRole('menuitem', { name: /Configurações/ }).click();
  await page.getByText('Não foi possível carregar os dados da empresa.').waitFor();
  assert.equal(await page.getByLabel('Nome da Empresa *').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Salvar Alterações' }).count(), 0);
  await shoot('configuracoes-erro');
  await page.unroute('**/api/Config/v1/empresa');
  await page.getByRole('button', { name: 'Tentar novamente' }).click();
  await page.getByLabel('Nome da Empresa *').waitFor();
  assert.equal(await page.getByLabel('Nome da Empresa *').inputValue(), 'Lavanderia Bolha de Sabão');
  assert.equal(puts, 0);
});

await test('the users list and its actions', async () => {
  await go(page, 'Usuários');
  await page.locator('tr', { hasText: OPERADOR.user }).waitFor();
  await page.getByRole('searchbox').fill('operador');
  await page.waitForFunction(() => document.querySelectorAll('tbody tr').length === 1);
  await page.getByRole('searchbox').fill('');
  await page.locator('tr', { hasText: 'admin' }).first().waitFor();
  await shoot('usuarios');
  // Editing with a blank password keeps the password: the user can still log in.
  const linha = page.locator('tr', { hasText: OPERADOR.user });
  await linha.hover();
  await linha.getByRole('button', { name: 'Editar usuário' }).click();
  const dlg = page.getByTestId('usuario-modal');
  await dlg.getByRole('heading', { name: /Editar Usuário/ }).waitFor();
  assert.equal(await dlg.getByLabel(/^Senha/).getAttribute('placeholder'), 'Deixe em branco para manter');
  const sent = page.waitForRequest((r) => r.method() === 'PUT' && r.url().includes(`/api/Usuarios/v1/${operadorId}`));
  await dlg.getByLabel('Nome *').fill('Olga Lima Souza');
  await dlg.getByRole('button', { name: 'Atualizar' }).click();
  assert.equal('senhaHash' in JSON.parse((await sent).postData()), false);
  await toast(page, 'Usuário atualizado com sucesso');
  await apiSession(OPERADOR);
  // Deleting goes through the shared confirmation.
  await page.locator('tr', { hasText: 'Olga Lima Souza' }).hover();
  await page.locator('tr', { hasText: 'Olga Lima Souza' }).getByRole('button', { name: 'Excluir usuário' }).click();
  await page.getByRole('dialog').getByText('Você está prestes a excluir permanentemente este usuário:').waitFor();
  await page.getByRole('button', { name: 'Sim, excluir' }).click();
  await toast(page, 'Usuário excluído com sucesso');
  await page.locator('tr', { hasText: OPERADOR.user }).waitFor({ state: 'detached' });
});

await finish();
