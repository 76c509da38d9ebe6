import { describe, expect, it } from 'vitest';
import type { PedidoDraft } from './pedido';
import {
  chaveRascunho,
  escolherRascunho,
  lerPayloadLocal,
  linhasDoRascunho,
  montarRascunho,
  type EstadoRascunho,
} from './rascunho';

const estado = (over: Partial<EstadoRascunho> = {}): EstadoRascunho => ({
  codCliente: 4,
  codEndereco: 9,
  codTabelacao: 2,
  flgSituacaoPedido: 'E',
  flgFormaEntrega: 'R',
  flgSituacaoPagamento: 'P',
  prazo: '2026-03-10',
  carrinho: [],
  ...over,
});
const agora = new Date('2026-03-08T12:00:00Z');

describe('building the draft', () => {
  it('keeps applied values only, a moment, the deadline at UTC midnight, weight only on lots', () => {
    const d = montarRascunho(
      estado({
        flgFormaEntrega: 'E',
        carrinho: [
          {
            id: 'a',
            codProduto: 7,
            desProduto: 'Camisa',
            cor: 'BRANCO',
            descricaoCor: '',
            flgTipoServico: 'LS',
            preco: 10,
            precoTexto: '99',
          },
          {
            id: 'b',
            codProduto: 0,
            desProduto: 'Lote',
            cor: 'BRANCO',
            descricaoCor: '',
            flgTipoServico: 'LS',
            preco: 22.25,
            peso: 2.5,
            precoKg: 8.9,
            pesoTexto: '7',
          },
        ],
      }),
      agora,
    );
    expect(d).toMatchObject({
      codCliente: 4,
      codEndereco: 9,
      codTabelacao: 2,
      dtaPrazo: '2026-03-10T00:00:00.000Z',
      salvoEm: agora.toISOString(),
    });
    expect(d?.produtos[0]).not.toHaveProperty('peso');
    expect(d?.produtos.map((p) => [p.preco, p.peso])).toEqual([
      [10, undefined],
      [22.25, 2.5],
    ]);
    expect(JSON.stringify(d)).not.toContain('Texto');
  });

  it('nothing without customer and lines; no address for pickup; no deadline when empty', () => {
    expect(montarRascunho(estado({ codCliente: null }), agora)).toBeNull();
    expect(montarRascunho(estado(), agora)).not.toHaveProperty('codEndereco');
    expect(montarRascunho(estado({ prazo: '' }), agora)).not.toHaveProperty('dtaPrazo');
  });
});

describe('draft key precedence', () => {
  it.each([
    ['12', '34', 12],
    [null, '34', 34],
    ['', '34', 34],
    ['abc', '34', null],
    [null, 'x1', null],
    [null, null, null],
    ['0', '5', null],
  ])('cookie %j, local %j → %j', (cookie, local, chave) => expect(chaveRascunho(cookie, local)).toBe(chave));
});

describe('which copy is offered', () => {
  const copia = (salvoEm: string | undefined, extra: Partial<PedidoDraft> = {}): PedidoDraft => ({
    codCliente: 4,
    produtos: [],
    salvoEm,
    ...extra,
  });
  const vazio: PedidoDraft = { produtos: [], salvoEm: '2026-03-09T00:00:00Z' };
  it.each([
    ['local newer', copia('2026-03-08T10:00:00Z'), copia('2026-03-08T10:05:00Z'), 'local'],
    ['server newer', copia('2026-03-08T10:05:00Z'), copia('2026-03-08T10:00:00Z'), 'servidor'],
    ['tie', copia('2026-03-08T10:00:00Z'), copia('2026-03-08T10:00:00Z'), 'servidor'],
    [
      'server without moment uses updatedAt',
      copia(undefined, { updatedAt: '2026-03-08T11:00:00Z' }),
      copia('2026-03-08T10:00:00Z'),
      'servidor',
    ],
    ['local from before moments', copia('2026-03-08T10:00:00Z'), copia(undefined), 'servidor'],
    ['only local', null, copia('2026-03-08T10:00:00Z'), 'local'],
    ['empty server copy', vazio, copia('2026-03-08T10:00:00Z'), 'local'],
    ['only server', copia(undefined), null, 'servidor'],
    ['nothing', vazio, null, null],
  ] as const)('%s', (_, servidor, local, origem) => {
    expect(escolherRascunho(servidor, local)?.origem ?? null).toBe(origem);
  });
});

describe('reading drafts back', () => {
  it('local payload: unreadable or empty is none', () => {
    expect(lerPayloadLocal('{')).toBeNull();
    expect(lerPayloadLocal('{"produtos":[]}')).toBeNull();
    expect(lerPayloadLocal('{"codCliente":3,"produtos":[]}')).toMatchObject({ codCliente: 3 });
  });

  it('cart lines get new ids, defaults, stored prices', () => {
    let n = 0;
    const l = linhasDoRascunho(
      [
        { codProduto: 7, desProduto: 'Camisa', preco: 3.5 },
        {
          codProduto: 0,
          desProduto: 'Lote',
          preco: 22.25,
          peso: 2.5,
          precoKg: 8.9,
          cor: 'OUTRA',
          descricaoCor: 'mista',
          flgTipoServico: 'SE',
        },
      ],
      () => `item_${++n}`,
    );
    expect(l).toEqual([
      {
        id: 'item_1',
        codProduto: 7,
        desProduto: 'Camisa',
        marca: undefined,
        cor: 'BRANCO',
        descricaoCor: '',
        flgTipoServico: 'LS',
        preco: 3.5,
        urlFoto: undefined,
      },
      {
        id: 'item_2',
        codProduto: 0,
        desProduto: 'Lote',
        marca: undefined,
        cor: 'OUTRA',
        descricaoCor: 'mista',
        flgTipoServico: 'SE',
        preco: 22.25,
        urlFoto: undefined,
        peso: 2.5,
        precoKg: 8.9,
      },
    ]);
  });
});
