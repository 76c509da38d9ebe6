import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import {
  ActiveBadge,
  DeleteConfirm,
  FormaEntregaBadge,
  SituacaoPagamentoBadge,
  SituacaoPedidoBadge,
  TipoClienteBadge,
  TipoTabelaBadge,
} from './StatusTag';

describe('status badges', () => {
  it.each([
    ['order E', <SituacaoPedidoBadge flgSituacaoPedido="E" />, 'Estoque', 'warning', true],
    ['order S', <SituacaoPedidoBadge flgSituacaoPedido="S" />, 'Saída', 'success', true],
    ['order unknown', <SituacaoPedidoBadge flgSituacaoPedido="X" />, 'X', 'neutral', false],
    ['payment I', <SituacaoPagamentoBadge flgSituacaoPagamento="I" />, 'Incompleto', 'orange', true],
    ['delivery E', <FormaEntregaBadge flgFormaEntrega="E" />, 'Entrega', 'purple', true],
    ['person J', <TipoClienteBadge flgTipoCliente="J" />, 'Pessoa Jurídica', 'purple', true],
    ['table A', <TipoTabelaBadge flgTipo="A" />, 'Avulso', 'info', true],
    ['active Y', <ActiveBadge isActive="Y" />, 'Ativo', 'success', true],
    ['active N', <ActiveBadge isActive="N" />, 'Inativo', 'danger', true],
    ['active empty', <ActiveBadge isActive="" />, 'Inativo', 'danger', true],
    ['active other', <ActiveBadge isActive="yes" />, 'Inativo', 'danger', true],
  ])('%s', (_name, element, label, variant, hasIcon) => {
    const { container } = render(element);
    const tag = container.querySelector('[data-variant]')!;
    expect(tag.textContent).toBe(label);
    expect(tag.getAttribute('data-variant')).toBe(variant);
    expect(Boolean(tag.querySelector('svg'))).toBe(hasIcon);
  });

  it('an order without delivery form shows a muted dash instead of a badge', () => {
    const { container } = render(<FormaEntregaBadge flgFormaEntrega={undefined} />);
    expect(container.textContent).toBe('—');
    expect(container.querySelector('[data-variant]')).toBeNull();
  });
});

describe('delete confirmation', () => {
  const item = { nome: 'Camisa social' };

  it('a failed delete reports the error and still closes the dialog', async () => {
    const onError = vi.fn();
    render(
      <DeleteConfirm
        item={item}
        getItemName={(i) => i.nome}
        onDelete={() => Promise.reject('boom')}
        onError={onError}
      />,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Excluir' }));
    expect(screen.getByText('"Camisa social"')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Sim, excluir' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(onError).toHaveBeenCalledWith(new Error('Erro desconhecido'));
  });

  it('runs the delete once however fast it is pressed, and Escape waits while it runs', async () => {
    let finish!: () => void;
    const onDelete = vi.fn(() => new Promise<void>((r) => (finish = r)));
    const onSuccess = vi.fn();
    render(<DeleteConfirm item={item} getItemName={(i) => i.nome} onDelete={onDelete} onSuccess={onSuccess} />);
    await userEvent.click(screen.getByRole('button', { name: 'Excluir' }));
    const yes = screen.getByRole('button', { name: 'Sim, excluir' });
    await userEvent.click(yes);
    await userEvent.click(yes);
    expect(screen.getByText('Excluindo...')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Cancelar' }) as HTMLButtonElement).disabled).toBe(true);
    await userEvent.keyboard('{Escape}');
    expect(screen.getByRole('dialog')).toBeTruthy();
    finish();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(onDelete).toHaveBeenCalledTimes(1);
    expect(onSuccess).toHaveBeenCalledTimes(1);
  });

  it('keeps naming and deleting the record it was opened for when its row shows another', async () => {
    const onDelete = vi.fn(() => Promise.resolve());
    const outro = { nome: 'Calça jeans' };
    const { rerender } = render(<DeleteConfirm item={item} getItemName={(i) => i.nome} onDelete={onDelete} />);
    await userEvent.click(screen.getByRole('button', { name: 'Excluir' }));
    // The list reloads under the open dialog: the row (kept by position) now holds another record.
    rerender(<DeleteConfirm item={outro} getItemName={(i) => i.nome} onDelete={onDelete} />);
    expect(screen.getByText('"Camisa social"')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Sim, excluir' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(onDelete).toHaveBeenCalledWith(item);
    // Opened again, it names the record the row shows now.
    await userEvent.click(screen.getByRole('button', { name: 'Excluir' }));
    expect(screen.getByText('"Calça jeans"')).toBeTruthy();
  });

  it('Cancelar and Escape close without deleting', async () => {
    const onDelete = vi.fn(() => Promise.resolve());
    render(<DeleteConfirm item={item} getItemName={(i) => i.nome} onDelete={onDelete} />);
    await userEvent.click(screen.getByRole('button', { name: 'Excluir' }));
    await userEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    await userEvent.click(screen.getByRole('button', { name: 'Excluir' }));
    await userEvent.keyboard('{Escape}');
    await userEvent.click(screen.getByRole('button', { name: 'Excluir' }));
    await userEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(onDelete).not.toHaveBeenCalled();
  });
});
