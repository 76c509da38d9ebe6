import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { stubFetch } from '../../../test/http';
import { useAuthStore } from '../../../core/authStore';
import { buildPermissionSets } from '../../../core/permissions';
import type { ModuloAcesso } from '../../../core/authTypes';
import * as empresaConfigService from '../api/empresaConfigService';
import * as dashboardService from '../api/dashboardService';
import UsuariosPage from './UsuariosPage';
import Dashboard from './Dashboard';
import PermissoesModal from './PermissoesModal';
import ConfiguracoesPage from './ConfiguracoesPage';

const modules: ModuloAcesso[] = [
  {
    codModulo: 1,
    desModulo: 'Access Control',
    lstPaginas: [
      { codPagina: 2, codModulo: 1, desPagina: 'Usuários', controllerPagina: 'Usuarios', flgAcesso: 'E' },
      { codPagina: 3, codModulo: 1, desPagina: 'Configurações', controllerPagina: 'Config', flgAcesso: 'E' },
      { codPagina: 4, codModulo: 1, desPagina: 'Permissões', controllerPagina: 'Permissoes', flgAcesso: 'E' },
    ],
  },
];

function signIn(mods: ModuloAcesso[] = modules) {
  const user = { idUsuario: 1, nome: 'Admin Geral', username: 'admin', email: 'admin@x.com', lstModulos: mods };
  useAuthStore.setState({ user, isAuthenticated: true, ...buildPermissionSets(mods) });
}

function wrap(ui: ReactNode) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={qc}>{ui}</QueryClientProvider>);
}

type Sent = { method: string; path: string; body: unknown };

// This machine is slow and shared; typing in jsdom takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  signIn();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  empresaConfigService.clearCache();
  dashboardService.clearCache();
});

const rows = [
  {
    codPagina: 1,
    desPagina: 'Dashboard',
    desModulo: 'Access Control',
    nome: 'Dashboard',
    flgAcesso: 'Q',
    createdAt: '2025-01-01T00:00:00Z',
  },
  { codPagina: 5, desPagina: 'Clientes', desModulo: 'Wash', nome: 'Clientes', flgAcesso: 'N' },
  { codPagina: 7, desPagina: 'Pedidos', desModulo: 'Wash', nome: '', flgAcesso: 'E' },
];

function servePermissoes(putStatus = 200) {
  const sent: Sent[] = [];
  stubFetch((url, init) => {
    const u = new URL(url);
    const method = init.method ?? 'GET';
    sent.push({ method, path: u.pathname, body: init.body ? JSON.parse(String(init.body)) : undefined });
    if (method === 'GET' && u.pathname === '/api/Permissoes/v1')
      return { status: 200, body: { success: true, data: rows } };
    if (method === 'PUT')
      return putStatus === 200
        ? { status: 200, body: { success: true } }
        : { status: putStatus, body: { success: false, processMessage: 'x' } };
    return { status: 404 };
  });
  return sent;
}

describe('permissions dialog', () => {
  it(
    'appends the permissions page, sends only the rows touched, and closes on success',
    { timeout: 30_000 },
    async () => {
      const sent = servePermissoes();
      const onSaved = vi.fn();
      const onClose = vi.fn();
      render(
        <PermissoesModal
          open
          usuario={{ idUsuario: 9, nome: 'Bia' }}
          onClose={onClose}
          onSaved={onSaved}
          onError={vi.fn()}
        />,
      );
      const dlg = await screen.findByRole('dialog');
      await within(dlg).findByText('Clientes');
      expect(within(dlg).getByText('Permissões', { selector: 'p' })).toBeInTheDocument();
      const save = within(dlg).getByRole('button', { name: 'Salvar Alterações' });
      expect(save).toBeDisabled();

      const pedidos = within(dlg).getByRole('group', { name: 'Acesso a Pedidos' });
      await userEvent.click(within(pedidos).getByRole('button', { name: 'Acesso de edição (E)' }));
      await userEvent.click(within(dlg).getByRole('button', { name: 'Conceder acesso' }));
      expect(within(dlg).queryByText('Conceder acesso de consulta')).toBeNull();
      await userEvent.click(save);

      await waitFor(() => expect(onSaved).toHaveBeenCalled());
      expect(onClose).toHaveBeenCalled();
      const put = sent.find((s) => s.method === 'PUT')!;
      expect(put.path).toBe('/api/Permissoes/v1/9');
      // Pedidos went E -> N, then every row at N (Clientes, Pedidos and the appended page) to Q.
      expect(put.body).toEqual([
        { codPagina: 5, flgAcesso: 'Q', nome: 'Clientes', desPagina: 'Clientes', desModulo: 'Wash' },
        { codPagina: 7, flgAcesso: 'Q', nome: 'Pedidos', desPagina: 'Pedidos', desModulo: 'Wash' },
        { codPagina: 4, flgAcesso: 'Q', nome: 'Permissões', desPagina: 'Permissões', desModulo: 'Access Control' },
      ]);
      const get = sent.find((s) => s.method === 'GET')!;
      expect(get.path).toBe('/api/Permissoes/v1');
    },
  );

  it('stays open with its marks when saving fails', async () => {
    servePermissoes(500);
    const onError = vi.fn();
    const onClose = vi.fn();
    render(
      <PermissoesModal
        open
        usuario={{ idUsuario: 9, nome: 'Bia' }}
        onClose={onClose}
        onSaved={vi.fn()}
        onError={onError}
      />,
    );
    const dlg = await screen.findByRole('dialog');
    await within(dlg).findByText('Clientes');
    await userEvent.click(
      within(within(dlg).getByRole('group', { name: 'Acesso a Clientes' })).getByRole('button', {
        name: 'Acesso de consulta (Q)',
      }),
    );
    await userEvent.click(within(dlg).getByRole('button', { name: 'Salvar Alterações' }));
    await waitFor(() => expect(onError).toHaveBeenCalledWith('Falha ao atualizar permissões'));
    expect(onClose).not.toHaveBeenCalled();
    expect(within(dlg).getByRole('button', { name: 'Salvar Alterações' })).toBeEnabled();
  });
});

describe('users screen', () => {
  it('opens the new user permissions once the user dialog has closed', async () => {
    const sent: Sent[] = [];
    stubFetch((url, init) => {
      const u = new URL(url);
      const method = init.method ?? 'GET';
      sent.push({ method, path: u.pathname, body: init.body ? JSON.parse(String(init.body)) : undefined });
      if (method === 'GET' && u.pathname === '/api/Usuarios/v1')
        return {
          status: 200,
          body: {
            success: true,
            data: [],
            pagination: { totalRecords: 0, pageNum: 1, itemsPerPage: 10, totalPages: 0 },
          },
        };
      if (method === 'POST')
        return {
          status: 201,
          body: {
            success: true,
            data: { idUsuario: 42, nome: 'Caio Prado', email: 'caio@x.com', username: 'caio', isActive: 'Y' },
          },
        };
      if (method === 'GET' && u.pathname === '/api/Permissoes/v1')
        return { status: 200, body: { success: true, data: rows } };
      return { status: 404 };
    });
    wrap(<UsuariosPage />);
    await screen.findByText('Nenhum usuário encontrado');
    await userEvent.click(screen.getByRole('button', { name: 'Adicionar' }));
    const dlg = await screen.findByRole('dialog');
    await userEvent.type(within(dlg).getByLabelText('Nome *'), 'Caio Prado');
    await userEvent.type(within(dlg).getByLabelText('Email *'), 'caio@x.com');
    await userEvent.type(within(dlg).getByLabelText('Username *'), 'caio');
    await userEvent.type(within(dlg).getByLabelText(/^Senha/), '      ');
    await userEvent.click(within(dlg).getByRole('button', { name: 'Criar Usuário' }));
    expect(within(dlg).getByRole('alert')).toHaveTextContent('Senha é obrigatória para novo usuário');
    await userEvent.clear(within(dlg).getByLabelText(/^Senha/));
    await userEvent.type(within(dlg).getByLabelText(/^Senha/), 'segredo1');
    await userEvent.click(within(dlg).getByRole('button', { name: 'Criar Usuário' }));

    await screen.findByText('Usuário criado com sucesso');
    const perm = await screen.findByRole('dialog', { name: /Caio Prado/ });
    await within(perm).findByText('Clientes');
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(sent.find((s) => s.method === 'POST')?.body).toEqual({
      nome: 'Caio Prado',
      username: 'caio',
      email: 'caio@x.com',
      desSenha: 'segredo1',
      isActive: 'Y',
    });
    expect(sent.find((s) => s.path === '/api/Permissoes/v1' && s.method === 'GET')).toBeTruthy();
  }, 30_000);

  it('shows only the refusal without view access', () => {
    signIn([{ codModulo: 2, desModulo: 'Wash', lstPaginas: [] }]);
    wrap(<UsuariosPage />);
    expect(screen.getByText('Você não tem permissão para visualizar esta página.')).toBeInTheDocument();
  });
});

describe('company tab', () => {
  it('never offers a blank form when the record cannot be read, and fills it after a retry', async () => {
    let fail = true;
    const sent: Sent[] = [];
    stubFetch((url, init) => {
      const method = init.method ?? 'GET';
      sent.push({ method, path: new URL(url).pathname, body: undefined });
      if (fail) return new TypeError('Failed to fetch');
      return {
        status: 200,
        body: {
          success: true,
          data: {
            id: 1,
            nome: 'Lavanderia Sol',
            cnpj: '',
            endereco: '',
            cidade: '',
            uf: 'SP',
            telefone: '',
            email: '',
            logoUrl: '',
          },
        },
      };
    });
    wrap(<ConfiguracoesPage />);
    await screen.findByText('Não foi possível carregar os dados da empresa.');
    expect(screen.queryByLabelText('Nome da Empresa *')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Salvar Alterações' })).toBeNull();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    expect(await screen.findByLabelText('Nome da Empresa *')).toHaveValue('Lavanderia Sol');
    expect(sent.every((s) => s.method === 'GET')).toBe(true);
  });

  it('is read-only without the edit right', async () => {
    signIn([
      {
        codModulo: 1,
        desModulo: 'Access Control',
        lstPaginas: [{ codPagina: 3, codModulo: 1, desPagina: 'Configurações', flgAcesso: 'Q' }],
      },
    ]);
    stubFetch(() => ({ status: 200, body: { success: true, data: { id: 1, nome: 'Lavanderia Sol' } } }));
    wrap(<ConfiguracoesPage />);
    expect(await screen.findByLabelText('Nome da Empresa *')).toBeDisabled();
    expect(screen.getByText('Visualização dos dados da empresa (somente leitura)')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Salvar Alterações' })).toBeNull();
  });
});

describe('dashboard', () => {
  it('shows the figures, "—" for an order without a date, the permitted quick actions and the chart empty state', async () => {
    signIn([
      {
        codModulo: 2,
        desModulo: 'Wash',
        lstPaginas: ['Clientes', 'Pedidos'].map((p, i) => ({
          codPagina: i + 5,
          codModulo: 2,
          desPagina: p,
          flgAcesso: 'Q',
        })),
      },
    ]);
    const calls = stubFetch(() => ({
      status: 200,
      body: {
        success: true,
        data: {
          refMes: dashboardService.getCurrentRefMes(),
          kpis: { pedidosEmAndamento: 4, faturamentoMensal: 1234.5 },
          pedidosRecentes: [
            {
              rol: 12,
              nomeCliente: 'Ana',
              valorTotal: 45.9,
              flgSituacaoPagamento: 'P',
              flgSituacaoPedido: 'E',
              dtaEmissao: null,
              dtaPrazo: '2025-03-12T03:00:00Z',
            },
          ],
        },
      },
    }));
    const navigate = vi.fn();
    const view = render(<Dashboard navigate={navigate} />);
    expect(await screen.findByText('R$ 1.234,50')).toBeInTheDocument();
    expect(screen.getByTestId('kpi-Clientes Ativos')).toHaveTextContent('0');
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent(/^(Bom dia|Boa tarde|Boa noite), Admin! 👋$/);
    const linha = screen.getByText('#12').closest('tr')!;
    expect(within(linha).getAllByRole('cell')[4]).toHaveTextContent('—');
    expect(within(linha).getByText('Prazo: 12/03')).toBeInTheDocument();
    expect(
      within(screen.getByTestId('acoes-rapidas'))
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['ClientesGerenciar', 'PedidosVer todos']);
    expect(screen.getByTestId('dashboard-chart-empty')).toBeInTheDocument();
    await userEvent.click(linha);
    expect(navigate).toHaveBeenCalledWith('Pedidos');
    // Coming back within 30 s reuses the summary; the button always asks again.
    view.unmount();
    render(<Dashboard navigate={navigate} />);
    await screen.findByText('R$ 1.234,50');
    expect(calls).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: 'Atualizar Status' }));
    await waitFor(() => expect(calls).toHaveBeenCalledTimes(2));
  });
});
