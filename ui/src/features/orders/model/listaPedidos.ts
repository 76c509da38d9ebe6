// Rules of the orders list: which filters go to the service and which orders may be charged.
import type { ListFilters } from '../../../components/listState';
import type { PedidoFiltros } from '../api/pedidoService';

export const CHAVES_FILTRO_PEDIDOS = ['flgSituacaoPedido', 'flgSituacaoPagamento', 'flgFormaEntrega'] as const;

/** The filters of the list state that are set, in their fixed order; "Todos" (none) is left out. */
export function filtrosPedidos(filters: ListFilters): PedidoFiltros {
  const out: Record<string, string> = {};
  for (const k of CHAVES_FILTRO_PEDIDOS) {
    const v = filters[k];
    if (typeof v === 'string' && v !== '') out[k] = v;
  }
  return out as PedidoFiltros;
}

/** Only pending or partly paid orders can be charged. */
export const podeCobrarSituacao = (situacao: string | null | undefined): boolean =>
  situacao === 'P' || situacao === 'I';

/** A cancelled order takes no payment either (the service refuses it). */
export const podeCobrarPedido = (p: {
  flgSituacaoPagamento?: string | null;
  flgSituacaoPedido?: string | null;
}): boolean => podeCobrarSituacao(p.flgSituacaoPagamento) && p.flgSituacaoPedido !== 'C';

export const PEDIDO_JA_PAGO = 'Este pedido já está pago ou cancelado.';

/** "#9" is how a ROL is written everywhere on screen: searched as the number 9. */
export function textoBuscaPedidos(texto: string | undefined): string | undefined {
  if (!texto) return texto;
  const t = texto.trim();
  return /^#\s*\d+$/.test(t) ? t.replace(/^#\s*/, '') : texto;
}
