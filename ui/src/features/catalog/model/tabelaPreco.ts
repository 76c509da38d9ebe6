import { arredondarMoeda } from '../../../shared/money';

export interface TabelaPreco {
  codTabelacao: number;
  desTabelacao: string;
  flgTipo: string;
  precoTotalKg?: number | null;
  observacao?: string;
  isActive: string;
  lstProdutos?: TabelaPrecoProduto[];
  createdAt?: string;
  updatedAt?: string;
  updatedBy?: string;
}

export interface TabelaPrecoProduto {
  codProduto: number;
  desProduto: string;
  precoTabelacao?: number | null;
  precoPadrao?: number | null;
  codTabelacao?: number;
}

export interface TabelaPrecoProdutoUpdate {
  codProduto: number;
  codTabelacao: number;
  precoTabelacao: number;
}

export const TIPOS_TABELA = [
  { value: 'A', label: 'Avulso', description: 'Cobrança por peça' },
  { value: 'C', label: 'Crédito', description: 'Modelos com crédito' },
];

/**
 * The price of a product under a table: the table's row when it carries a price, else the
 * product's own default, else 0.
 */
export function precoNaTabela(
  linhas: readonly Pick<TabelaPrecoProduto, 'codProduto' | 'precoTabelacao'>[] | null | undefined,
  produto: { codProduto: number; precoPadrao?: number | null },
): number {
  const linha = linhas?.find((l) => l.codProduto === produto.codProduto);
  if (linha && typeof linha.precoTabelacao === 'number') return linha.precoTabelacao;
  return typeof produto.precoPadrao === 'number' ? produto.precoPadrao : 0;
}

/** One row of the table products dialog, with the price shown and edited. */
export interface LinhaTabela {
  codProduto: number;
  desProduto: string;
  preco: number;
}

export function linhasDaTabela(lst: readonly TabelaPrecoProduto[] | null | undefined): LinhaTabela[] {
  return (lst ?? []).map((p) => ({
    codProduto: p.codProduto,
    desProduto: p.desProduto ?? '',
    preco:
      typeof p.precoTabelacao === 'number' ? p.precoTabelacao : typeof p.precoPadrao === 'number' ? p.precoPadrao : 0,
  }));
}

export interface ResumoPrecos {
  total: number;
  comPreco: number;
  precoMedio: number;
}

/** "Total de Produtos", "Com Preço" and "Preço Médio" (sum over the priced rows' count). */
export function resumoPrecos(linhas: readonly LinhaTabela[]): ResumoPrecos {
  const comPreco = linhas.filter((l) => l.preco > 0).length;
  const soma = linhas.reduce((s, l) => s + l.preco, 0);
  return { total: linhas.length, comPreco, precoMedio: comPreco > 0 ? soma / comPreco : 0 };
}

/** Percentage signed by direction: "Diminuir" makes it negative. */
export function percentualAssinado(percentual: number, direcao: 'aumentar' | 'diminuir'): number {
  return direcao === 'diminuir' ? -percentual : percentual;
}

/** Every row's price times (1 + p/100), rounded to cents: the price shown is the price saved. */
export function ajustarPrecos(linhas: readonly LinhaTabela[], p: number): LinhaTabela[] {
  return linhas.map((l) => ({ ...l, preco: arredondarMoeda(l.preco * (1 + p / 100)) }));
}

export function previaAjuste(linhas: readonly LinhaTabela[], p: number) {
  const atual = arredondarMoeda(linhas.reduce((s, l) => s + l.preco, 0));
  const novo = arredondarMoeda(ajustarPrecos(linhas, p).reduce((s, l) => s + l.preco, 0));
  return { atual, diferenca: arredondarMoeda(novo - atual), novo };
}

export type Pendencia = { tipo: 'preco'; preco: number } | { tipo: 'adicionado' } | { tipo: 'removido' };
export type Pendencias = ReadonlyMap<number, Pendencia>;

/** A later action on the same product replaces its mark. */
export function marcar(p: Pendencias, codProduto: number, marca: Pendencia): Map<number, Pendencia> {
  const next = new Map(p);
  next.set(codProduto, marca);
  return next;
}

/** The whole list the table is to have: the server replaces the table's rows with it. */
export function linhasParaSalvar(codTabelacao: number, linhas: readonly LinhaTabela[]): TabelaPrecoProdutoUpdate[] {
  return linhas.map((l) => ({
    codProduto: l.codProduto,
    codTabelacao,
    precoTabelacao: Number.isFinite(l.preco) ? l.preco : 0,
  }));
}

/** Products offered by the add panel: active ones not yet in the table. */
export function produtosDisponiveis(
  produtos: readonly { codProduto: number; desProduto: string; precoPadrao?: number | null; isActive?: string }[],
  linhas: readonly LinhaTabela[],
): LinhaTabela[] {
  const na = new Set(linhas.map((l) => l.codProduto));
  return produtos
    .filter((p) => p.isActive === 'Y' && !na.has(p.codProduto))
    .map((p) => ({
      codProduto: p.codProduto,
      desProduto: p.desProduto ?? '',
      preco: typeof p.precoPadrao === 'number' ? p.precoPadrao : 0,
    }));
}

/** Name contains the text, ignoring case; a blank text lists everything. */
export function filtrarPorNome<T extends { desProduto: string }>(itens: readonly T[], texto: string): T[] {
  if (!texto.trim()) return [...itens];
  const t = texto.toLocaleLowerCase('pt-BR');
  return itens.filter((i) => i.desProduto.toLocaleLowerCase('pt-BR').includes(t));
}

export interface TabelaForm {
  desTabelacao: string;
  flgTipo: string;
  /** null: what was typed cannot be read; the form is not sent. */
  precoTotalKg?: number | null;
  observacao: string;
  isActive: string;
}

export type TabelaErrors = Partial<Record<'desTabelacao' | 'flgTipo' | 'precoTotalKg', string>>;

export function tabelaFormOf(t?: TabelaPreco | null): TabelaForm {
  if (!t) return { desTabelacao: '', flgTipo: '', precoTotalKg: undefined, observacao: '', isActive: 'Y' };
  return {
    desTabelacao: t.desTabelacao ?? '',
    flgTipo: t.flgTipo ?? '',
    precoTotalKg: typeof t.precoTotalKg === 'number' ? t.precoTotalKg : undefined,
    observacao: t.observacao ?? '',
    isActive: t.isActive ?? 'Y',
  };
}

export function validateTabela(f: TabelaForm): TabelaErrors {
  const e: TabelaErrors = {};
  if (!f.desTabelacao.trim()) e.desTabelacao = 'Descrição é obrigatória';
  if (!f.flgTipo) e.flgTipo = 'Tipo é obrigatório';
  if (f.precoTotalKg === null) e.precoTotalKg = 'Preço inválido';
  else if (f.precoTotalKg !== undefined && f.precoTotalKg < 0) e.precoTotalKg = 'Preço deve ser maior ou igual a zero';
  return e;
}

export function tabelaBody(f: TabelaForm, criando: boolean) {
  return {
    desTabelacao: f.desTabelacao,
    ...(typeof f.precoTotalKg === 'number' ? { precoTotalKg: f.precoTotalKg } : criando ? {} : { precoTotalKg: null }),
    flgTipo: f.flgTipo,
    observacao: f.observacao,
    isActive: criando ? 'Y' : f.isActive,
  };
}
