// Input masks of the customer dialog. Each keeps only digits, formats once enough are present
// and leaves any extra digits after the formatted part, so nothing typed is silently dropped.
import { digitosTelefone, somenteDigitos } from '../../../shared/documentos';

export const onlyDigits = somenteDigitos;

function mask(value: string | null | undefined, needed: number, format: (d: string) => string): string {
  const digits = onlyDigits(value);
  if (digits.length < needed) return digits;
  return format(digits.slice(0, needed)) + digits.slice(needed);
}

export const maskCPF = (v: string | null | undefined) =>
  mask(v, 11, (d) => `${d.slice(0, 3)}.${d.slice(3, 6)}.${d.slice(6, 9)}-${d.slice(9)}`);

export const maskCNPJ = (v: string | null | undefined) =>
  mask(v, 14, (d) => `${d.slice(0, 2)}.${d.slice(2, 5)}.${d.slice(5, 8)}/${d.slice(8, 12)}-${d.slice(12)}`);

export const maskPhone = (v: string | null | undefined) =>
  mask(digitosTelefone(v), 11, (d) => `(${d.slice(0, 2)}) ${d.slice(2, 7)}-${d.slice(7)}`);

export const maskCEP = (v: string | null | undefined) => mask(v, 8, (d) => `${d.slice(0, 5)}-${d.slice(5)}`);

export const MASK_LIMITS = { cpf: 14, cnpj: 18, phone: 15, cep: 9 } as const;

/**
 * What a masked field keeps of a typed or pasted text: its digits through the mask, then cut to
 * the field's length. The field itself has no maxLength: the browser would cut a pasted
 * "CPF: 123.456.789-09" to its first 14 characters before the digits were taken.
 */
export function campoMascarado(
  texto: string,
  mascara: (v: string) => string,
  limite: (typeof MASK_LIMITS)[keyof typeof MASK_LIMITS],
): string {
  return mascara(texto).slice(0, limite);
}
