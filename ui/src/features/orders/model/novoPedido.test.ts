import { describe, expect, it } from 'vitest';
import { lerValor } from '../../../shared/money';
import { CORES } from './codigos';
import {
  aplicarPeso,
  aplicarPreco,
  aplicarPrecoKg,
  buscarNaTabela,
  completarPedidoSalvo,
  corParaDuplicata,
  formatarDocumento,
  lerCacheCliente,
  montarNovoPedido,
  prazoPadrao,
  validarPedido,
  type LinhaCarrinho,
} from './novoPedido';

const linha = (over: Partial<LinhaCarrinho> = {}): LinhaCarrinho => ({
  id: 'item_1',
  codProduto: 7,
  desProduto: 'Camisa',
  cor: 'BRANCO',
  descricaoCor: '',
  flgTipoServico: 'LS',
  preco: 10,
  ...over,
});
const lote = (over: Partial<LinhaCarrinho> = {}) =>
  linha({ codProduto: 0, desProduto: 'Lote de Roupas (por Peso)', preco: 0, ...over });

/** What the line's amount field reports for a text: the value, or null when it cannot be read. */
const digitado = (texto: string, casas = 2) => {
  const l = lerValor(texto, { casas });
  return l.ok ? l.valor : null;
};

describe('price, weight and price-per-kilo fields, typed the Brazilian way', () => {
  it.each([
    ['15,9', 15.9],
    ['18.90', 18.9],
    ['1.234,56', 1234.56],
    ['', 0],
  ])('price %j gives %j', (texto, preco) => {
    expect(aplicarPreco(linha(), digitado(texto), texto)).toMatchObject({ preco, precoTexto: undefined });
  });

  it.each(['1,2,3', '-3', '7,456', 'abc'])(
    'price %j is kept as unreadable text, the old price stays and saving is blocked',
    (texto) => {
      const l = aplicarPreco(linha(), digitado(texto), texto);
      expect(l).toMatchObject({ preco: 10, precoTexto: texto });
      expect(validarPedido({ temCliente: true, flgFormaEntrega: 'R', codEndereco: null, carrinho: [l] })).toEqual([
        'Corrija os valores inválidos dos itens',
      ]);
      // Correcting it clears the mark.
      expect(aplicarPreco(l, digitado('12,5'), '12,5')).toMatchObject({ preco: 12.5, precoTexto: undefined });
    },
  );

  it.each([
    // [start, field, text, expected weight, expected per-kilo, expected price]
    [{ precoKg: 8.9 }, 'peso', '2,5', 2.5, 8.9, 22.25],
    [{ precoKg: 8.9 }, 'peso', '2,125', 2.125, 8.9, 18.91],
    [{}, 'peso', '2,5', 2.5, undefined, 0],
    [{ peso: 2.5, precoKg: 8.9, preco: 22.25 }, 'peso', '', undefined, 8.9, 0],
    [{ peso: 2.5 }, 'precoKg', '8,90', 2.5, 8.9, 22.25],
    [{ peso: 2.5 }, 'precoKg', '12,50', 2.5, 12.5, 31.25],
    [{ peso: 2.5, precoKg: 8.9, preco: 22.25 }, 'precoKg', '', 2.5, undefined, 0],
    [{ peso: 2.5, precoKg: 8.9, preco: 22.25 }, 'precoKg', '0', 2.5, 0, 0],
    [{ precoKg: 5, preco: 3 }, 'precoKg', '6', undefined, 6, 3],
  ] as const)('lot %j, %s = %j', (inicio, campo, texto, peso, precoKg, preco) => {
    const l = lote(inicio);
    const r = campo === 'peso' ? aplicarPeso(l, digitado(texto, 3), texto) : aplicarPrecoKg(l, digitado(texto), texto);
    expect({ peso: r.peso, precoKg: r.precoKg, preco: r.preco }).toEqual({ peso, precoKg, preco });
    expect(r.pesoTexto ?? r.precoKgTexto).toBeUndefined();
  });

  it('an unreadable weight or price per kilo keeps the lot as it was', () => {
    const l = lote({ peso: 2.5, precoKg: 8.9, preco: 22.25 });
    expect(aplicarPeso(l, digitado('x', 3), 'x')).toMatchObject({ peso: 2.5, preco: 22.25, pesoTexto: 'x' });
    expect(aplicarPrecoKg(l, digitado('-1'), '-1')).toMatchObject({ precoKg: 8.9, preco: 22.25, precoKgTexto: '-1' });
  });
});

describe('duplication colour', () => {
  const carrinhoCom = (cores: string[], cod = 7) =>
    cores.map((cor, i) => linha({ id: `item_${i}`, cor, codProduto: cod }));
  it.each([
    [['BRANCO'], 'PRETO'],
    [['BRANCO', 'PRETO'], 'AZUL_MARINHO'],
    [['PRETO'], 'BRANCO'],
    [CORES.map((c) => c.codigo), 'OUTRA'],
    [CORES.filter((c) => c.codigo !== 'ROXO').map((c) => c.codigo), 'ROXO'],
  ])('used %j → %s', (cores, esperado) => expect(corParaDuplicata(carrinhoCom(cores), 7)).toBe(esperado));

  it('only lines of the same product count', () => {
    expect(corParaDuplicata([...carrinhoCom(['BRANCO', 'PRETO'], 9), ...carrinhoCom(['BRANCO'])], 7)).toBe('PRETO');
  });
});

describe('validation', () => {
  const base = { temCliente: true, flgFormaEntrega: 'R', codEndereco: null, carrinho: [linha()] };
  it.each([
    [{}, []],
    [{ temCliente: false, carrinho: [] }, ['Selecione um cliente', 'Adicione pelo menos um produto']],
    [{ flgFormaEntrega: 'E' }, ['Selecione um endereço']],
    [{ flgFormaEntrega: 'E', codEndereco: 3 }, []],
    [{ carrinho: [linha({ flgTipoServico: '' })] }, ['Selecione o tipo de serviço de todos os itens']],
    [
      { carrinho: [lote({ peso: 2 }), linha({ preco: 0 })] },
      ['Preencha peso e preço/kg dos lotes por peso', 'Todos os itens devem ter preço maior que zero'],
    ],
    [{ carrinho: [lote({ peso: 2, precoKg: 0 })] }, ['Preencha peso e preço/kg dos lotes por peso']],
    [{ carrinho: [lote({ peso: 2, precoKg: 5, preco: 10 })] }, []],
    [
      { temCliente: false, flgFormaEntrega: 'E', carrinho: [linha({ flgTipoServico: '', preco: 0 }), lote()] },
      [
        'Selecione um cliente',
        'Selecione um endereço',
        'Selecione o tipo de serviço de todos os itens',
        'Preencha peso e preço/kg dos lotes por peso',
        'Todos os itens devem ter preço maior que zero',
      ],
    ],
  ])('%j → %j', (over, msgs) => expect(validarPedido({ ...base, ...over })).toEqual(msgs));
});

describe('NovoPedido body from a cart', () => {
  const emissao = new Date('2026-03-01T15:00:00Z');
  it('numbers product lines among themselves; weight lots go apart; deadline at local midnight', () => {
    const carrinho = [
      lote({ id: 'a', peso: 2.5, precoKg: 8.9, preco: 22.25 }),
      lote({ id: 'b', peso: 1, precoKg: 10, preco: 10, flgTipoServico: 'SE' }),
      linha({ id: 'c', marca: 'Hering', cor: 'OUTRA', descricaoCor: 'Listrada', preco: 12.5 }),
      linha({ id: 'd', codProduto: 8, urlFoto: '/f.jpg', preco: 5.1, descricaoCor: 'esquecida' }),
    ];
    const body = montarNovoPedido({
      codCliente: 4,
      codEndereco: 9,
      codTabelacao: 2,
      flgFormaEntrega: 'R',
      emissao,
      prazo: '2026-03-03',
      carrinho,
    });
    expect(body).toEqual({
      codCliente: 4,
      codTabelacao: 2,
      flgSituacaoPedido: 'E',
      valorTotal: 49.85,
      dtaEmissao: emissao.toISOString(),
      dtaPrazo: new Date(2026, 2, 3).toISOString(),
      flgFormaEntrega: 'R',
      flgSituacaoPagamento: 'P',
      isActive: 'Y',
      produtos: [
        {
          rol: 0,
          item: 1,
          codProduto: 7,
          marca: 'Hering',
          cor: 'OUTRA',
          descricaoCor: 'Listrada',
          flgTipoServico: 'LS',
          preco: 12.5,
          quantidade: 1,
          tipoPrecificacao: 'T',
        },
        {
          rol: 0,
          item: 2,
          codProduto: 8,
          urlFoto: '/f.jpg',
          cor: 'BRANCO',
          descricaoCor: '',
          flgTipoServico: 'LS',
          preco: 5.1,
          quantidade: 1,
          tipoPrecificacao: 'T',
        },
      ],
      pesagens: [
        { peso: 2.5, precoKg: 8.9, preco: 22.25, flgTipoServico: 'LS' },
        { peso: 1, precoKg: 10, preco: 10, flgTipoServico: 'SE' },
      ],
    });
  });

  it('no pesagens without lots; address only for delivery; no deadline when empty', () => {
    const r = montarNovoPedido({
      codCliente: 4,
      codEndereco: 9,
      codTabelacao: null,
      flgFormaEntrega: 'E',
      emissao,
      prazo: '',
      carrinho: [linha()],
    });
    expect(r).not.toHaveProperty('pesagens');
    expect(r).not.toHaveProperty('dtaPrazo');
    expect(r).not.toHaveProperty('codTabelacao');
    expect(r.codEndereco).toBe(9);
    expect(
      montarNovoPedido({
        codCliente: 4,
        codEndereco: 9,
        codTabelacao: null,
        flgFormaEntrega: 'R',
        emissao,
        prazo: '',
        carrinho: [linha()],
      }),
    ).not.toHaveProperty('codEndereco');
  });

  it('the saved order falls back to the cart when the answer has no lines', () => {
    const p = completarPedidoSalvo({ rol: 15 }, { codCliente: 4, nome: 'Ana' }, [
      linha({ flgTipoServico: '' }),
      lote({ preco: 3 }),
    ]);
    expect(p).toMatchObject({ rol: 15, codCliente: 4, nomeCliente: 'Ana', valorTotal: 13 });
    expect(p.lstProdutos?.map((l) => [l.item, l.nome, l.flgTipoServico])).toEqual([
      [1, 'Camisa', 'LS'],
      [2, 'Lote de Roupas (por Peso)', 'LS'],
    ]);
  });
});

describe('default deadline', () => {
  it.each([
    [new Date(2026, 2, 10, 23, 30), '2026-03-12'],
    [new Date(2026, 2, 10, 0, 5), '2026-03-12'],
    [new Date(2026, 1, 27, 23, 30), '2026-03-01'],
    [new Date(2026, 11, 31, 23, 59), '2027-01-02'],
  ])('%s → %s', (agora, dia) => expect(prazoPadrao(agora)).toBe(dia));
});

describe('small readers', () => {
  it.each([
    ['12345678901', '123.456.789-01'],
    ['12.345.678/0001-90', '12.345.678/0001-90'],
    ['(11) 9999', '119999'],
    ['', ''],
  ])('document %j → %j', (t, e) => expect(formatarDocumento(t)).toBe(e));

  it('local search: name contains, or key equals; table order', () => {
    const p = [
      { codProduto: 12, desProduto: 'Calça' },
      { codProduto: 1, desProduto: 'Camisa' },
      { codProduto: 3, desProduto: 'Jaqueta 1' },
    ];
    expect(buscarNaTabela(p, ' CA ').map((x) => x.codProduto)).toEqual([12, 1]);
    expect(buscarNaTabela(p, '1').map((x) => x.codProduto)).toEqual([1, 3]);
    expect(buscarNaTabela(p, '  ')).toEqual([]);
  });

  it('customer cache: fresh entries with price tables only', () => {
    const entrada = (timestamp: number, data: object) => JSON.stringify({ data, timestamp });
    expect(lerCacheCliente(entrada(1000, { lstTabelacoes: [] }), 1000 + 599_999)).toEqual({ lstTabelacoes: [] });
    expect(lerCacheCliente(entrada(1000, { lstTabelacoes: [] }), 1000 + 600_000)).toBeNull();
    expect(lerCacheCliente(entrada(1000, { nome: 'x' }), 1001)).toBeNull();
    expect(lerCacheCliente('{', 1)).toBeNull();
  });
});
