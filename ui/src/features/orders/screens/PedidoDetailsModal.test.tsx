import { lazy } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useAuthStore } from '../../../core/authStore';
import { registrarDialogos } from '../../../core/dialogos';
import { buildPermissionSets } from '../../../core/permissions';
import type { ModuloAcesso } from '../../../core/authTypes';
import type { Pedido } from '../model/pedido';

// The services are replaced here: what is checked is what the dialog sends and shows.
const svc = vi.hoisted(() => ({
  getPedidoById: vi.fn(),
  getPedidoTimelineResumida: vi.fn(),
  getPedidoEntregas: vi.fn(),
  getPedidoHistorico: vi.fn(),
  updatePedidoStatus: vi.fn(),
  updateFormaEntrega: vi.fn(),
  updatePagamento: vi.fn(),
}));
vi.mock('../api/pedidoService', () => svc);
vi.mock('../api/detalhesRelacionados', () => ({
  getResumoPagamentoPedido: vi.fn(async () => ({ valorTotal: 50, valorPago: 0, valorPendente: 50 })),
  getClientePedido: vi.fn(async () => ({ codCliente: 3, nome: 'Carla', lstEnderecos: [] })),
  getEmpresaRecibo: vi.fn(async () => ({})),
}));

import PedidoDetailsModal from './PedidoDetailsModal';

// The frame hands the charge dialog down; here the test does.
registrarDialogos({ cobranca: lazy(() => import('../../payments').then((m) => m.dialogos.cobranca())) });

// Loaded machines: give the dialog's reads room before a lookup gives up.
configure({ asyncUtilTimeout: 10000 });

let pedido: Pedido;
function logar(modulos: ModuloAcesso[]) {
  useAuthStore.setState({
    user: { idUsuario: 1, nome: 'Ana', username: 'ana', lstModulos: modulos },
    isAuthenticated: true,
    ...buildPermissionSets(modulos),
  });
}
const pagina = (desPagina: string, flgAcesso: string) => ({
  codPagina: 1,
  codModulo: 2,
  desPagina,
  flgAcesso,
  controllerPagina: '',
});

function abrir(props: Partial<Parameters<typeof PedidoDetailsModal>[0]> = {}) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const notify = vi.fn();
  const onClose = vi.fn();
  render(
    <QueryClientProvider client={qc}>
      <PedidoDetailsModal open rol={42} onClose={onClose} notify={notify} {...props} />
    </QueryClientProvider>,
  );
  return { notify, onClose };
}

beforeEach(() => {
  pedido = {
    rol: 42,
    codCliente: 3,
    nomeCliente: 'Carla',
    cliente: { codCliente: 3, nome: 'Carla' },
    valorTotal: 50,
    flgSituacaoPedido: 'E',
    flgSituacaoPagamento: 'P',
    flgFormaEntrega: 'R',
    lstProdutos: [{ codProduto: 1, desProduto: 'Camisa', preco: 50 }],
  };
  svc.getPedidoById.mockImplementation(async () => ({ ...pedido }));
  svc.getPedidoTimelineResumida.mockResolvedValue([]);
  svc.getPedidoEntregas.mockResolvedValue([{ flgTipoEntrega: 'R', codEndereco: null }]);
  logar([{ codModulo: 2, desModulo: 'Wash', lstPaginas: [pagina('Pedidos', 'E'), pagina('Pagamentos', 'E')] }]);
});
afterEach(() => vi.clearAllMocks());

describe('order details dialog', () => {
  it('read-only: four tabs, no actions, receipt, charge or save, and F2 does nothing', async () => {
    abrir({ readOnly: true });
    await screen.findByRole('tab', { name: 'Geral' });
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['Geral', 'Produtos', 'Timeline', 'Detalhes']);
    for (const nome of ['Ações', 'Status do Pedido']) expect(screen.queryByText(nome)).toBeNull();
    for (const botao of ['Recibo', 'Cobrar', 'Salvar Alterações', 'Nenhuma alteração']) {
      expect(screen.queryByRole('button', { name: new RegExp(botao) })).toBeNull();
    }
    await userEvent.keyboard('{F2}');
    await new Promise((r) => setTimeout(r, 500)); // the charge dialog would load lazily
    expect(screen.getAllByRole('dialog', { hidden: true })).toHaveLength(1);
  }, 60000);

  it('a partial failure keeps the dialog open, shows it under its panel and never resends what succeeded', async () => {
    svc.updatePedidoStatus.mockImplementation(async () => {
      pedido = { ...pedido, flgSituacaoPedido: 'S' };
      return 'Status atualizado com sucesso';
    });
    svc.updatePagamento
      .mockRejectedValueOnce(new Error('Valor acima do pendente.'))
      .mockResolvedValue('Situação de pagamento atualizada com sucesso');
    const { notify, onClose } = abrir();
    const painel = await screen.findByTestId('painel-pagamento');
    await userEvent.selectOptions(within(painel).getByRole('combobox'), 'I');
    const valor = within(painel).getByPlaceholderText('0,00');
    await userEvent.clear(valor);
    await userEvent.type(valor, '80');
    await userEvent.click(screen.getByRole('button', { name: /Salvar Alterações/ }));

    expect(await within(painel).findByTestId('falha-pagamento')).toHaveTextContent('Valor acima do pendente.');
    expect(notify).toHaveBeenCalledWith('error', 'Valor acima do pendente.');
    expect(onClose).not.toHaveBeenCalled();
    await screen.findByText('1 alteração pendente');

    await userEvent.clear(valor);
    await userEvent.type(valor, '20');
    await userEvent.click(screen.getByRole('button', { name: 'Salvar Alterações' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled(), { timeout: 10000 });
    expect(svc.updatePedidoStatus).toHaveBeenCalledTimes(1);
    expect(svc.updatePagamento).toHaveBeenCalledTimes(2);
    expect(svc.updatePagamento).toHaveBeenLastCalledWith(42, { novoStatus: 'I', valorPago: 20 });
  }, 60000);

  it('F2 opens the charge only with charging access and a pending order', async () => {
    const primeiro = abrir();
    await screen.findByRole('tab', { name: 'Geral' }, { timeout: 10000 });
    await userEvent.keyboard('{F2}');
    await waitFor(() => expect(screen.getAllByRole('dialog', { hidden: true })).toHaveLength(2), { timeout: 10000 });
    expect(primeiro.onClose).not.toHaveBeenCalled();
    cleanup();

    logar([{ codModulo: 2, desModulo: 'Wash', lstPaginas: [pagina('Pedidos', 'E'), pagina('Pagamentos', 'N')] }]);
    abrir();
    await screen.findByRole('tab', { name: 'Geral' });
    expect(screen.queryByRole('button', { name: /Cobrar/ })).toBeNull();
    await userEvent.keyboard('{F2}');
    await new Promise((r) => setTimeout(r, 500)); // the charge dialog would load lazily
    expect(screen.getAllByRole('dialog', { hidden: true })).toHaveLength(1);
  }, 60000);
});
