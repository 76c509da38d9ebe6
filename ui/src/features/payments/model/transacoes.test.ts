import { describe, expect, it } from 'vitest';
import type { TransacaoPagamento } from './pagamento';
import {
  COLUNAS_EXPORTACAO,
  corStatus,
  linhasExportacao,
  nomeArquivoExportacao,
  observacaoTransacao,
  queryTransacoes,
  textoParcelas,
} from './transacoes';

const pagamento: TransacaoPagamento = {
  id: '8f1c2a7e-0000-4000-8000-000000000001',
  rol: 15,
  valorPago: 45.9,
  formaPagamento: 'CREDITO',
  desFormaPagamento: 'Cartão de Crédito',
  bandeira: 'VISA',
  parcelas: 3,
  status: 'APROVADO',
  desStatus: 'Aprovado',
  dtaTransacao: '2025-03-07T13:05:09Z',
  dtaConfirmacao: null,
  nsuTransacao: '000123',
  codigoAutorizacao: null,
  idTransacaoExterna: undefined,
  updatedBy: 'admin',
  metadados: '{"observacao":"  cliente pediu nota  "}',
};
const recarga: TransacaoPagamento = {
  id: 'r',
  rol: null,
  valorPago: 25.5,
  formaPagamento: 'PIX',
  status: 'APROVADO',
  parcelas: 1,
  dtaTransacao: '2025-03-07T13:05:09Z',
};

describe('transaction cells', () => {
  it.each([
    [0, '—'],
    [null, '—'],
    [undefined, '—'],
    [3, '3x'],
  ])('parcelas %s shows %s', (n, texto) => {
    expect(textoParcelas(n)).toBe(texto);
  });

  it('colours four statuses and gives the rest light slate', () => {
    expect(corStatus('APROVADO')).toBe('bg-emerald-500');
    expect(corStatus('TIMEOUT')).toBe('bg-slate-300');
  });

  it.each<[string, Partial<TransacaoPagamento>, string]>([
    ['a trimmed note', {}, 'cliente pediu nota'],
    ['a top-up', { rol: null }, 'Recarga de saldo'],
    ['no metadata', { metadados: null }, '—'],
    ['invalid JSON', { metadados: '{observacao' }, '—'],
    ['a blank note', { metadados: '{"observacao":"   "}' }, '—'],
    ['a JSON array', { metadados: '["x"]' }, '—'],
  ])('note of %s', (_, mudanca, esperado) => {
    expect(observacaoTransacao({ ...pagamento, ...mudanca })).toBe(esperado);
  });
});

describe('list query', () => {
  it('sends the search as defFilter and only the two known filters when set', () => {
    expect(
      queryTransacoes({
        filters: { search: '45,90', status: 'APROVADO', formaPagamento: '', outro: 'x' },
        pageNum: 2,
        itemsPerPage: 20,
        orderBy: 'valorPago desc',
      }),
    ).toEqual({ pageNum: 2, itemsPerPage: 20, defFilter: '45,90', newOrderBy: 'valorPago desc', status: 'APROVADO' });
  });
});

describe('spreadsheet export', () => {
  it('has the 12 headers in order with their widths', () => {
    expect(COLUNAS_EXPORTACAO.map((c) => [c.header, c.width])).toEqual([
      ['Pedido (ROL)', 12],
      ['Valor (R$)', 14],
      ['Forma', 14],
      ['Bandeira', 14],
      ['Parcelas', 10],
      ['Status', 14],
      ['Data Transação', 20],
      ['Confirmação', 20],
      ['NSU', 16],
      ['Cód. Autorização', 18],
      ['ID Externo', 20],
      ['Operador', 14],
    ]);
  });

  it('writes one row per transaction in order, missing values as empty cells and no ROL for a top-up', () => {
    const [cabecalho, linha, linhaRecarga] = linhasExportacao([pagamento, recarga]);
    expect(cabecalho).toHaveLength(12);
    const d = new Date('2025-03-07T13:05:09Z');
    const p = (n: number) => String(n).padStart(2, '0');
    const local = `${p(d.getDate())}/${p(d.getMonth() + 1)}/${d.getFullYear()}, ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
    expect(linha).toEqual([
      15,
      45.9,
      'Cartão de Crédito',
      'VISA',
      3,
      'Aprovado',
      local,
      null,
      '000123',
      null,
      null,
      'admin',
    ]);
    expect(linhaRecarga[0]).toBeNull();
    expect(linhaRecarga[2]).toBe('PIX');
    expect(linhaRecarga[5]).toBe('APROVADO');
  });

  it('names the file with the UTC date', () => {
    expect(nomeArquivoExportacao(new Date('2025-03-08T01:30:00Z'))).toBe('transacoes_pagamento_2025-03-08.xlsx');
  });
});
