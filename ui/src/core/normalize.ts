/** Module, page and resource names compare without accents, whitespace or case. */
export function normalizeName(value: string | null | undefined): string {
  return (value ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/\s/g, '')
    .toLowerCase();
}

export function pageKey(modulo: string | null | undefined, pagina: string | null | undefined): string {
  return `${normalizeName(modulo)}::${normalizeName(pagina)}`;
}

export const GRANT_FLAGS = new Set(['Y', 'E', 'Q']);
