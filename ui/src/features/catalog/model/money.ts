// Amounts in reais as the screens show them.

const BRL = new Intl.NumberFormat('pt-BR', { style: 'currency', currency: 'BRL' });
const BR_NUMBER = new Intl.NumberFormat('pt-BR', { minimumFractionDigits: 2, maximumFractionDigits: 20 });

/** "R$ 1.234,50" (the currency format of the shop's locale). */
export function formatBRL(value: number): string {
  return BRL.format(Number.isFinite(value) ? value : 0).replace(/\u00a0/g, ' ');
}

/** "R$ 1.234,50": Brazilian number format with at least two decimals. */
export function formatPrecoBR(value: number | null | undefined): string {
  return `R$ ${BR_NUMBER.format(typeof value === 'number' && Number.isFinite(value) ? value : 0)}`;
}

/** "R$ 11.55": two decimals with a decimal point (price-table screens). */
export function formatPrecoPonto(value: number | null | undefined): string {
  return `R$ ${(typeof value === 'number' && Number.isFinite(value) ? value : 0).toFixed(2)}`;
}

/** Rounds to cents, halves up (12.345 -> 12.35), without binary-fraction surprises. */
export function roundCents(value: number): number {
  if (!Number.isFinite(value)) return 0;
  const sign = value < 0 ? -1 : 1;
  return (sign * Math.round(Number((Math.abs(value) * 100).toPrecision(15)))) / 100;
}
