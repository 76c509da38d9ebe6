import { afterEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClientProvider } from '@tanstack/react-query';
import { createQueryClient } from '../../../core/queryClient';
import type { Pedido } from '../../orders';
import EtiquetasPedidoModal from './EtiquetasPedidoModal';

const pedido = {
  rol: 1523,
  nomeCliente: 'Yara Duarte',
  dtaPrazo: '2030-01-15T02:30:00.000Z',
  lstProdutos: [
    { item: 1, codProduto: 1, desProduto: 'Camisa Social', quantidade: 1, flgTipoServico: 'LS' },
    { item: 2, codProduto: 2, desProduto: 'Calça Jeans', quantidade: 5 },
    { item: 3, codProduto: 3, desProduto: 'Edredom Casal', quantidade: 2 },
  ],
} as unknown as Pedido;

function abrir() {
  return render(
    <QueryClientProvider client={createQueryClient()}>
      <EtiquetasPedidoModal open onClose={() => {}} pedido={pedido} />
    </QueryClientProvider>,
  );
}

function comHost(invoke: (cmd: string, args?: unknown) => Promise<unknown>) {
  const fn = vi.fn(invoke);
  (window as unknown as { __TIDEWELL__?: unknown }).__TIDEWELL__ = { invoke: fn, config: { servidor: '' } };
  return fn;
}

// jsdom has no canvas: JsBarcode measures the code's text with one.
HTMLCanvasElement.prototype.getContext = (() => ({
  font: '',
  measureText: (t: string) => ({ width: t.length * 6 }),
})) as unknown as typeof HTMLCanvasElement.prototype.getContext;

afterEach(() => {
  delete (window as unknown as { __TIDEWELL__?: unknown }).__TIDEWELL__;
});

describe('EtiquetasPedidoModal printing in the desktop host', () => {
  it('sends the labels once, at the label size, and shows where they went', async () => {
    let responder: (v: unknown) => void = () => {};
    const invoke = comHost(() => new Promise((r) => (responder = r)));
    abrir();
    const botao = screen.getByRole('button', { name: /Imprimir Etiquetas/ });
    await userEvent.dblClick(botao);
    await userEvent.click(botao);
    await waitFor(() => expect(invoke).toHaveBeenCalledTimes(1), { timeout: 2000 });
    const [cmd, args] = invoke.mock.calls[0] as [string, Record<string, unknown>];
    expect(cmd).toBe('imprimir');
    expect(args).toMatchObject({ documento: 'etiquetas', larguraMm: 60, alturaMm: 30, paginas: 3, dialogo: false });
    expect(args.titulo).toBe('Etiquetas - ROL #1523');
    const html = String(args.html);
    expect(html.match(/data-codigo="1523-0[123]"/g)).toHaveLength(3);
    expect(html).toContain('@page { size: 60mm 30mm; margin: 0; }');
    expect(html).not.toMatch(/<script/i);

    responder({
      situacao: 'impresso',
      impressora: 'Etiquetas-Balcão',
      mensagem: '3 etiquetas enviadas para Etiquetas-Balcão',
    });
    expect(await screen.findByText('3 etiquetas enviadas para Etiquetas-Balcão')).toBeInTheDocument();
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it('a missing printer gives its message and offers the system dialog', async () => {
    const invoke = comHost(async (_cmd, args) =>
      (args as { dialogo?: boolean }).dialogo
        ? { situacao: 'dialogo' }
        : {
            situacao: 'falha',
            mensagem:
              'Impressora Etiquetas-Balcão não encontrada. Escolha outra em Impressoras ou imprima pelo diálogo.',
            oferecerDialogo: true,
          },
    );
    abrir();
    await userEvent.click(screen.getByRole('button', { name: /Imprimir Etiquetas/ }));
    expect(await screen.findByRole('alert', {}, { timeout: 2000 })).toHaveTextContent(
      'Impressora Etiquetas-Balcão não encontrada',
    );
    await userEvent.click(screen.getByRole('button', { name: 'Imprimir pelo diálogo' }));
    await waitFor(() => expect(invoke).toHaveBeenCalledTimes(2), { timeout: 2000 });
    expect((invoke.mock.calls[1] as [string, { dialogo: boolean }])[1].dialogo).toBe(true);
    expect(await screen.findByText('Enviado para impressão!')).toBeInTheDocument();
  });

  it('without the host prints through the browser, as before', async () => {
    abrir();
    const frame = screen.getByTestId('iframe-etiquetas') as HTMLIFrameElement;
    const print = vi.fn();
    frame.contentWindow!.print = print;
    await userEvent.click(screen.getByRole('button', { name: /Imprimir Etiquetas/ }));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1), { timeout: 2000 });
    expect(await screen.findByText('Enviado para impressão!')).toBeInTheDocument();
  });
});
