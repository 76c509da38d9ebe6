import { describe, expect, it } from 'vitest';
import type { Pedido, PedidoItem } from '../../orders';
import { diasRestantes, urgenciaPrazo } from './urgencia';
import {
  cardsVisiveis,
  contarEtapas,
  filtrarPedidos,
  filtroDaTecla,
  foraDoEstoque,
  pecasPorFinalizar,
  janelaVisivel,
  limitarFoco,
  montarCards,
  rolagemAteCard,
  rolParaBusca,
} from './painel';
import { formatSku, interpretarLeitura, montarItensConferencia, progressoConferencia } from './conferencia';
import {
  abreviacaoServico,
  codigoEtiqueta,
  lerCodigoEtiqueta,
  montarEtiquetas,
  paginaEtiqueta,
  prazoCurto,
} from './etiquetas';

const DIA = 86_400_000;
const AGORA = Date.UTC(2026, 4, 10, 15, 0, 0);
const em = (ms: number) => new Date(AGORA + ms).toISOString();

describe('deadline urgency', () => {
  it.each([
    ['one ms late', em(-1), 0, 'hoje'],
    ['a day and a ms late', em(-DIA - 1), -1, 'atrasado'],
    ['exactly now', em(0), 0, 'hoje'],
    ['one ms ahead', em(1), 1, 'breve'],
    ['exactly one day ahead', em(DIA), 1, 'breve'],
    ['two days ahead', em(2 * DIA), 2, 'breve'],
    ['two days and a ms ahead', em(2 * DIA + 1), 3, 'futuro'],
    ['no deadline', undefined, null, 'sem-prazo'],
    ['garbage', 'amanhã', null, 'sem-prazo'],
  ])('%s', (_n, prazo, dias, urgencia) => {
    expect(diasRestantes(prazo, AGORA)).toBe(dias);
    expect(urgenciaPrazo(prazo, AGORA)).toBe(urgencia);
  });
});

describe('panel cards', () => {
  const pedido: Pedido = {
    rol: 1523,
    codCliente: 1,
    lstProdutos: [
      { item: 3, flgEtapa: 'L' },
      { codProduto: 9 }, // no item, no stage
      { item: 1, flgEtapa: 'R' },
      { item: 2, flgEtapa: 'P', flgTipoServico: 'SE' },
      { item: 4, flgEtapa: 'A', flgTipoServico: 'LP' },
      { item: 5, flgEtapa: 'S' },
    ],
  };
  const cards = montarCards(pedido);

  it('sorts by item (missing as 0) and keys by item or sorted index', () => {
    expect(cards.map((c) => [c.item, c.chave])).toEqual([
      [1, '1523-0'],
      [1, '1523-1'],
      [2, '1523-2'],
      [3, '1523-3'],
      [4, '1523-4'],
      [5, '1523-5'],
    ]);
  });

  it('counts: R includes lines without a stage', () => {
    expect(contarEtapas(cards)).toEqual({ TODAS: 6, R: 2, L: 1, S: 1, A: 1, P: 1 });
    expect(cardsVisiveis(cards, 'R')).toHaveLength(2);
    expect(cardsVisiveis(cards, 'TODAS')).toHaveLength(6);
  });

  it.each([
    [5, 3, 2],
    [0, 0, 0],
    [-1, 4, 0],
    [2, 4, 2],
  ])('focus %i with %i cards → %i', (foco, total, esperado) => expect(limitarFoco(foco, total)).toBe(esperado));

  it('picker finds by ROL digits or name; a missing ROL is looked up', () => {
    const lista = [
      { rol: 1523, nomeCliente: 'Ana' },
      { rol: 915, nomeCliente: 'Bruno' },
      { rol: 7, nomeCliente: 'Loja 15 de Novembro' },
      { rol: 8, nomeCliente: 'Zé' },
    ];
    expect(filtrarPedidos(lista, '15').map((p) => p.rol)).toEqual([1523, 915, 7]);
    expect(filtrarPedidos(lista, '  ').length).toBe(4);
    expect(filtrarPedidos(lista, 'BRU').map((p) => p.rol)).toEqual([915]);
    expect(rolParaBusca(lista, '4711')).toBe(4711);
    expect(rolParaBusca(lista, '#915')).toBeNull();
    expect(rolParaBusca(lista, 'Ana')).toBeNull();
  });

  it('an exact ROL comes before the urgent orders that merely contain it; out of stock is refused', () => {
    const fila = [{ rol: 48 }, { rol: 18 }, { rol: 8 }, { rol: 80 }].map((p) => ({ ...p, nomeCliente: 'X' }));
    expect(filtrarPedidos(fila, '8').map((p) => p.rol)).toEqual([8, 48, 18, 80]);
    expect(filtrarPedidos(fila, '#8').map((p) => p.rol)).toEqual([8, 48, 18, 80]);
    expect(rolParaBusca(fila, '8')).toBeNull();
    expect(rolParaBusca(fila.slice(0, 2), '8')).toBe(8);
    const emProducao = [{ item: 1, flgEtapa: 'L', flgTipoServico: 'LS' }];
    const saida = { rol: 8, flgSituacaoPedido: 'S', lstProdutos: emProducao };
    expect(foraDoEstoque(saida)).toMatch(/não está em estoque/);
    expect(foraDoEstoque(saida, true)).toBeNull();
    expect(foraDoEstoque({ ...saida, lstProdutos: [{ item: 1, flgEtapa: 'P' }] }, true)).toMatch(/não está em estoque/);
    expect(pecasPorFinalizar(saida).length).toBe(1);
  });

  it.each([
    [{ altKey: true, code: 'Digit1', key: '1' }, 'TODAS'],
    [{ altKey: true, code: 'Digit6', key: '¬' }, 'P'],
    [{ altKey: true, code: 'Numpad3', key: '3' }, 'L'],
    [{ altKey: true, code: 'Digit7', key: '7' }, null],
    [{ altKey: false, code: 'Digit2', key: '2' }, null],
    [{ altKey: true, ctrlKey: true, code: 'Digit2', key: '2' }, null],
  ])('keys %j → %s', (e, filtro) => expect(filtroDaTecla({ ctrlKey: false, metaKey: false, ...e })).toBe(filtro));

  // Steps of 100 px, cards of 90 px, a margin of 2 cards.
  it.each([
    ['list top at the band top', 200, 0, 0, 450, { de: 0, ate: 7 }],
    ['scrolled 1,000 px into the list', 200, -1000, 0, 450, { de: 8, ate: 17 }],
    ['near the end', 200, -19_800, 0, 450, { de: 196, ate: 200 }],
    ['list far below the band: none', 200, 900, 0, 450, { de: 0, ate: 0 }],
    ['list just below the band: its first cards', 200, 300, 0, 450, { de: 0, ate: 4 }],
    ['band not measured yet', 200, 0, 0, 0, { de: 0, ate: 13 }],
    ['a short list', 3, 0, 0, 450, { de: 0, ate: 3 }],
    ['no cards', 0, 0, 0, 450, { de: 0, ate: 0 }],
  ])('window: %s', (_caso, total, topoLista, topoVisivel, altura, esperado) =>
    expect(janelaVisivel(total, topoLista, topoVisivel, altura, 100, 2)).toEqual(esperado),
  );

  it.each([
    ['already in view', 2, 0, 0, 450, 0],
    ['below: its bottom edge comes to the band bottom', 5, 0, 0, 450, 140],
    ['above: its top edge comes to the band top', 1, -300, 0, 450, -200],
    ['a band inside the page (focus mode)', 0, 40, 60, 450, -20],
  ])('scroll to card: %s', (_caso, i, topoLista, topoVisivel, altura, esperado) =>
    expect(rolagemAteCard(i, topoLista, topoVisivel, altura, 100, 90)).toBe(esperado),
  );
});

describe('conference', () => {
  const linhas: PedidoItem[] = [
    { item: 1, codProduto: 13, desProduto: 'Camisa', flgEtapa: 'S' }, // LS: S → P, eligible
    { item: 2, codProduto: 12, nome: 'Calça', cor: 'Azul', flgEtapa: 'P' }, // already checked
    { codProduto: 7, flgEtapa: 'S' }, // item 3 by position
    { item: 4, codProduto: 12345, flgEtapa: 'L', flgTipoServico: 'LP' }, // still in production
    { item: 5, codProduto: 13, flgTipoServico: 'SE', flgEtapa: 'L' }, // SE: L → P, eligible
  ];
  const itens = montarItensConferencia({ lstProdutos: linhas });

  it('builds each line with its fields', () => {
    expect(
      itens.map(({ item, nome, etapaAtual, isElegivel, escaneado, sku, id }) => ({
        item,
        nome,
        etapaAtual,
        isElegivel,
        escaneado,
        sku,
        id,
      })),
    ).toEqual([
      { item: 1, nome: 'Camisa', etapaAtual: 'S', isElegivel: true, escaneado: false, sku: 'SKU-0013', id: '13_1_sem' },
      {
        item: 2,
        nome: 'Calça',
        etapaAtual: 'P',
        isElegivel: true,
        escaneado: true,
        sku: 'SKU-0012-A',
        id: '12_2_Azul',
      },
      {
        item: 3,
        nome: 'Produto 7',
        etapaAtual: 'S',
        isElegivel: true,
        escaneado: false,
        sku: 'SKU-0007',
        id: '7_3_sem',
      },
      {
        item: 4,
        nome: 'Produto 12345',
        etapaAtual: 'L',
        isElegivel: false,
        escaneado: false,
        sku: 'SKU-12345',
        id: '12345_4_sem',
      },
      {
        item: 5,
        nome: 'Produto 13',
        etapaAtual: 'L',
        isElegivel: true,
        escaneado: false,
        sku: 'SKU-0013',
        id: '13_5_sem',
      },
    ]);
  });

  it.each([
    [[], { total: 0, percentual: 0, completo: false, pend: 0, conf: 0, prod: 0 }],
    [
      [{ flgEtapa: 'L', flgTipoServico: 'LP' }],
      { total: 0, percentual: 0, completo: false, pend: 0, conf: 0, prod: 1 },
    ],
    [[{ flgEtapa: 'P' }, { flgEtapa: 'P' }], { total: 2, percentual: 100, completo: true, pend: 0, conf: 2, prod: 0 }],
    [
      [{ flgEtapa: 'P' }, { flgEtapa: 'S' }, { flgEtapa: 'S' }, { flgEtapa: 'L' }],
      { total: 3, percentual: 33, completo: false, pend: 2, conf: 1, prod: 1 },
    ],
    [
      [{ flgEtapa: 'P' }, { flgEtapa: 'P' }, { flgEtapa: 'S' }],
      { total: 3, percentual: 67, completo: false, pend: 1, conf: 2, prod: 0 },
    ],
  ])('groups of %j', (lst, e) => {
    const p = progressoConferencia(montarItensConferencia({ lstProdutos: lst as PedidoItem[] }));
    expect({
      total: p.total,
      percentual: p.percentual,
      completo: p.completo,
      pend: p.pendentes.length,
      conf: p.conferidos.length,
      prod: p.naProducao.length,
    }).toEqual(e);
  });

  it.each([
    [12, 'Azul', 'SKU-0012-A'],
    [12345, undefined, 'SKU-12345'],
    [0, 'branco', 'SKU-0000-b'],
  ])('SKU of %i %s', (cod, cor, sku) => expect(formatSku(cod, cor)).toBe(sku));

  const r = (codigo: string, lista = itens, ocupados?: Set<string>) => {
    const res = interpretarLeitura(codigo, 1523, lista, ocupados);
    return 'item' in res ? `${res.tipo}:${res.item.item}` : 'rol' in res ? `${res.tipo}:${res.rol}` : res.tipo;
  };

  it.each([
    ['  ', 'vazio'],
    ['1523-03', 'conferir:3'], // label code: exactly that line
    ['1523-05', 'conferir:5'],
    ['1523-02', 'ja-conferido'],
    ['1523-04', 'em-producao:4'],
    ['1523-09', 'nao-encontrado'],
    ['1524-01', 'outro-pedido:1524'],
    ['13', 'conferir:1'], // product code, first pending in list order
    ['3', 'conferir:3'], // the exact item number wins over SKU-0013 containing 3
    ['7', 'conferir:3'], // product code after no item 7
    ['0', 'nao-encontrado'], // a stray reading checks nothing
    ['SKU', 'nao-encontrado'],
    ['sku-', 'nao-encontrado'],
    ['00', 'nao-encontrado'],
    ['03', 'conferir:3'], // by number (padded)
    ['0007', 'conferir:3'], // partial SKU
    ['sku-0013', 'conferir:1'],
    ['12', 'ja-conferido'], // product of a verified line
    ['02', 'ja-conferido'],
    ['12345', 'em-producao:4'],
    ['04', 'em-producao:4'],
    ['999', 'nao-encontrado'],
  ])('reads %s → %s', (codigo, esperado) => {
    expect(r(codigo)).toBe(esperado);
  });

  it('item numbers compare padded: 003 does not find item 3; a line in flight is not pending', () => {
    const dois = montarItensConferencia({
      lstProdutos: [
        { item: 1, codProduto: 13, flgEtapa: 'S' },
        { item: 3, codProduto: 7, flgEtapa: 'S' },
      ],
    });
    expect(r('003', dois)).toBe('nao-encontrado');
    expect(r('1523-01', dois, new Set(['13_1_sem']))).toBe('ja-conferido');
    expect(r('13', dois, new Set(['13_1_sem']))).toBe('ja-conferido');
  });

  it('two pending lines of one product: first, then second, then already checked', () => {
    let lista = montarItensConferencia({
      lstProdutos: [
        { item: 1, codProduto: 40, flgEtapa: 'S' },
        { item: 2, codProduto: 40, flgEtapa: 'S' },
      ],
    });
    const marcar = (item: number) => (lista = lista.map((i) => (i.item === item ? { ...i, escaneado: true } : i)));
    expect(r('40', lista)).toBe('conferir:1');
    marcar(1);
    expect(r('40', lista)).toBe('conferir:2');
    marcar(2);
    expect(r('40', lista)).toBe('ja-conferido');
  });
});

describe('labels', () => {
  it.each([
    [1523, 3, '1523-03'],
    [1523, 12, '1523-12'],
    [1523, 105, '1523-105'],
    [7, 1, '7-01'],
  ])('code of ROL %i item %i is %s and reads back', (rol, item, codigo) => {
    expect(codigoEtiqueta(rol, item)).toBe(codigo);
    expect(lerCodigoEtiqueta(codigo)).toEqual({ rol, item });
  });

  it.each([['1523-3'], ['SKU-0012-A'], ['1523'], ['0-01'], ['1523-00'], ['a1523-01']])('%s is no label code', (t) =>
    expect(lerCodigoEtiqueta(t)).toBeNull(),
  );

  it.each([
    ['LS', 'LAVAGEM'],
    ['SE', 'A SECO'],
    ['AP', 'PASSADORIA'],
    ['LP', 'LAV+PASS'],
    ['XY', 'XY'],
  ])('service %s prints %s', (c, t) => expect(abreviacaoServico(c)).toBe(t));

  it('page sizes; unknown key prints as medium', () => {
    expect(['small', 'medium', 'large', 'huge'].map(paginaEtiqueta)).toEqual([
      '50mm 25mm',
      '60mm 30mm',
      '80mm 40mm',
      '60mm 30mm',
    ]);
  });

  it('one label per line in list order, with the fallbacks', () => {
    const prazo = new Date(2026, 4, 10).toISOString();
    const e = montarEtiquetas({
      rol: 1523,
      codCliente: 1,
      dtaPrazo: prazo,
      lstProdutos: [
        { item: 2, codProduto: 5, desProduto: 'Camisa', quantidade: 5, cor: 'AZUL_CLARO', flgTipoServico: 'LP' },
        { codProduto: 6, nome: 'Calça', quantidade: 2 },
        { codProduto: 8, cor: '' },
      ],
    });
    expect(e.map((x) => [x.item, x.nomeProduto, x.cor, x.tipoServico, x.nomeCliente])).toEqual([
      [2, 'Camisa', 'AZUL_CLARO', 'LP', 'Cliente'],
      [2, 'Calça', undefined, undefined, 'Cliente'],
      [3, 'Produto 8', undefined, undefined, 'Cliente'],
    ]);
    expect(prazoCurto(prazo)).toBe('10/05');
    expect(montarEtiquetas({ rol: 1, codCliente: 1, lstProdutos: [] })).toEqual([]);
  });
});
