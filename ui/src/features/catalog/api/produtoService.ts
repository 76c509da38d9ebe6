import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { fetchList, type ListQuery, type PagedResult } from '../../../core/list';

export async function getAllProdutos<T = Record<string, unknown>>(query: ListQuery = {}): Promise<PagedResult<T>> {
  return fetchList<T>(ApiUrlBuilder.getProdutosUrl(API_ENDPOINTS.PRODUTOS.LIST), query);
}
