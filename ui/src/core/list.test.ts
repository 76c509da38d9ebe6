import { describe, expect, it } from 'vitest';
import { buildQueryString } from './api';
import { buildListQuery, toPagedResult, unwrapSingle } from './list';

describe('list query', () => {
  it('skips empty search, empty order and null filters; keeps 0 and false; never replaces a key', () => {
    const params = buildListQuery({
      pageNum: 2,
      itemsPerPage: 10,
      defFilter: '',
      newOrderBy: '',
      codCliente: null,
      flgAtivo: 0,
      pago: false,
      nome: 'Ana',
    });
    const url = new URL(buildQueryString('http://h.test/api/Clientes/v1?nome=x', params));
    expect([...url.searchParams]).toEqual([
      ['nome', 'x'],
      ['pageNum', '2'],
      ['itemsPerPage', '10'],
      ['flgAtivo', '0'],
      ['pago', 'false'],
      ['nome', 'Ana'],
    ]);
  });

  it('without params returns the URL unchanged, with params resolves a relative one', () => {
    expect(buildQueryString('/api/x')).toBe('/api/x');
    expect(buildQueryString('/api/x', { a: 'b c' })).toMatch(/^https?:\/\/[^/]+\/api\/x\?a=b\+c$/);
  });
});

describe('paged result', () => {
  const items = (n: number) => Array.from({ length: n }, (_, i) => ({ i }));
  it.each([
    [
      'totalPages 0 falls back to items / itemsPerPage, rounded up',
      { data: items(25), pagination: { totalRecords: 25, pageNum: 1, itemsPerPage: 10, totalPages: 0 } },
      { totalRecords: 25, totalPages: 3 },
    ],
    [
      'totalRecords 0 falls back to the item count',
      { data: items(4), pagination: { totalRecords: 0, pageNum: 1, itemsPerPage: 10, totalPages: 1 } },
      { totalRecords: 4, totalPages: 1 },
    ],
    [
      'server figures are kept',
      { data: items(10), pagination: { totalRecords: 95, pageNum: 3, itemsPerPage: 10, totalPages: 10 } },
      { totalRecords: 95, totalPages: 10, pageNum: 3 },
    ],
  ])('%s', (_n, response, expected) => {
    expect(toPagedResult(response)).toMatchObject(expected);
  });
});

describe('single-record unwrap', () => {
  it.each([
    [{ data: [{ a: 1 }, { a: 2 }] }, { a: 1 }],
    [[{ b: 1 }], { b: 1 }],
    [
      { success: true, data: { c: 1 } },
      { success: true, data: { c: 1 } },
    ],
  ])('%j', (input, out) => expect(unwrapSingle(input)).toEqual(out));

  it.each([
    [{ data: [] }, 'Resposta da API não contém registros.'],
    [[], 'Resposta da API não contém registros.'],
    [null, 'Resposta da API inválida.'],
    [undefined, 'Resposta da API inválida.'],
  ])('%j fails', (input, message) => expect(() => unwrapSingle(input)).toThrow(message));
});
