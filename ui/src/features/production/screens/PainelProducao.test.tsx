import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClientProvider } from '@tanstack/react-query';
import { createQueryClient } from '../../../core/queryClient';
import { stubFetch } from '../../../test/http';
import PainelProducao from './PainelProducao';

// jsdom lays nothing out.
beforeAll(() => {
  Element.prototype.scrollIntoView = () => {};
});
afterEach(() => vi.unstubAllGlobals());

const pedido = {
  rol: 1523,
  codCliente: 1,
  nomeCliente: 'Ana',
  flgSituacaoPedido: 'E',
  lstProdutos: [
    { item: 1, desProduto: 'Camisa', flgTipoServico: 'LS', flgEtapa: 'R' },
    { item: 2, desProduto: 'Terno', flgTipoServico: 'SE', flgEtapa: 'P' },
  ],
};

let leituras = 0;

function montar(patch: () => Promise<{ status: number; body?: object }>) {
  const patches: string[] = [];
  leituras = 0;
  stubFetch(async (url, init) => {
    if (init.method === 'PATCH') {
      patches.push(url);
      return patch();
    }
    if (/\/api\/Pedidos\/v1\/1523$/.test(url)) {
      leituras++;
      return { status: 200, body: { success: true, data: [pedido] } };
    }
    return { status: 200, body: { success: true, data: [pedido] } };
  });
  render(
    <QueryClientProvider client={createQueryClient()}>
      <PainelProducao />
    </QueryClientProvider>,
  );
  return patches;
}

async function abrirPedido() {
  await userEvent.click(await screen.findByRole('button', { name: /Selecione um pedido/ }, { timeout: 5000 }));
  await userEvent.click(screen.getByRole('option', { name: /ROL #1523 - Ana/ }));
  await screen.findByText('Detalhe dos itens do ROL #1523', {}, { timeout: 5000 });
  (document.activeElement as HTMLElement | null)?.blur();
}

// Whole-screen tests: generous limits, the full suite runs many files at once on a small machine.
describe('PainelProducao', { timeout: 30000 }, () => {
  it('Enter twice on a card in flight sends one change; Space on "Recarregar" advances nothing', async () => {
    let solta!: () => void;
    const patches = montar(() => new Promise((r) => (solta = () => r({ status: 200, body: { success: true } }))));
    await abrirPedido();
    await userEvent.keyboard('{Enter}');
    await userEvent.keyboard('{ArrowUp}{Enter}');
    expect(patches).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Recarregar' })).toBeDisabled();
    solta();
    await screen.findByText('Avançado para Lavando!', {}, { timeout: 5000 });
    expect(screen.getAllByTestId('card-producao').filter((c) => !c.hidden)[0]).toHaveAttribute('data-etapa', 'L');

    const recarregar = screen.getByRole('button', { name: 'Recarregar' });
    await waitFor(() => expect(recarregar).toBeEnabled(), { timeout: 5000 });
    recarregar.focus();
    const antes = leituras;
    await userEvent.keyboard(' ');
    await waitFor(() => expect(leituras).toBe(antes + 1), { timeout: 5000 });
    await screen.findByText('Detalhe dos itens do ROL #1523', {}, { timeout: 5000 });
    expect(patches).toHaveLength(1);
  });

  it('the end of the flow is refused by name; Alt+3 in the search field types, elsewhere filters', async () => {
    const patches = montar(async () => ({ status: 200, body: { success: true } }));
    await abrirPedido();
    await userEvent.keyboard('{ArrowDown}{Enter}');
    expect(
      await screen.findByText(
        'O item já alcançou o fim do fluxo ou a transição é inválida (Serviço: SE, Etapa: P).',
        {},
        { timeout: 5000 },
      ),
    ).toBeInTheDocument();
    expect(patches).toHaveLength(0);

    await userEvent.keyboard('{Alt>}6{/Alt}');
    expect(screen.getAllByTestId('card-producao').filter((c) => !c.hidden)).toHaveLength(1);
    await userEvent.keyboard('{Alt>}3{/Alt}');
    expect(screen.getByText('Nenhum item encontrado nesta etapa para este pedido.')).toBeInTheDocument();
    const chips = screen.getByRole('tablist');
    expect(within(chips).getByRole('tab', { selected: true })).toHaveTextContent('Lavando');

    await userEvent.click(screen.getByRole('button', { name: /ROL #1523 - Ana/ }));
    expect(screen.getByPlaceholderText('Filtrar pedidos aguardando ou em produção...')).toHaveFocus();
    await userEvent.keyboard('{Alt>}1{/Alt}');
    expect(within(chips).getByRole('tab', { selected: true })).toHaveTextContent('Lavando');
  });
});
