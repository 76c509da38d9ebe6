import { describe, expect, it } from 'vitest';
import {
  diaMes,
  mesPorExtenso,
  saudacao,
  serieParaGrafico,
  situacaoPagamento,
  situacaoPedido,
  tempoDesde,
} from './dashboard';

describe('greeting', () => {
  it.each([
    [0, 'Ana Maria Souza', 'Bom dia, Ana! 👋'],
    [11, 'Ana', 'Bom dia, Ana! 👋'],
    [12, 'Ana', 'Boa tarde, Ana! 👋'],
    [17, 'Ana', 'Boa tarde, Ana! 👋'],
    [18, 'Ana', 'Boa noite, Ana! 👋'],
    [23, '  Bia  ', 'Boa noite, Bia! 👋'],
    [9, '', 'Bom dia, Usuário! 👋'],
    [9, null, 'Bom dia, Usuário! 👋'],
  ])('at %i:00 for %j', (hora, nome, texto) => expect(saudacao(hora, nome)).toBe(texto));
});

describe('time since the last update', () => {
  it.each([
    [0, 'agora'],
    [59.9, 'agora'],
    [60, '1 min atrás'],
    [3599, '59 min atrás'],
    [3600, '1h atrás'],
    [86399, '23h atrás'],
    [86400, 'mais de 1 dia'],
  ])('%d s', (s, texto) => expect(tempoDesde(s)).toBe(texto));
});

describe('dates and amounts', () => {
  it('names the month in Portuguese, upper-cased', () => {
    expect(mesPorExtenso(new Date(2025, 0, 15))).toBe('JANEIRO DE 2025');
    expect(mesPorExtenso(new Date(2025, 2, 1))).toBe('MARÇO DE 2025');
  });

  it.each([
    [undefined, '—'],
    [null, '—'],
    ['', '—'],
    ['0001-01-01T00:00:00', '—'],
    ['não é data', '—'],
    ['2025-03-12T12:00:00', '12/03'],
  ])('day/month of %j', (texto, shown) => expect(diaMes(texto)).toBe(shown));

  it.each([
    [{ flgSituacaoPagamento: 'P' }, 'Pendente', 'amber'],
    [{ flgSituacaoPagamento: 'C' }, 'Concluído', 'green'],
    [{ flgSituacaoPagamento: 'I' }, 'Incompleto', 'orange'],
    [{ flgSituacaoPagamento: 'X', desFlgSituacaoPagamento: 'Outro' }, 'Outro', 'grey'],
    [{ flgSituacaoPagamento: 'X' }, 'X', 'grey'],
  ])('payment situation %j', (p, label, tom) => expect(situacaoPagamento({ rol: 1, ...p })).toEqual({ label, tom }));

  it.each([
    [{ flgSituacaoPedido: 'E' }, 'Estoque', 'amber'],
    [{ flgSituacaoPedido: 'S' }, 'Saída', 'green'],
    [{ flgSituacaoPedido: 'C' }, 'Cancelado', 'red'],
    [{ flgSituacaoPedido: 'Z', desFlgSituacaoPedido: 'Zeta' }, 'Zeta', 'grey'],
  ])('order status %j', (p, label, tom) => expect(situacaoPedido({ rol: 1, ...p })).toEqual({ label, tom }));
});

describe('daily series', () => {
  it('is absent when the service sends none', () => {
    expect(serieParaGrafico({ refMes: '2025-03' })).toBeNull();
    expect(serieParaGrafico({ refMes: '2025-03', serieDiaria: [] })).toBeNull();
  });
  it('labels days and flags a month without movement', () => {
    const s = serieParaGrafico({
      refMes: '2025-03',
      serieDiaria: [
        { dia: '2025-03-01', faturamento: 0, pedidos: 0 },
        { dia: '2025-03-02', faturamento: 12.5, pedidos: 2 },
      ],
    });
    expect(s).toEqual({ rotulos: ['01', '02'], faturamento: [0, 12.5], pedidos: [0, 2], vazio: false });
    expect(
      serieParaGrafico({ refMes: '2025-03', serieDiaria: [{ dia: '2025-03-01', faturamento: 0, pedidos: 0 }] })?.vazio,
    ).toBe(true);
  });
});
