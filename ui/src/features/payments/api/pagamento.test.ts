import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubFetch, type Reply } from '../../../test/http';
import type { TransacaoResultado } from '../model/pagamento';
import * as pagamentoService from './pagamento';
import type { Relogio } from './pagamento';

const ID = '8f1c2a7e-0000-4000-8000-000000000001';

function estado(status: string): TransacaoResultado {
  return { transacaoId: ID, status, valorPago: 40, formaPagamento: 'PIX', dtaTransacao: '2025-03-07T13:00:00Z' };
}

/** A clock that never sleeps: it records each wait and the moment the wait ended. */
function relogioFalso() {
  const esperas: number[] = [];
  const relogio: Relogio = {
    esperar: async (ms) => {
      esperas.push(ms);
    },
    agora: () => new Date('2025-03-07T13:02:00Z'),
  };
  return { relogio, esperas };
}

/** Status answers in turn; counts requests in flight to catch overlapping ones. */
function servidorDeStatus(respostas: (() => Reply)[]) {
  let emVoo = 0;
  let maximo = 0;
  let i = 0;
  const fetch = stubFetch(async (url) => {
    expect(url).toContain(`/api/Pagamentos/v1/status/${ID}`);
    emVoo++;
    maximo = Math.max(maximo, emVoo);
    await new Promise((r) => setTimeout(r, 1));
    emVoo--;
    const r = respostas[Math.min(i++, respostas.length - 1)];
    return r();
  });
  return { fetch, maximo: () => maximo };
}

const ok = (s: string) => () => ({ status: 200, body: { success: true, data: estado(s) } });
const falha = () => ({ status: 500, body: { success: false, processMessage: 'Falha interna' } });

describe('aguardarPagamento', () => {
  let avisos: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    avisos = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('reports each status and returns the approval of the second report, one request at a time', async () => {
    const srv = servidorDeStatus([ok('PENDENTE'), ok('APROVADO'), ok('APROVADO')]);
    const { relogio, esperas } = relogioFalso();
    const vistos: string[] = [];
    const final = await pagamentoService.aguardarPagamento(ID, (s) => vistos.push(s.status), 60, 2000, { relogio });
    expect(final.status).toBe('APROVADO');
    expect(vistos).toEqual(['PENDENTE', 'APROVADO']);
    expect(srv.fetch).toHaveBeenCalledTimes(2);
    expect(esperas).toEqual([2000]);
    expect(srv.maximo()).toBe(1);
  });

  it.each(['CANCELADO', 'ERRO', 'TIMEOUT', 'ESTORNADO'])(
    'a %s report ends the wait like an approval',
    async (status) => {
      const srv = servidorDeStatus([ok('PROCESSANDO'), ok(status), ok('APROVADO')]);
      const { relogio } = relogioFalso();
      const final = await pagamentoService.aguardarPagamento(ID, undefined, 60, 2000, { relogio });
      expect(final.status).toBe(status);
      expect(srv.fetch).toHaveBeenCalledTimes(2);
    },
  );

  it('failing on every attempt gives 60 warnings, 60 requests strictly in turn, then the time-out record', async () => {
    const srv = servidorDeStatus([falha]);
    const { relogio, esperas } = relogioFalso();
    const onStatus = vi.fn();
    const final = await pagamentoService.aguardarPagamento(ID, onStatus, undefined, undefined, { relogio });
    expect(srv.fetch).toHaveBeenCalledTimes(60);
    expect(srv.maximo()).toBe(1);
    expect(avisos).toHaveBeenCalledTimes(60);
    expect(avisos.mock.calls[0][0]).toBe('Erro ao verificar status (tentativa 1):');
    expect(avisos.mock.calls[59][0]).toBe('Erro ao verificar status (tentativa 60):');
    expect(esperas.every((ms) => ms === 2000)).toBe(true);
    expect(onStatus).not.toHaveBeenCalled();
    expect(final).toEqual({
      transacaoId: ID,
      status: 'TIMEOUT',
      valorPago: 0,
      formaPagamento: 'DINHEIRO',
      dtaTransacao: '2025-03-07T13:02:00.000Z',
      mensagem: 'Tempo limite excedido aguardando pagamento',
    });
  });

  it('a failed attempt counts, and a later answer still ends the wait', async () => {
    servidorDeStatus([falha, ok('PENDENTE'), ok('APROVADO')]);
    const { relogio } = relogioFalso();
    const final = await pagamentoService.aguardarPagamento(ID, undefined, 3, 10, { relogio });
    expect(final.status).toBe('APROVADO');
    expect(avisos).toHaveBeenCalledTimes(1);
  });

  it('never-final answers run out at the attempt budget', async () => {
    const srv = servidorDeStatus([ok('PENDENTE')]);
    const { relogio } = relogioFalso();
    const final = await pagamentoService.aguardarPagamento(ID, undefined, 5, 10, { relogio });
    expect(srv.fetch).toHaveBeenCalledTimes(5);
    expect(final.status).toBe('TIMEOUT');
  });

  it('stops asking once its signal is aborted', async () => {
    const controle = new AbortController();
    const srv = servidorDeStatus([ok('PENDENTE')]);
    const { relogio } = relogioFalso();
    const vistos: string[] = [];
    const final = await pagamentoService.aguardarPagamento(
      ID,
      (s) => {
        vistos.push(s.status);
        if (vistos.length === 2) controle.abort();
      },
      60,
      2000,
      { relogio, signal: controle.signal },
    );
    expect(srv.fetch).toHaveBeenCalledTimes(2);
    expect(final.status).toBe('TIMEOUT');
  });

  it('the real clock waits the interval between requests', async () => {
    vi.useFakeTimers();
    try {
      const srv = stubFetch(() => ({ status: 200, body: estado('PENDENTE') }));
      const espera = pagamentoService.aguardarPagamento(ID, undefined, 2, 2000);
      await vi.advanceTimersByTimeAsync(10);
      expect(srv).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1900);
      expect(srv).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(200);
      expect(srv).toHaveBeenCalledTimes(2);
      expect((await espera).status).toBe('TIMEOUT');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('payment service calls', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('sends each operation to its path with its body and unwraps the answer', async () => {
    const vistos: [string, string, unknown][] = [];
    stubFetch((url, init) => {
      vistos.push([init.method ?? 'GET', new URL(url).pathname, init.body ? JSON.parse(String(init.body)) : undefined]);
      if (url.includes('/pedido/')) return { status: 200, body: { valorTotal: 100, valorPago: 20, valorPendente: 80 } };
      return { status: 201, body: { success: true, data: { transacaoId: 'x', status: 'PENDENTE' } } };
    });
    expect(
      (await pagamentoService.cobrar({ pedidoRol: 3, valor: 40, formaPagamento: 'PIX', parcelas: 1 })).transacaoId,
    ).toBe('x');
    expect(await pagamentoService.getPagamentosPedido(3)).toEqual({
      valorTotal: 100,
      valorPago: 20,
      valorPendente: 80,
    });
    await pagamentoService.registrarManual({ pedidoRol: 3, valor: 10, formaPagamento: 'DINHEIRO', parcelas: 1 });
    await pagamentoService.estornar('a/b');
    await pagamentoService.adicionarSaldo(9, { valor: 5, formaPagamento: 'PIX' });
    expect(vistos).toEqual([
      ['POST', '/api/Pagamentos/v1/cobrar', { pedidoRol: 3, valor: 40, formaPagamento: 'PIX', parcelas: 1 }],
      ['GET', '/api/Pagamentos/v1/pedido/3', undefined],
      [
        'POST',
        '/api/Pagamentos/v1/registrar-manual',
        { pedidoRol: 3, valor: 10, formaPagamento: 'DINHEIRO', parcelas: 1 },
      ],
      ['POST', '/api/Pagamentos/v1/estornar/a%2Fb', {}],
      ['POST', '/api/Clientes/v1/9/adicionar-saldo', { valor: 5, formaPagamento: 'PIX' }],
    ]);
  });

  it('lets a refusal through with the server message', async () => {
    stubFetch(() => ({
      status: 409,
      body: { success: false, processMessage: 'Saldo insuficiente. Disponível: R$ 30,00.' },
    }));
    await expect(
      pagamentoService.registrarManual({ pedidoRol: 3, valor: 50, formaPagamento: 'SALDO', parcelas: 1 }),
    ).rejects.toThrow('Saldo insuficiente');
  });

  it('turns a failed transactions list into its fixed message and logs the cause', async () => {
    const erro = vi.spyOn(console, 'error').mockImplementation(() => {});
    stubFetch(() => ({ status: 500, body: { success: false, processMessage: 'boom' } }));
    await expect(pagamentoService.getAllTransacoesPagamento({ pageNum: 1 })).rejects.toThrow(
      'Falha ao carregar transações de pagamento',
    );
    expect(erro.mock.calls[0][0]).toBe('Erro ao buscar transações de pagamento:');
    erro.mockRestore();
  });

  it('reads a customer balance from the single-record list answer', async () => {
    stubFetch(() => ({ status: 200, body: { success: true, data: [{ codCliente: 4, creditos: 30 }] } }));
    expect(await pagamentoService.getCreditosCliente(4)).toBe(30);
  });
});
