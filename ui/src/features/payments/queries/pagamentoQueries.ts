import { keepPreviousData, useQuery, type QueryClient } from '@tanstack/react-query';
import type { ListQuery } from '../../../core/list';
import * as pagamentoService from '../api/pagamento';

export const pagamentoKeys = {
  transacoes: ['transacoes-pagamento'] as const,
  transacoesLista: (query: ListQuery) => ['transacoes-pagamento', 'list', query] as const,
  resumoPedido: (rol: number) => ['pagamentos', 'pedido', rol] as const,
  // Under the customers' prefix, so a change to the customer refreshes the balance too.
  creditosCliente: (codCliente: number) => ['clientes', codCliente, 'creditos'] as const,
};

/** One page of transactions; while another combination loads, the previous rows stay. */
export function useTransacoesPagamento(query: ListQuery, enabled = true) {
  return useQuery({
    queryKey: pagamentoKeys.transacoesLista(query),
    queryFn: () => pagamentoService.getAllTransacoesPagamento(query),
    placeholderData: keepPreviousData,
    enabled,
  });
}

/** The order's payment summary, read fresh whenever it is asked for. */
export function useResumoPagamentoPedido(rol: number | null | undefined, enabled = true) {
  return useQuery({
    queryKey: pagamentoKeys.resumoPedido(rol ?? 0),
    queryFn: () => pagamentoService.getPagamentosPedido(rol as number),
    enabled: enabled && typeof rol === 'number' && rol > 0,
    staleTime: 0,
    retry: false,
  });
}

/** After money moved: the lists, the order summaries and, for SALDO, the customer's records. */
export function invalidarAposPagamento(client: QueryClient, opcoes: { codCliente?: number } = {}): void {
  void client.invalidateQueries({ queryKey: pagamentoKeys.transacoes });
  void client.invalidateQueries({ queryKey: ['pagamentos'] });
  if (opcoes.codCliente) void client.invalidateQueries({ queryKey: ['clientes'] });
}
