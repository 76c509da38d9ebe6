import { describe, expect, it } from 'vitest';
import { formatBRL, formatPrecoBR, roundCents } from './money';

describe('money', () => {
  it.each([
    [12.346, 12.35],
    [12.345, 12.35],
    [1.005, 1.01],
    [0, 0],
  ])('roundCents(%s) = %s', (v, expected) => expect(roundCents(v)).toBe(expected));

  it('formats', () => {
    expect(formatBRL(50)).toBe('R$ 50,00');
    expect(formatPrecoBR(1234.5)).toBe('R$ 1.234,50');
    expect(formatPrecoBR(null)).toBe('R$ 0,00');
  });
});
