import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubFetch } from '../../../test/http';
import * as pedidoService from './pedidoService';
import * as etapas from './etapas';
import { createDraft, deleteDraft, extrairDraftId } from './pedidoDraftService';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const quiet = () => vi.spyOn(console, 'error').mockImplementation(() => {});
const params = (u: string) => [...new URL(u).searchParams];

describe('pedidoService', () => {
  it('list: totals fall back to the data and the query keeps only given values, in order', async () => {
    const fetch = stubFetch(() => ({
      status: 200,
      body: {
        success: true,
        data: Array.from({ length: 7 }, (_, i) => ({ rol: i + 1 })),
        pagination: { totalRecords: 0, pageNum: 1, itemsPerPage: 5, totalPages: 0 },
      },
    }));
    const r = await pedidoService.getAllPedidos(1, 5, '', 'dtaPrazo asc', {
      flgSituacaoPedido: 'E',
      rol: undefined,
      codCliente: '',
    });
    expect(r).toMatchObject({ totalRecords: 7, totalPages: 2 });
    expect(params(String(fetch.mock.calls[0][0]))).toEqual([
      ['pageNum', '1'],
      ['itemsPerPage', '5'],
      ['newOrderBy', 'dtaPrazo asc'],
      ['flgSituacaoPedido', 'E'],
    ]);
  });

  it.each([
    ['12a', [['rol', '12']]],
    ['abc', []],
    ['0', []],
  ])('search %s filters %j', async (texto, filtro) => {
    const fetch = stubFetch(() => ({ status: 200, body: { success: true, data: [] } }));
    await pedidoService.searchPedidos(texto);
    expect(params(String(fetch.mock.calls[0][0]))).toEqual([['pageNum', '1'], ['itemsPerPage', '20'], ...filtro]);
  });

  it('history asks the change type only when given', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: { success: true, data: [] } }));
    await pedidoService.getPedidoHistorico(1523);
    await pedidoService.getPedidoHistorico(1523, 'STATUS_PEDIDO');
    expect(String(fetch.mock.calls[0][0])).toMatch(/\/api\/Pedidos\/v1\/obterHistoricoPedido\/1523$/);
    expect(params(String(fetch.mock.calls[1][0]))).toEqual([['tipoAlteracao', 'STATUS_PEDIDO']]);
  });

  it.each([
    [
      'getPedidoById (empty data)',
      () => pedidoService.getPedidoById(9),
      { status: 200, body: { success: true, data: [] } },
      'Falha ao buscar pedido',
    ],
    [
      'getPedidoById (404)',
      () => pedidoService.getPedidoById(9),
      { status: 404, body: { processMessage: 'Pedido não encontrado' } },
      'Falha ao buscar pedido',
    ],
    ['getAllPedidos', () => pedidoService.getAllPedidos(1, 20), { status: 500 }, 'Falha ao carregar pedidos'],
    [
      'createPedido refused with the reason',
      () => pedidoService.createPedido({} as never),
      { status: 400, body: { success: false, processMessage: 'Preço acima do limite permitido' } },
      'Preço acima do limite permitido',
    ],
    [
      'createPedido on a server fault',
      () => pedidoService.createPedido({} as never),
      { status: 500 },
      'Falha ao criar pedido',
    ],
    [
      'createPedido without data',
      () => pedidoService.createPedido({} as never),
      { status: 200, body: { success: true } },
      'Falha ao criar pedido',
    ],
    [
      'getPedidosBySituacao',
      () => pedidoService.getPedidosBySituacao('E'),
      { status: 500 },
      'Falha ao buscar pedidos por situação',
    ],
    [
      'getProximoRol text data',
      () => pedidoService.getProximoRol(),
      { status: 200, body: { success: true, data: '12' } },
      'Resposta inválida ao obter próximo ROL',
    ],
    [
      'getProximoRol refused',
      () => pedidoService.getProximoRol(),
      { status: 200, body: { success: false } },
      'Erro ao obter próximo ROL',
    ],
    [
      'status refused with message',
      () => pedidoService.updatePedidoStatus(1, { novoStatus: 'S' }),
      { status: 200, body: { success: false, processMessage: 'Pedido já saiu' } },
      'Pedido já saiu',
    ],
    [
      'status refused without message',
      () => pedidoService.updatePedidoStatus(1, { novoStatus: 'S' }),
      { status: 200, body: { success: false } },
      'Erro ao atualizar status do pedido',
    ],
    [
      'status 409 as raised',
      () => pedidoService.updatePedidoStatus(1, { novoStatus: 'S' }),
      { status: 409, body: { processMessage: 'Status final' } },
      'Status final',
    ],
  ])('%s fails with its text', async (_n, call, reply, message) => {
    quiet();
    stubFetch(() => reply);
    await expect(call()).rejects.toThrow(message);
  });

  it('status: 204 is success with the default text; the note is left out when empty', async () => {
    const fetch = stubFetch(() => ({ status: 204 }));
    await expect(pedidoService.updatePedidoStatus(1, { novoStatus: 'S', observacao: '' })).resolves.toBe(
      'Status atualizado com sucesso',
    );
    expect(JSON.parse(String(fetch.mock.calls[0][1]!.body))).toEqual({ novoStatus: 'S' });
    expect(fetch.mock.calls[0][1]!.method).toBe('PATCH');
  });

  it('last order of a customer: nothing when unreachable; else the full first order', async () => {
    quiet();
    stubFetch(() => new TypeError('Failed to fetch'));
    await expect(pedidoService.getUltimoPedidoCliente(3)).resolves.toBeNull();
    const fetch = stubFetch((u) =>
      u.includes('/v1/77')
        ? { status: 200, body: { success: true, data: [{ rol: 77, lstProdutos: [] }] } }
        : { status: 200, body: { success: true, data: [{ rol: 77 }, { rol: 70 }] } },
    );
    await expect(pedidoService.getUltimoPedidoCliente(3)).resolves.toMatchObject({ rol: 77, lstProdutos: [] });
    expect(params(String(fetch.mock.calls[0][0]))).toEqual([
      ['pageNum', '1'],
      ['itemsPerPage', '5'],
      ['newOrderBy', 'dtaConclusao desc'],
      ['codCliente', '3'],
    ]);
  });
});

describe('stage service', () => {
  it('sends the stage body to the line path', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: { success: true, processMessage: 'ok' } }));
    await etapas.atualizarEtapa(1523, 3, { novaEtapa: 'P', observacao: 'Conferência efetuada' });
    expect(String(fetch.mock.calls[0][0])).toMatch(/\/api\/PedidosProdutos\/v1\/1523\/item\/3\/etapa$/);
    expect(JSON.parse(String(fetch.mock.calls[0][1]!.body))).toEqual({
      novaEtapa: 'P',
      observacao: 'Conferência efetuada',
    });
  });

  it.each([
    [
      'success false with message',
      { status: 200, body: { success: false, processMessage: 'Etapa inválida' } },
      'Etapa inválida',
    ],
    ['success missing', { status: 200, body: {} }, 'Erro ao atualizar etapa do produto'],
    [
      '409 as raised',
      { status: 409, body: { processMessage: 'Próxima etapa permitida: S' } },
      'Próxima etapa permitida: S',
    ],
  ])('%s', async (_n, reply, message) => {
    quiet();
    stubFetch(() => reply);
    await expect(etapas.atualizarEtapa(1, 1, { novaEtapa: 'L' })).rejects.toThrow(message);
  });

  it('config: a default record when data is empty', async () => {
    stubFetch(() => ({ status: 200, body: { success: true, data: [] } }));
    await expect(etapas.obterConfigEtapas('en')).resolves.toEqual({
      idioma: 'en',
      etapasPorServico: {},
      todasEtapas: [],
    });
  });
});

describe('draft service', () => {
  it.each([
    [{ draftId: 5, data: { draftId: 6 } }, 5],
    [{ data: { draftId: 6 }, draft_id: 7 }, 6],
    [{ data: { draft_id: 8 } }, 8],
    [{ id: '9' }, 9],
    [{ data: { draft_id: 'abc' } }, null],
    [{ draftId: 'x1', id: 3 }, null],
    [{}, null],
  ])('key of %j is %s', (answer, id) => expect(extrairDraftId(answer)).toBe(id));

  it('create gives the draft with its key; delete gives the default text', async () => {
    stubFetch((_u, init) =>
      init.method === 'POST'
        ? { status: 200, body: { success: true, data: { draft_id: 12, produtos: [] } } }
        : { status: 200, body: { success: true } },
    );
    await expect(createDraft({ produtos: [] })).resolves.toMatchObject({ draftId: 12 });
    await expect(deleteDraft(12)).resolves.toBe('Rascunho removido');
  });
});
