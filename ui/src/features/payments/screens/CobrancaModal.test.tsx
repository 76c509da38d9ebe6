import { afterEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { stubFetch, type Reply } from '../../../test/http';
import CobrancaModal, { type CobrancaModalProps } from './CobrancaModal';

const NB = '\u00a0';

interface Servidor {
  resumo?: { valorTotal: number; valorPago: number; valorPendente: number };
  creditos?: number;
  registrar?: (body: Record<string, unknown>) => Reply | Promise<Reply>;
  cobrar?: () => Reply;
  status?: () => Reply | Promise<Reply>;
}

function servidor(s: Servidor) {
  const registros: Record<string, unknown>[] = [];
  const fetch = stubFetch(async (url, init) => {
    const path = new URL(url).pathname;
    if (path.startsWith('/api/Pagamentos/v1/pedido/'))
      return {
        status: 200,
        body: { success: true, data: s.resumo ?? { valorTotal: 100, valorPago: 20, valorPendente: 80 } },
      };
    if (path.startsWith('/api/Clientes/v1/'))
      return { status: 200, body: { success: true, data: [{ codCliente: 4, creditos: s.creditos ?? 0 }] } };
    if (path === '/api/Pagamentos/v1/registrar-manual') {
      const body = JSON.parse(String(init.body));
      registros.push(body);
      if (s.registrar) return s.registrar(body);
      return {
        status: 201,
        body: {
          success: true,
          data: { transacaoId: 't-1', status: 'APROVADO', valorPago: body.valor, formaPagamento: body.formaPagamento },
        },
      };
    }
    if (path === '/api/Pagamentos/v1/cobrar')
      return s.cobrar
        ? s.cobrar()
        : {
            status: 201,
            body: {
              success: true,
              data: {
                transacaoId: 'pix-1',
                status: 'PENDENTE',
                qrCode: 'data:image/png;base64,AAAA',
                qrCodeTexto: '000201...',
              },
            },
          };
    if (path.startsWith('/api/Pagamentos/v1/status/'))
      return s.status
        ? s.status()
        : {
            status: 200,
            body: {
              success: true,
              data: { transacaoId: 'pix-1', status: 'PENDENTE', valorPago: 0, formaPagamento: 'PIX' },
            },
          };
    return { status: 404, body: { success: false, processMessage: 'não encontrado' } };
  });
  return { fetch, registros };
}

function abrir(props: Partial<CobrancaModalProps> = {}) {
  const onClose = vi.fn();
  const onPagamentoRealizado = vi.fn();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const utils = render(
    <QueryClientProvider client={client}>
      <CobrancaModal
        open
        rol={12}
        valorPendente={80}
        cliente={{ codCliente: 4, nome: 'Maria', creditos: 0 }}
        onClose={onClose}
        onPagamentoRealizado={onPagamentoRealizado}
        {...props}
      />
    </QueryClientProvider>,
  );
  return { onClose, onPagamentoRealizado, ...utils };
}

const dialogo = () => screen.getByTestId('cobranca-modal');
const campoValor = () => screen.getByLabelText('Valor a cobrar') as HTMLInputElement;
const prontos = () => waitFor(() => expect(screen.getByRole('button', { name: /Dinheiro/ })).toBeEnabled());

function adiado<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// Typing through user-event is slow on a loaded machine; these walk whole charges.
describe('CobrancaModal', { timeout: 30000 }, () => {
  it('pending 80 of 100: hint, PIX lowers 95 to 80 on leaving the field, cash keeps 95 and shows the change', async () => {
    const user = userEvent.setup();
    // The server records what was pending and answers the change in its message.
    const { registros } = servidor({
      registrar: (b) => ({
        status: 201,
        body: {
          success: true,
          data: {
            transacaoId: 't-9',
            status: 'APROVADO',
            valorPago: 80,
            formaPagamento: b.formaPagamento,
            mensagem: 'Troco: R$ 15,00',
          },
        },
      }),
    });
    const { onPagamentoRealizado } = abrir();
    await prontos();
    expect(screen.getByTestId('cobranca-dica-pendente')).toHaveTextContent(`Total: R$ 100,00 · Pendente: R$ 80,00`);
    expect(campoValor().value).toBe('80,00');

    await user.keyboard('{F5}');
    await user.clear(campoValor());
    await user.type(campoValor(), '95');
    await user.tab();
    expect(campoValor().value).toBe('80,00');

    await user.keyboard('{F6}');
    await user.clear(campoValor());
    await user.type(campoValor(), '95');
    await user.tab();
    expect(campoValor().value).toBe('95,00');
    await user.keyboard('{Enter}');
    expect(screen.getByTestId('cobranca-valor-grande')).toHaveTextContent(`R$ 80,00`);
    expect(screen.getByTestId('cobranca-troco')).toHaveTextContent(`Valor Entregue: R$ 95,00`);
    expect(screen.getByTestId('cobranca-troco')).toHaveTextContent(`Troco: R$ 15,00`);

    await user.keyboard('{Enter}');
    // The amount handed over travels; the result shows what was recorded, with the change beside it.
    expect(registros).toEqual([{ pedidoRol: 12, valor: 95, formaPagamento: 'DINHEIRO', parcelas: 1 }]);
    const resultado = await screen.findByTestId('cobranca-resultado');
    expect(resultado).toHaveTextContent('Pagamento Aprovado');
    expect(resultado).toHaveTextContent(`R$ 80,00`);
    expect(resultado).toHaveTextContent(`Troco: R$ 15,00`);
    expect(onPagamentoRealizado).toHaveBeenCalledTimes(1);
    expect(onPagamentoRealizado.mock.calls[0][0]).toMatchObject({
      valorPago: 80,
      troco: 15,
      formaPagamento: 'DINHEIRO',
      transacaoId: 't-9',
    });
  });

  it('F4 then Crédito with 3 instalments registers CREDITO x3; back to Débito registers DEBITO x1; a card brand never travels with cash', async () => {
    const user = userEvent.setup();
    let resposta = adiado<Reply>();
    const { registros } = servidor({
      resumo: { valorTotal: 100, valorPago: 0, valorPendente: 100 },
      registrar: () => resposta.promise,
    });
    abrir({ valorPendente: 100 });
    await prontos();
    await user.keyboard('{F4}{Enter}');
    await user.click(screen.getByRole('radio', { name: 'Crédito' }));
    const parcelas = screen.getByLabelText('Parcelas') as HTMLSelectElement;
    expect(within(parcelas).getByRole('option', { name: `3x de R$${NB}33,33` })).toBeInTheDocument();
    expect(within(parcelas).getByRole('option', { name: `1x de R$${NB}100,00 (à vista)` })).toBeInTheDocument();
    await user.selectOptions(parcelas, '3');
    await user.selectOptions(screen.getByLabelText('Bandeira (opcional)'), 'ELO');
    // Enter on the focused card-kind choice activates it, not the confirmation.
    screen.getByRole('radio', { name: 'Débito' }).focus();
    await user.keyboard('{Enter}');
    expect(registros).toHaveLength(0);
    expect(screen.queryByLabelText('Parcelas')).toBeNull();
    await user.click(screen.getByRole('radio', { name: 'Crédito' }));
    await user.selectOptions(screen.getByLabelText('Parcelas'), '3');
    await user.click(screen.getByTestId('cobranca-confirmar'));
    expect(registros[0]).toEqual({
      pedidoRol: 12,
      valor: 100,
      formaPagamento: 'CREDITO',
      parcelas: 3,
      bandeira: 'ELO',
    });

    // While the registration is in flight, Escape and the back arrow wait.
    await user.keyboard('{Escape}');
    expect(dialogo()).toBeInTheDocument();
    resposta.resolve({ status: 409, body: { success: false, processMessage: 'Pedido sem valor pendente' } });
    expect(await screen.findByRole('alert')).toHaveTextContent('Pedido sem valor pendente');

    resposta = adiado<Reply>();
    await user.click(screen.getByRole('radio', { name: 'Débito' }));
    await user.click(screen.getByTestId('cobranca-confirmar'));
    expect(registros[1]).toEqual({ pedidoRol: 12, valor: 100, formaPagamento: 'DEBITO', parcelas: 1, bandeira: 'ELO' });
    resposta.resolve({ status: 409, body: { success: false, processMessage: 'x' } });
    await screen.findByText('x');

    resposta = adiado<Reply>();
    await user.click(screen.getByRole('button', { name: 'Voltar' }));
    await user.keyboard('{F6}{Enter}{Enter}');
    expect(registros[2]).toEqual({ pedidoRol: 12, valor: 100, formaPagamento: 'DINHEIRO', parcelas: 1 });
    resposta.resolve({
      status: 201,
      body: { success: true, data: { transacaoId: 't', status: 'APROVADO', valorPago: 100 } },
    });
    await screen.findByText('Pagamento Aprovado');
  });

  it('offers no balance option and ignores F7 with a zero balance; SALDO above the balance registers the balance', async () => {
    const user = userEvent.setup();
    servidor({ creditos: 0 });
    const primeiro = abrir();
    await prontos();
    expect(screen.queryByText('Usar Saldo da Carteira')).toBeNull();
    await user.keyboard('{F7}');
    expect(screen.getByTestId('cobranca-continuar')).toBeDisabled();
    primeiro.unmount();

    const { registros } = servidor({ creditos: 30, resumo: { valorTotal: 50, valorPago: 0, valorPendente: 50 } });
    const { onPagamentoRealizado } = abrir({
      valorPendente: 50,
      cliente: { codCliente: 4, nome: 'Maria', creditos: 5 },
    });
    await prontos();
    await screen.findByText(`Disponível: R$ 30,00`);
    await user.keyboard('{F7}');
    expect(screen.getByTestId('cobranca-continuar')).toHaveTextContent('Continuar com Créditos');
    await user.keyboard('{Enter}');
    expect(screen.getByTestId('cobranca-valor-grande')).toHaveTextContent(`R$ 30,00`);
    await user.keyboard('{Enter}');
    await screen.findByText('Pagamento Aprovado');
    expect(registros[0]).toMatchObject({ valor: 30, formaPagamento: 'SALDO', parcelas: 1 });
    expect(screen.getByTestId('cobranca-resultado')).toHaveTextContent(`Valor:R$ 30,00`);
    expect(onPagamentoRealizado.mock.calls[0][0]).toMatchObject({ valorPago: 30, formaPagamento: 'SALDO' });
  });

  it('PIX approved on its first report shows the approval and tells the caller once', async () => {
    const user = userEvent.setup();
    servidor({
      status: () => ({
        status: 200,
        body: {
          success: true,
          data: { transacaoId: 'pix-1', status: 'APROVADO', valorPago: 80, formaPagamento: 'PIX', nsuTransacao: '555' },
        },
      }),
    });
    const { onPagamentoRealizado } = abrir({ onPrintRecibo: vi.fn() });
    await prontos();
    await user.keyboard('{F5}{Enter}');
    await screen.findByText('Pagamento Aprovado');
    expect(screen.getByTestId('cobranca-resultado')).toHaveTextContent('NSU:555');
    expect(screen.getByRole('button', { name: /Imprimir Recibo/ })).toBeInTheDocument();
    expect(onPagamentoRealizado).toHaveBeenCalledTimes(1);
    expect(onPagamentoRealizado.mock.calls[0][0]).toMatchObject({
      valorPago: 80,
      formaPagamento: 'PIX',
      transacaoId: 'pix-1',
    });
  });

  it('a charge the provider cancels ends on "Pagamento Não Realizado", and the caller is not told', async () => {
    const user = userEvent.setup();
    servidor({
      status: () => ({
        status: 200,
        body: {
          success: true,
          data: { transacaoId: 'pix-1', status: 'CANCELADO', valorPago: 0, formaPagamento: 'PIX' },
        },
      }),
    });
    const { onPagamentoRealizado, onClose } = abrir({ onPrintRecibo: vi.fn() });
    await prontos();
    await user.keyboard('{F5}{Enter}');
    const resultado = await screen.findByTestId('cobranca-resultado');
    expect(resultado).toHaveTextContent('Pagamento Não Realizado');
    expect(resultado).toHaveTextContent('Cancelado');
    expect(screen.queryByRole('button', { name: /Imprimir Recibo/ })).toBeNull();
    expect(onPagamentoRealizado).not.toHaveBeenCalled();
    await user.keyboard('{Enter}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('going back from the QR code and paying cash: the abandoned approval arriving later changes nothing', async () => {
    const user = userEvent.setup();
    const status = adiado<Reply>();
    servidor({ status: () => status.promise });
    const { onPagamentoRealizado } = abrir();
    await prontos();
    await user.keyboard('{F5}{Enter}');
    await screen.findByText('Escaneie o QR Code');
    await user.click(screen.getByRole('button', { name: 'Voltar' }));
    await user.keyboard('{F6}{Enter}{Enter}');
    await screen.findByText('Pagamento Aprovado');
    status.resolve({
      status: 200,
      body: { success: true, data: { transacaoId: 'pix-1', status: 'APROVADO', valorPago: 80, formaPagamento: 'PIX' } },
    });
    await new Promise((r) => setTimeout(r, 50));
    expect(screen.getByTestId('cobranca-resultado')).toHaveTextContent('Dinheiro');
    expect(onPagamentoRealizado).toHaveBeenCalledTimes(1);
    expect(onPagamentoRealizado.mock.calls[0][0].formaPagamento).toBe('DINHEIRO');
  });

  it('a manual confirmation from the QR code ends the status wait: one payment, reported once', async () => {
    const user = userEvent.setup();
    const status = adiado<Reply>();
    const { registros } = servidor({ status: () => status.promise });
    const { onPagamentoRealizado } = abrir();
    await prontos();
    await user.keyboard('{F5}{Enter}');
    await user.click(await screen.findByRole('button', { name: 'Confirmar Recebimento Manual' }));
    await user.keyboard('{Enter}');
    await screen.findByText('Pagamento Aprovado');
    expect(registros[0]).toMatchObject({ formaPagamento: 'PIX', valor: 80 });
    status.resolve({
      status: 200,
      body: { success: true, data: { transacaoId: 'pix-1', status: 'APROVADO', valorPago: 80, formaPagamento: 'PIX' } },
    });
    await new Promise((r) => setTimeout(r, 50));
    expect(onPagamentoRealizado).toHaveBeenCalledTimes(1);
  });

  it('a failed PIX charge goes to manual confirmation with the server message', async () => {
    const user = userEvent.setup();
    servidor({
      cobrar: () => ({
        status: 409,
        body: { success: false, processMessage: 'Chave PIX da empresa não configurada.' },
      }),
    });
    abrir();
    await prontos();
    await user.keyboard('{F5}{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('Chave PIX da empresa não configurada.');
    expect(
      screen.getByText('Confirme o recebimento do PIX via app do banco e clique em confirmar.'),
    ).toBeInTheDocument();
  });
});
