export interface Produto {
  codProduto: number;
  desProduto: string;
  precoPadrao?: number | null;
  urlImagem?: string;
  isActive: string;
  marca?: string;
  createdAt?: string;
  updatedAt?: string;
  updatedBy?: string;
}

export interface ProdutoBody {
  desProduto: string;
  precoPadrao?: number | null;
  urlImagem: string;
  isActive: string;
}

export const IMAGE_MAX_BYTES = 5 * 1024 * 1024;
export const IMAGE_TYPE_ERROR = 'Por favor selecione apenas arquivos de imagem.';
export const IMAGE_SIZE_ERROR = 'A imagem deve ter no máximo 5MB.';

/** The picker's checks before anything is sent: null when the file may go. */
export function checkImageFile(file: { type: string; size: number }): string | null {
  if (!file.type || !file.type.startsWith('image/')) return IMAGE_TYPE_ERROR;
  if (file.size > IMAGE_MAX_BYTES) return IMAGE_SIZE_ERROR;
  return null;
}

export interface ProdutoForm {
  desProduto: string;
  /** null: what was typed cannot be read; the form is not sent. */
  precoPadrao?: number | null;
  urlImagem: string;
  isActive: string;
}

export type ProdutoErrors = Partial<Record<'desProduto' | 'precoPadrao', string>>;

export function produtoFormOf(p?: Produto | null): ProdutoForm {
  if (!p) return { desProduto: '', precoPadrao: undefined, urlImagem: '', isActive: 'Y' };
  return {
    desProduto: p.desProduto ?? '',
    precoPadrao: typeof p.precoPadrao === 'number' ? p.precoPadrao : undefined,
    urlImagem: p.urlImagem ?? '',
    isActive: p.isActive ?? 'Y',
  };
}

export function validateProduto(f: ProdutoForm): ProdutoErrors {
  const e: ProdutoErrors = {};
  if (!f.desProduto.trim()) e.desProduto = 'Descrição é obrigatória';
  if (f.precoPadrao === null) e.precoPadrao = 'Preço inválido';
  else if (f.precoPadrao !== undefined && f.precoPadrao < 0) e.precoPadrao = 'Preço deve ser maior ou igual a zero';
  return e;
}

export function produtoCreateBody(f: ProdutoForm): ProdutoBody {
  const body: ProdutoBody = { desProduto: f.desProduto, urlImagem: f.urlImagem, isActive: 'Y' };
  if (typeof f.precoPadrao === 'number') body.precoPadrao = f.precoPadrao;
  return body;
}

export function produtoUpdateBody(f: ProdutoForm): ProdutoBody {
  return { desProduto: f.desProduto, precoPadrao: f.precoPadrao ?? null, urlImagem: f.urlImagem, isActive: f.isActive };
}
