// Digits of documents and phone numbers as typed or pasted ("CPF: 123.456.789-09",
// "+55 (11) 98765-4321"): taken before any length limit, so a label or a country code in front
// never pushes the real digits out of a field.

export const somenteDigitos = (texto: string | null | undefined): string => (texto ?? '').replace(/\D/g, '');

/** A Brazilian phone's digits: a leading +55 (or 55 on a number too long to be one without it) goes. */
export function digitosTelefone(texto: string | null | undefined): string {
  const d = somenteDigitos(texto);
  const comDdi = /^\s*\+\s*55/.test(texto ?? '') || d.length === 13;
  return comDdi && d.startsWith('55') && d.length >= 12 ? d.slice(2) : d;
}
