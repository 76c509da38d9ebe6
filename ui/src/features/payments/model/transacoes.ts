import type { ListFilters } from '../../../components/listState';
import type { ListQuery } from '../../../core/list';
import type { TransacaoPagamento } from './pagamento';

/** A transaction without an order is a balance top-up. */
export function isRecarga(t: Pick<TransacaoPagamento, 'rol'>): boolean {
  return t.rol === null || t.rol === undefined;
}

export function textoForma(t: Pick<TransacaoPagamento, 'desFormaPagamento' | 'formaPagamento'>): string {
  return t.desFormaPagamento || t.formaPagamento || '';
}

export function textoStatus(t: Pick<TransacaoPagamento, 'desStatus' | 'status'>): string {
  return t.desStatus || t.status || '';
}

export function textoParcelas(parcelas: number | null | undefined): string {
  return typeof parcelas === 'number' && parcelas > 0 ? `${parcelas}x` : '—';
}

/** The list's status dot: five known colours, light slate for the rest. */
export function corStatus(status: string | null | undefined): string {
  switch (status) {
    case 'PENDENTE':
      return 'bg-amber-500';
    case 'APROVADO':
      return 'bg-emerald-500';
    case 'CANCELADO':
      return 'bg-rose-500';
    case 'ESTORNADO':
      return 'bg-slate-500';
    case 'ESTORNO_PENDENTE':
      return 'bg-violet-500';
    default:
      return 'bg-slate-300';
  }
}

function data(valor: string | null | undefined): Date | null {
  if (!valor) return null;
  const d = new Date(valor);
  return Number.isNaN(d.getTime()) ? null : d;
}

const dois = (n: number) => String(n).padStart(2, '0');

/** dd/mm/yyyy in local time, or "—". */
export function formatarData(valor: string | null | undefined): string {
  const d = data(valor);
  return d ? `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}` : '—';
}

/** dd/mm/yyyy, hh:mm:ss (24 h) in local time, or empty. */
export function formatarDataHora(valor: string | null | undefined): string {
  const d = data(valor);
  if (!d) return '';
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}, ${dois(d.getHours())}:${dois(d.getMinutes())}:${dois(d.getSeconds())}`;
}

/** The note kept in `metadados`; a top-up reads "Recarga de saldo"; anything unreadable "—". */
export function observacaoTransacao(t: Pick<TransacaoPagamento, 'rol' | 'metadados'>): string {
  if (isRecarga(t)) return 'Recarga de saldo';
  if (!t.metadados) return '—';
  try {
    const meta: unknown = JSON.parse(t.metadados);
    if (meta && typeof meta === 'object' && !Array.isArray(meta)) {
      const nota = (meta as { observacao?: unknown }).observacao;
      if (typeof nota === 'string' && nota.trim()) return nota.trim();
    }
  } catch {
    // Not JSON: no note to show.
  }
  return '—';
}

/** The list query for the screen's state: the search is defFilter, only the two known filters travel. */
export function queryTransacoes(estado: {
  filters: ListFilters;
  pageNum: number;
  itemsPerPage: number;
  orderBy: string;
}): ListQuery {
  const q: ListQuery = {
    pageNum: estado.pageNum,
    itemsPerPage: estado.itemsPerPage,
    defFilter: typeof estado.filters.search === 'string' ? estado.filters.search : '',
    newOrderBy: estado.orderBy,
  };
  for (const chave of ['status', 'formaPagamento'] as const) {
    const v = estado.filters[chave];
    if (typeof v === 'string' && v) q[chave] = v;
  }
  return q;
}

export const FILTRO_STATUS = [
  { value: 'PENDENTE', label: 'Pendente' },
  { value: 'APROVADO', label: 'Aprovado' },
  { value: 'CANCELADO', label: 'Cancelado' },
  { value: 'ESTORNADO', label: 'Estornado' },
  { value: 'ESTORNO_PENDENTE', label: 'Estorno pendente' },
];

export const FILTRO_FORMA = [
  { value: 'CREDITO', label: 'Crédito' },
  { value: 'DEBITO', label: 'Débito' },
  { value: 'PIX', label: 'PIX' },
  { value: 'DINHEIRO', label: 'Dinheiro' },
];

// ---------------------------------------------------------------------------------------------
// Spreadsheet export

export type Celula = string | number | null;

export interface ColunaExportacao {
  header: string;
  width: number;
  valor: (t: TransacaoPagamento) => Celula;
}

const texto = (v: string | null | undefined): Celula => (v ? v : null);

export const COLUNAS_EXPORTACAO: ColunaExportacao[] = [
  { header: 'Pedido (ROL)', width: 12, valor: (t) => (isRecarga(t) ? null : (t.rol as number)) },
  { header: 'Valor (R$)', width: 14, valor: (t) => (typeof t.valorPago === 'number' ? t.valorPago : null) },
  { header: 'Forma', width: 14, valor: (t) => texto(textoForma(t)) },
  { header: 'Bandeira', width: 14, valor: (t) => texto(t.bandeira) },
  { header: 'Parcelas', width: 10, valor: (t) => (typeof t.parcelas === 'number' ? t.parcelas : null) },
  { header: 'Status', width: 14, valor: (t) => texto(textoStatus(t)) },
  { header: 'Data Transação', width: 20, valor: (t) => texto(formatarDataHora(t.dtaTransacao)) },
  { header: 'Confirmação', width: 20, valor: (t) => texto(formatarDataHora(t.dtaConfirmacao)) },
  { header: 'NSU', width: 16, valor: (t) => texto(t.nsuTransacao) },
  { header: 'Cód. Autorização', width: 18, valor: (t) => texto(t.codigoAutorizacao) },
  { header: 'ID Externo', width: 20, valor: (t) => texto(t.idTransacaoExterna) },
  { header: 'Operador', width: 14, valor: (t) => texto(t.updatedBy) },
];

/** The sheet: the header row, then one row per transaction in screen order; missing values are empty cells. */
export function linhasExportacao(transacoes: TransacaoPagamento[]): Celula[][] {
  return [COLUNAS_EXPORTACAO.map((c) => c.header), ...transacoes.map((t) => COLUNAS_EXPORTACAO.map((c) => c.valor(t)))];
}

/** transacoes_pagamento_yyyy-mm-dd.xlsx with the date taken in UTC. */
export function nomeArquivoExportacao(agora: Date): string {
  return `transacoes_pagamento_${agora.toISOString().slice(0, 10)}.xlsx`;
}
