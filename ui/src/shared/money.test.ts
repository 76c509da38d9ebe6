import { describe, expect, it } from 'vitest';
import { arredondar, arredondarMoeda, formatarMoeda, formatarNumero, lerValor, valorParaCampo } from './money';

const NB = '\u00a0';

describe('money rounding on the decimal value, half up', () => {
  it.each([
    [1.005, 1.01],
    [12.345, 12.35],
    [12.349, 12.35],
    [2.675, 2.68],
    [1.0049, 1],
    [0.1 + 0.2, 0.3],
    [10.5 * 1.1, 11.55],
    [12.3, 12.3],
    [-1.005, -1.01],
    [1e-7, 0],
    [Number.NaN, 0],
  ])('%s → %s', (valor, esperado) => expect(arredondarMoeda(valor)).toBe(esperado));

  it('keeps its own precision for weights', () => {
    expect(arredondar(2.0005, 3)).toBe(2.001);
    expect(arredondar(2.5 * 8.9, 2)).toBe(22.25);
  });
});

describe('currency and number format', () => {
  it.each([
    [1234.56, `R$${NB}1.234,56`],
    [1134.56, `R$${NB}1.134,56`],
    [122.25, `R$${NB}122,25`],
    [0, `R$${NB}0,00`],
    [0.5, `R$${NB}0,50`],
    [1.005, `R$${NB}1,01`],
    [999.999, `R$${NB}1.000,00`],
    [1234567.89, `R$${NB}1.234.567,89`],
    [-15, `-R$${NB}15,00`],
    [undefined, `R$${NB}0,00`],
    [null, `R$${NB}0,00`],
  ])('%s → %s', (valor, esperado) => expect(formatarMoeda(valor)).toBe(esperado));

  it('writes bare numbers and field texts with a comma', () => {
    expect(formatarNumero(2.5, 3)).toBe('2,500');
    expect(formatarNumero(1234.5)).toBe('1.234,50');
    expect(valorParaCampo(18.9)).toBe('18,90');
    expect(valorParaCampo(undefined)).toBe('');
  });
});

describe('typed amounts', () => {
  it.each([
    ['18,90', 18.9],
    ['18,9', 18.9],
    ['18', 18],
    ['1.234,56', 1234.56],
    ['1234,56', 1234.56],
    ['18.90', 18.9],
    ['18.9', 18.9],
    ['1.234', 1234],
    ['1.234.567,8', 1234567.8],
    [',5', 0.5],
    ['18,', 18],
    ['R$ 50,00', 50],
    [' 12,50 ', 12.5],
    ['0', 0],
    ['', undefined],
  ])('"%s" reads %s', (texto, valor) => expect(lerValor(texto)).toEqual({ ok: true, valor }));

  it.each([
    ['abc', 'Valor inválido. Exemplo: 18,90'],
    ['1,2,3', 'Valor inválido. Exemplo: 18,90'],
    ['12a', 'Valor inválido. Exemplo: 18,90'],
    ['1.23,45', 'Valor inválido. Exemplo: 18,90'],
    ['1234.567', 'Valor inválido. Exemplo: 18,90'],
    [',', 'Valor inválido. Exemplo: 18,90'],
    ['-5', 'O valor não pode ser negativo'],
    ['18,905', 'Use no máximo 2 casas decimais'],
    ['9999999999999', 'Valor muito alto'],
  ])('"%s" is refused: %s', (texto, erro) => expect(lerValor(texto)).toEqual({ ok: false, erro }));

  it('weights keep three decimals; negatives only where allowed', () => {
    expect(lerValor('2,5', { casas: 3 })).toEqual({ ok: true, valor: 2.5 });
    expect(lerValor('2,125', { casas: 3 })).toEqual({ ok: true, valor: 2.125 });
    expect(lerValor('2,1255', { casas: 3 })).toEqual({ ok: false, erro: 'Use no máximo 3 casas decimais' });
    expect(lerValor('abc', { casas: 3 })).toEqual({ ok: false, erro: 'Valor inválido. Exemplo: 2,5' });
    expect(lerValor('-2,5', { negativo: true })).toEqual({ ok: true, valor: -2.5 });
  });

  it('what the field shows reads back as the same value', () => {
    for (const v of [0.01, 18.9, 1234.56, 1234567.89])
      expect(lerValor(valorParaCampo(v))).toEqual({ ok: true, valor: v });
  });
});
