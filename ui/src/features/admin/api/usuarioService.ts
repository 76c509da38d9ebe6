import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { fetchList, type ListQuery, type PagedResult } from '../../../core/list';

export async function getAllUsuarios<T = Record<string, unknown>>(query: ListQuery = {}): Promise<PagedResult<T>> {
  return fetchList<T>(ApiUrlBuilder.getUsuariosUrl(API_ENDPOINTS.USUARIOS.LIST), query);
}
