import { describe, expect, it } from 'vitest';
import {
  calcularTroco,
  isAprovado,
  isStatusFinal,
  labelFormaPagamento,
  labelParcela,
  labelStatusTransacao,
  mensagemPagamentoAprovado,
  montarRegistroManual,
  unwrapResposta,
  valorRegistrado,
  valorSaldo,
  type DadosRegistro,
} from './pagamento';

describe('code tables', () => {
  it('labels methods and statuses; codes outside the tables have none', () => {
    expect(labelFormaPagamento('SALDO')).toBe('Saldo/Crédito');
    expect(labelFormaPagamento('CREDITO')).toBe('Cartão de Crédito');
    expect(labelFormaPagamento('MANUAL')).toBeUndefined();
    expect(labelFormaPagamento('toString')).toBeUndefined();
    expect(labelStatusTransacao('TIMEOUT')).toBe('Tempo Esgotado');
    expect(labelStatusTransacao('PENDENTE')).toBe('Aguardando');
  });

  it.each([
    ['PENDENTE', false, false],
    ['PROCESSANDO', false, false],
    ['APROVADO', true, true],
    ['CANCELADO', true, false],
    ['ESTORNADO', true, false],
    ['ESTORNO_PENDENTE', true, false],
    ['TIMEOUT', true, false],
    ['ERRO', true, false],
    ['aprovado', false, false],
    ['constructor', false, false],
  ])('%s: final %s, approved %s', (codigo, final, aprovado) => {
    expect(isStatusFinal(codigo)).toBe(final);
    expect(isAprovado(codigo)).toBe(aprovado);
  });
});

describe('unwrap rule', () => {
  it('takes data from an envelope whatever success says, and a bare record as it is', () => {
    expect(unwrapResposta({ success: true, data: { a: 1 } })).toEqual({ a: 1 });
    expect(unwrapResposta({ success: false, data: { a: 2 }, processMessage: 'x' })).toEqual({ a: 2 });
    expect(unwrapResposta({ transacaoId: 't', status: 'APROVADO' })).toEqual({ transacaoId: 't', status: 'APROVADO' });
    expect(unwrapResposta({ data: { a: 3 } })).toEqual({ data: { a: 3 } });
  });
});

describe('charge rules', () => {
  it.each([
    [1, 100, '1x de R$\u00a0100,00 (à vista)'],
    [3, 100, '3x de R$\u00a033,33'],
    [6, 100, '6x de R$\u00a016,67'],
    [12, 1000, '12x de R$\u00a083,33'],
    [2, 0.05, '2x de R$\u00a00,03'],
  ])('instalment %s of %s reads "%s"', (n, valor, esperado) => {
    expect(labelParcela(n, valor)).toBe(esperado);
  });

  it.each([
    [50, 30, 30],
    [20, 30, 20],
    [30, 30, 30],
    [10.005, 100, 10.01],
    [10, 0, 0],
  ])('SALDO of %s with balance %s registers %s', (valor, saldo, esperado) => {
    expect(valorSaldo(valor, saldo)).toBe(esperado);
  });

  it.each([
    [95, 80, 15],
    [80, 80, 0],
    [50, 80, 0],
    [100.1, 99.99, 0.11],
    [95, null, 0],
  ])('cash %s against pending %s gives change %s', (entregue, pendente, troco) => {
    expect(calcularTroco(entregue, pendente)).toBe(troco);
  });

  it('records the pending amount for cash above it, the balance at most for SALDO', () => {
    expect(valorRegistrado('DINHEIRO', 95, 80, 0)).toBe(80);
    expect(valorRegistrado('SALDO', 50, 80, 30)).toBe(30);
    expect(valorRegistrado('PIX', 40, 80, 0)).toBe(40);
  });

  const base: DadosRegistro = {
    rol: 7,
    forma: 'DEBITO',
    valor: 100,
    saldo: 0,
    parcelas: 3,
    bandeira: 'VISA',
    observacao: '  ',
  };
  it.each<[string, Partial<DadosRegistro>, object]>([
    [
      'debit keeps one instalment and its brand',
      {},
      { pedidoRol: 7, valor: 100, formaPagamento: 'DEBITO', parcelas: 1, bandeira: 'VISA' },
    ],
    [
      'credit sends its instalments',
      { forma: 'CREDITO' },
      { pedidoRol: 7, valor: 100, formaPagamento: 'CREDITO', parcelas: 3, bandeira: 'VISA' },
    ],
    [
      'cash drops a brand chosen for a card',
      { forma: 'DINHEIRO', observacao: ' troco ' },
      { pedidoRol: 7, valor: 100, formaPagamento: 'DINHEIRO', parcelas: 1, observacao: 'troco' },
    ],
    [
      'SALDO sends the balance when it is short',
      { forma: 'SALDO', valor: 50, saldo: 30, bandeira: '' },
      { pedidoRol: 7, valor: 30, formaPagamento: 'SALDO', parcelas: 1 },
    ],
    [
      'credit without a brand omits it',
      { forma: 'CREDITO', bandeira: '', parcelas: 0 },
      { pedidoRol: 7, valor: 100, formaPagamento: 'CREDITO', parcelas: 1 },
    ],
  ])('registration body: %s', (_, mudanca, esperado) => {
    expect(montarRegistroManual({ ...base, ...mudanca })).toEqual(esperado);
  });

  it('tells the caller the amount recorded and the change beside it', () => {
    expect(mensagemPagamentoAprovado({ valorPago: 80, troco: 15 })).toBe(
      'Pagamento de R$\u00a080,00 aprovado! Troco: R$\u00a015,00',
    );
    expect(mensagemPagamentoAprovado({ valorPago: 40 })).toBe('Pagamento de R$\u00a040,00 aprovado!');
  });
});
