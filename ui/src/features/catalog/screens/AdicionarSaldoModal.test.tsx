import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { stubFetch } from '../../../test/http';
import { AdicionarSaldoModal } from './AdicionarSaldoModal';

afterEach(() => vi.unstubAllGlobals());

// Radix dialogs in jsdom are slow on a loaded machine; the default 5 s is not a statement about the UI.
describe('add-balance dialog', { timeout: 30000 }, () => {
  it('refuses more than two decimals, takes F8-F10, and while sending neither closes nor changes method', async () => {
    let release: (v: { status: number; body: object }) => void = () => {};
    const fetch = stubFetch(() => new Promise((r) => (release = r)));
    const onClose = vi.fn();
    const onSuccess = vi.fn();
    render(
      <AdicionarSaldoModal open cliente={{ codCliente: 7, nome: 'Ana' }} onClose={onClose} onSuccess={onSuccess} />,
    );

    const valor = screen.getByLabelText('Valor a adicionar');
    fireEvent.change(valor, { target: { value: '' } });
    expect(screen.getByRole('button', { name: /Confirmar Adição/ })).toBeDisabled();
    fireEvent.change(valor, { target: { value: '12,346' } });
    expect(screen.getByText('Use no máximo 2 casas decimais')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Confirmar Adição/ })).toBeDisabled();
    fireEvent.change(valor, { target: { value: '12,35' } });
    expect(valor).toHaveValue('12,35');
    fireEvent.keyDown(window, { key: 'F10' });
    expect(screen.getByLabelText('Tipo de Cartão')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'F9' });
    expect(screen.getByRole('radio', { name: /PIX/ })).toHaveAttribute('aria-checked', 'true');

    fireEvent.click(screen.getByRole('button', { name: 'Confirmar Adição de R$\u00a012,35' }));
    await screen.findByText('Processando...');
    fireEvent.keyDown(window, { key: 'F8' });
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('radio', { name: /PIX/ })).toHaveAttribute('aria-checked', 'true');
    expect(screen.getByRole('button', { name: 'Fechar' })).toBeDisabled();

    release({ status: 201, body: { success: true } });
    await waitFor(() => expect(onSuccess).toHaveBeenCalledOnce());
    expect(onClose).toHaveBeenCalledOnce();
    expect(fetch).toHaveBeenCalledOnce();
    const [url, init] = fetch.mock.calls[0];
    expect(String(url)).toMatch(/\/api\/Clientes\/v1\/7\/adicionar-saldo$/);
    expect(JSON.parse(String(init?.body))).toEqual({ valor: 12.35, formaPagamento: 'PIX' });
  });

  it('a refusal is shown inside the dialog, which stays open', async () => {
    stubFetch(() => ({ status: 403, body: { success: false, processMessage: 'Acesso negado.' } }));
    const onClose = vi.fn();
    render(<AdicionarSaldoModal open cliente={{ codCliente: 7, nome: 'Ana' }} onClose={onClose} onSuccess={vi.fn()} />);
    fireEvent.change(screen.getByLabelText('Valor a adicionar'), { target: { value: '50' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirmar Adição de R$\u00a050,00' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Acesso negado.');
    expect(onClose).not.toHaveBeenCalled();
  });
});
