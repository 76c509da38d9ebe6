import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { fetchList, type ListQuery, type PagedResult } from '../../../core/list';

export async function getAllTransacoesPagamento<T = Record<string, unknown>>(query: ListQuery = {}): Promise<PagedResult<T>> {
  return fetchList<T>(ApiUrlBuilder.getTransacoesPagamentoUrl(API_ENDPOINTS.TRANSACOES_PAGAMENTO.LIST), query);
}
