import { API_ENDPOINTS, ApiUrlBuilder, buildQueryString } from '../../../core/api';
import { del, get, post, put } from '../../../core/httpClient';
import { fetchList, unwrapSingle, type ApiEnvelope, type PagedResult } from '../../../core/list';
import type { Cliente, OpcaoFiltro } from '../model/cliente';

const C = API_ENDPOINTS.CLIENTES;

// The fixed text reaches the user; the service's own reason stays on `cause` for callers that
// can place it (the customer dialog shows a document refusal on its field).
function fail(what: string, err: unknown, text: string): never {
  console.error(`${what}:`, err);
  throw new Error(text, { cause: err });
}

export interface ClienteFiltros {
  flgTipoCliente?: string;
  isActive?: string;
}

export async function getAllClientes(
  pageNum = 1,
  itemsPerPage = 10,
  defFilter = '',
  orderBy = '',
  filters: ClienteFiltros = {},
): Promise<PagedResult<Cliente>> {
  try {
    return await fetchList<Cliente>(ApiUrlBuilder.getClientesUrl(C.LIST), {
      pageNum,
      itemsPerPage,
      defFilter,
      newOrderBy: orderBy,
      flgTipoCliente: filters.flgTipoCliente,
      isActive: filters.isActive,
    });
  } catch (err) {
    fail('Erro ao carregar clientes', err, 'Falha ao carregar clientes');
  }
}

export async function getClienteById(codCliente: number): Promise<Cliente> {
  try {
    return unwrapSingle<Cliente>(await get(ApiUrlBuilder.getClientesUrl(C.BY_ID(codCliente))));
  } catch (err) {
    fail('Erro ao buscar cliente', err, 'Falha ao buscar cliente');
  }
}

export async function createCliente(body: Cliente): Promise<Cliente> {
  try {
    const r = await post<ApiEnvelope<Cliente[]>>(ApiUrlBuilder.getClientesUrl(C.CREATE), body);
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao criar cliente');
    return unwrapSingle<Cliente>(r);
  } catch (err) {
    console.error('Erro ao criar cliente:', err);
    if (err instanceof Error) throw err;
    throw new Error('Falha ao criar cliente');
  }
}

/** Every failure becomes one fixed text; the server's reason is logged. */
export async function updateCliente(codCliente: number, body: Cliente): Promise<string | undefined> {
  try {
    const r = await put<ApiEnvelope<unknown>>(ApiUrlBuilder.getClientesUrl(C.BY_ID(codCliente)), body);
    return r?.processMessage;
  } catch (err) {
    fail('Erro ao atualizar cliente', err, 'Falha ao atualizar cliente');
  }
}

export async function deleteCliente(codCliente: number): Promise<string | undefined> {
  try {
    const r = await del<ApiEnvelope<unknown>>(ApiUrlBuilder.getClientesUrl(C.BY_ID(codCliente)));
    return r?.processMessage;
  } catch (err) {
    fail('Erro ao deletar cliente', err, 'Falha ao deletar cliente');
  }
}

export async function queryForFilter(text = '', pageNum = 1, itemsPerPage = 20, orderBy = ''): Promise<OpcaoFiltro[]> {
  try {
    const url = buildQueryString(ApiUrlBuilder.getClientesUrl(C.QUERY_FOR_FILTER), {
      pageNum,
      itemsPerPage,
      defFilter: text,
      newOrderBy: orderBy,
    });
    const r = await get<ApiEnvelope<OpcaoFiltro[]>>(url);
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao buscar clientes (filtro)');
    return Array.isArray(r?.data) ? r.data : [];
  } catch (err) {
    console.error('Erro ao buscar clientes (filtro):', err);
    if (err instanceof Error) throw err;
    throw new Error('Falha ao buscar clientes para filtro');
  }
}
