import { describe, expect, it } from 'vitest';
import { formatarMoeda } from '../../../shared/money';
import {
  ajustarPrecos,
  filtrarPorNome,
  linhasDaTabela,
  linhasParaSalvar,
  marcar,
  previaAjuste,
  precoNaTabela,
  produtosDisponiveis,
  resumoPrecos,
  tabelaBody,
  validateTabela,
  type LinhaTabela,
} from './tabelaPreco';

describe('table price rule', () => {
  const linhas = [
    { codProduto: 1, precoTabelacao: 12.5 },
    { codProduto: 2, precoTabelacao: null },
    { codProduto: 3, precoTabelacao: 0 },
  ];
  it.each([
    ['row with a price', { codProduto: 1, precoPadrao: 9 }, 12.5],
    ['row with null falls back to the default', { codProduto: 2, precoPadrao: 9 }, 9],
    ['a row priced 0 is 0, not the default', { codProduto: 3, precoPadrao: 9 }, 0],
    ['no row: the default', { codProduto: 4, precoPadrao: 7 }, 7],
    ['neither: 0', { codProduto: 2, precoPadrao: null }, 0],
  ])('%s', (_n, produto, expected) => {
    expect(precoNaTabela(linhas, produto)).toBe(expected);
  });

  it('rows read from the service are priced the same way', () => {
    expect(
      linhasDaTabela([
        { codProduto: 1, desProduto: 'a', precoTabelacao: null, precoPadrao: 5 },
        { codProduto: 2, desProduto: 'b' },
      ]).map((l) => l.preco),
    ).toEqual([5, 0]);
  });
});

const row = (codProduto: number, preco: number, desProduto = `P${codProduto}`): LinhaTabela => ({
  codProduto,
  desProduto,
  preco,
});

describe('figures of the products dialog', () => {
  it.each([
    ['10, 20, 0, 0', [10, 20, 0, 0], { total: 4, comPreco: 2, precoMedio: 15 }],
    ['none priced', [0, 0], { total: 2, comPreco: 0, precoMedio: 0 }],
    ['empty', [], { total: 0, comPreco: 0, precoMedio: 0 }],
  ])('%s', (_n, precos, expected) => {
    expect(resumoPrecos(precos.map((p, i) => row(i + 1, p)))).toEqual(expected);
  });
  it('Preço Médio is shown with two decimals', () => {
    expect(formatarMoeda(resumoPrecos([row(1, 10), row(2, 20), row(3, 0)]).precoMedio)).toBe('R$\u00a015,00');
  });
});

describe('bulk adjustment', () => {
  it.each([
    ['10.50 raised 10 %', 10.5, 10, 11.55, 'R$\u00a011,55'],
    ['20 lowered 15 %', 20, -15, 17, 'R$\u00a017,00'],
    ['10.05 raised 10 % (11.055 half up)', 10.05, 10, 11.06, 'R$\u00a011,06'],
  ])('%s', (_n, preco, p, expected, shown) => {
    const [out] = ajustarPrecos([row(1, preco)], p);
    expect(out.preco).toBe(expected); // the cents shown are the cents sent
    expect(formatarMoeda(out.preco)).toBe(shown);
    expect(linhasParaSalvar(7, [out])).toEqual([{ codProduto: 1, codTabelacao: 7, precoTabelacao: expected }]);
  });
  it('preview: current total, difference and new total', () => {
    expect(previaAjuste([row(1, 10), row(2, 30)], -10)).toEqual({ atual: 40, diferenca: -4, novo: 36 });
  });
});

describe('pending changes and the list sent', () => {
  it('a later mark replaces the earlier; removing one sends every other row', () => {
    let p = marcar(new Map(), 1, { tipo: 'adicionado' });
    p = marcar(p, 1, { tipo: 'removido' });
    p = marcar(p, 2, { tipo: 'preco', preco: 3 });
    expect(p.size).toBe(2);
    expect(p.get(1)).toEqual({ tipo: 'removido' });
    const restantes = [row(1, 1), row(2, 2), row(3, 3)].filter((l) => l.codProduto !== 2);
    expect(linhasParaSalvar(5, restantes).map((r) => r.codProduto)).toEqual([1, 3]);
  });

  it('the add panel offers active products not in the table; a blank search lists all', () => {
    const produtos = [
      { codProduto: 1, desProduto: 'Camisa', precoPadrao: 5, isActive: 'Y' },
      { codProduto: 2, desProduto: 'Calça', precoPadrao: null, isActive: 'Y' },
      { codProduto: 3, desProduto: 'Colcha', precoPadrao: 9, isActive: 'N' },
    ];
    const disp = produtosDisponiveis(produtos, [row(1, 5)]);
    expect(disp).toEqual([{ codProduto: 2, desProduto: 'Calça', preco: 0 }]);
    expect(filtrarPorNome(disp, '   ')).toHaveLength(1);
    expect(filtrarPorNome(disp, 'CAL')).toHaveLength(1);
    expect(filtrarPorNome(disp, 'x')).toHaveLength(0);
  });
});

describe('price-table form', () => {
  it('an empty description and no type show both messages', () => {
    expect(validateTabela({ desTabelacao: ' ', flgTipo: '', observacao: '', isActive: 'Y' })).toEqual({
      desTabelacao: 'Descrição é obrigatória',
      flgTipo: 'Tipo é obrigatório',
    });
  });
  it('create leaves out an absent price per kg and is active', () => {
    expect(tabelaBody({ desTabelacao: 'T', flgTipo: 'A', observacao: '', isActive: 'N' }, true)).toEqual({
      desTabelacao: 'T',
      flgTipo: 'A',
      observacao: '',
      isActive: 'Y',
    });
  });
});
