// Money and typed numbers, the Brazilian way, for every screen: one rounding, one reader of what
// the clerk types, one formatter. Amounts are decimal reais; the server keeps whole cents.

/**
 * Rounds to `casas` decimals, halves away from zero, on the decimal value as written rather than
 * on its binary approximation: 1.005 is stored as 1.00499999…, which "× 100, round, ÷ 100" turns
 * into 1.00. Shifting the decimal point in the number's shortest text form keeps 1.005 → 1.01.
 */
export function arredondar(valor: number, casas: number): number {
  if (!Number.isFinite(valor)) return 0;
  const abs = Math.abs(valor);
  // Beyond 2^53 there is nothing left to round.
  if (abs >= 2 ** 53 / 10 ** casas) return valor;
  const [mantissa, expoente = '0'] = String(abs).split('e');
  const inteiro = Math.round(Number(`${mantissa}e${Number(expoente) + casas}`));
  const resultado = Number(`${inteiro}e-${casas}`);
  if (resultado === 0) return 0;
  return valor < 0 ? -resultado : resultado;
}

/** The money rounding: whole cents, half up on the decimal value (1.005 → 1.01). */
export const arredondarMoeda = (valor: number): number => arredondar(valor, 2);

/** Whole cents of an amount, for exact comparisons and sums. */
export function emCentavos(valor: number): number {
  return Math.round(arredondarMoeda(valor) * 100);
}

const NBSP = '\u00a0';

/** "1.234,56": dots between thousands, a comma and exactly `casas` decimals (rounded half up). */
export function formatarNumero(valor: number | null | undefined, casas = 2): string {
  const v = arredondar(Number(valor ?? 0), casas);
  const [inteiro, fracao = ''] = Math.abs(v).toFixed(casas).split('.');
  const agrupado = inteiro.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const texto = casas > 0 ? `${agrupado},${fracao}` : agrupado;
  return v < 0 ? `-${texto}` : texto;
}

/** R$ 1.234,50: "R$", a no-break space, dots between thousands, a comma and two decimals. */
export function formatarMoeda(valor: number | null | undefined): string {
  // Numbers that arrive as text from an older server still show as money, never as "NaN".
  const v = arredondarMoeda(Number(valor ?? 0));
  const texto = `R$${NBSP}${formatarNumero(Math.abs(v), 2)}`;
  return v < 0 ? `-${texto}` : texto;
}

export interface OpcoesLeitura {
  /** Decimals the field keeps: 2 for money, 3 for kilograms. More are refused, never rounded away. */
  casas?: number;
  /** Whether "-5" is a value; by default it is refused. */
  negativo?: boolean;
}

/** The reading of a typed text: a value (none for an empty field) or the message shown on the field. */
export type LeituraValor = { ok: true; valor: number | undefined } | { ok: false; erro: string };

const MAX_DIGITOS_INTEIROS = 12;

/**
 * Reads an amount typed the Brazilian way: "18,90", "18,9", "18", "1.234,56", "1234,56". A single
 * dot followed by one or two digits is a decimal point ("18.90"); dots followed by three digits
 * group thousands ("1.234"). "R$" and blanks are ignored. Anything else is refused with the
 * message the field shows, so nothing unreadable ever becomes "no value" or another number.
 */
export function lerValor(texto: string | null | undefined, opcoes: OpcoesLeitura = {}): LeituraValor {
  const casas = opcoes.casas ?? 2;
  let t = (texto ?? '').replace(/R\$/gi, '').replace(/[\s\u00a0]/g, '');
  if (t === '') return { ok: true, valor: undefined };
  let sinal = 1;
  if (/^[-−]/.test(t)) {
    if (!opcoes.negativo) return { ok: false, erro: 'O valor não pode ser negativo' };
    sinal = -1;
    t = t.slice(1);
  }
  let inteiro: string;
  let fracao: string;
  let m: RegExpExecArray | null;
  if ((m = /^(\d*|\d{1,3}(?:\.\d{3})+),(\d*)$/.exec(t))) {
    // Comma as the decimal mark; dots, if any, group thousands.
    [inteiro, fracao] = [m[1], m[2]];
  } else if ((m = /^(\d*)\.(\d{1,2})$/.exec(t))) {
    // One dot and one or two digits: a decimal point.
    [inteiro, fracao] = [m[1], m[2]];
  } else if (/^\d+$/.test(t) || /^\d{1,3}(?:\.\d{3})+$/.test(t)) {
    [inteiro, fracao] = [t, ''];
  } else {
    return { ok: false, erro: `Valor inválido. Exemplo: ${casas === 3 ? '2,5' : '18,90'}` };
  }
  inteiro = inteiro.replace(/\./g, '');
  if (inteiro === '' && fracao === '')
    return { ok: false, erro: `Valor inválido. Exemplo: ${casas === 3 ? '2,5' : '18,90'}` };
  if (fracao.length > casas) {
    return { ok: false, erro: casas === 0 ? 'Use um número inteiro' : `Use no máximo ${casas} casas decimais` };
  }
  if (inteiro.replace(/^0+/, '').length > MAX_DIGITOS_INTEIROS) return { ok: false, erro: 'Valor muito alto' };
  const valor = sinal * Number(`${inteiro || '0'}.${fracao || '0'}`);
  return { ok: true, valor: valor === 0 ? 0 : valor };
}

/** The value as an amount field shows it: "1.234,50" (or 3 decimals for weights); nothing when absent. */
export function valorParaCampo(valor: number | null | undefined, casas = 2): string {
  return typeof valor === 'number' && Number.isFinite(valor) ? formatarNumero(valor, casas) : '';
}
