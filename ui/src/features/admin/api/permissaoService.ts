// Page permissions of any user on the service.
import { API_ENDPOINTS, ApiUrlBuilder, buildQueryString } from '../../../core/api';
import { get, put } from '../../../core/httpClient';
import { buildListQuery, type ApiEnvelope } from '../../../core/list';
import type { PermissaoEnvio, PermissaoPagina } from '../model/permissoes';

const P = API_ENDPOINTS.PERMISSOES;

export async function getPermissoesByUsuario(
  idUsuario: number,
  pageNum = 1,
  itemsPerPage = 1000,
  defFilter = '',
  orderBy = '',
): Promise<PermissaoPagina[]> {
  try {
    const url = buildQueryString(ApiUrlBuilder.getPermissoesUrl(P.LIST), {
      IdUsuario: idUsuario,
      ...buildListQuery({ pageNum, itemsPerPage, defFilter, newOrderBy: orderBy }),
    });
    const answer = await get<ApiEnvelope<PermissaoPagina[]>>(url);
    return Array.isArray(answer?.data) ? answer.data : [];
  } catch (err) {
    console.error('Falha ao carregar permissões:', err);
    throw new Error('Falha ao carregar permissões');
  }
}

export async function updatePermissoesUsuario(idUsuario: number, rows: PermissaoEnvio[]): Promise<void> {
  try {
    await put(ApiUrlBuilder.getPermissoesUrl(P.BY_USUARIO(idUsuario)), rows);
  } catch (err) {
    console.error('Falha ao atualizar permissões:', err);
    throw new Error('Falha ao atualizar permissões');
  }
}
