import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { fetchList, type ListQuery, type PagedResult } from '../../../core/list';

export async function getAllPedidos<T = Record<string, unknown>>(query: ListQuery = {}): Promise<PagedResult<T>> {
  return fetchList<T>(ApiUrlBuilder.getPedidosUrl(API_ENDPOINTS.PEDIDOS.LIST), query);
}
