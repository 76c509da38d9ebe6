import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { del, get, post, put } from '../../../core/httpClient';
import { fetchList, unwrapSingle, type ApiEnvelope, type PagedResult } from '../../../core/list';
import type { OpcaoFiltro } from '../model/cliente';
import type { TabelaPreco, TabelaPrecoProdutoUpdate } from '../model/tabelaPreco';

const T = API_ENDPOINTS.TABELACOES;

function rethrow(what: string, err: unknown, fallback: string): never {
  console.error(`${what}:`, err);
  if (err instanceof Error) throw err;
  throw new Error(fallback);
}

export async function getAllTabelaPrecos(
  pageNum = 1,
  itemsPerPage = 20,
  defFilter = '',
  orderBy = '',
  filters: { isActive?: string; flgTipo?: string } = {},
): Promise<PagedResult<TabelaPreco>> {
  try {
    return await fetchList<TabelaPreco>(ApiUrlBuilder.getTabelacoesUrl(T.LIST), {
      pageNum,
      itemsPerPage,
      defFilter,
      search: defFilter,
      newOrderBy: orderBy,
      isActive: filters.isActive,
      flgTipo: filters.flgTipo,
    });
  } catch (err) {
    console.error('Erro ao carregar tabelas de preço:', err);
    throw new Error('Falha ao carregar tabelas de preço');
  }
}

/** Answered bare by the service: the table's fields, with lstProdutos, at the top level. */
export async function getTabelaPrecoById(codTabelacao: number): Promise<TabelaPreco> {
  try {
    const r = await get<TabelaPreco>(ApiUrlBuilder.getTabelacoesUrl(T.BY_ID(codTabelacao)));
    if (!r || typeof r !== 'object') throw new Error('Resposta da API inválida.');
    return r;
  } catch (err) {
    console.error('Erro ao buscar tabela de preço:', err);
    throw new Error('Falha ao buscar tabela de preço');
  }
}

export async function createTabelaPreco(body: object): Promise<TabelaPreco> {
  try {
    const r = await post<ApiEnvelope<TabelaPreco[]>>(ApiUrlBuilder.getTabelacoesUrl(T.CREATE), body);
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao criar tabela de preço');
    return unwrapSingle<TabelaPreco>(r);
  } catch (err) {
    rethrow('Erro ao criar tabela de preço', err, 'Falha ao criar tabela de preço');
  }
}

export async function updateTabelaPreco(codTabelacao: number, body: object): Promise<string | undefined> {
  try {
    const r = await put<ApiEnvelope<unknown>>(ApiUrlBuilder.getTabelacoesUrl(T.UPDATE(codTabelacao)), body);
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao atualizar tabela de preço');
    return r?.processMessage;
  } catch (err) {
    rethrow('Erro ao atualizar tabela de preço', err, 'Falha ao atualizar tabela de preço');
  }
}

export async function deleteTabelaPreco(codTabelacao: number): Promise<void> {
  try {
    const r = await del<ApiEnvelope<unknown>>(ApiUrlBuilder.getTabelacoesUrl(T.DELETE(codTabelacao)));
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao excluir tabela de preço');
  } catch (err) {
    rethrow('Erro ao excluir tabela de preço', err, 'Falha ao excluir tabela de preço');
  }
}

/** Replaces the table's whole product list with `rows`. */
export async function updateProdutos(codTabelacao: number, rows: TabelaPrecoProdutoUpdate[]): Promise<TabelaPreco> {
  try {
    const r = await post<ApiEnvelope<TabelaPreco[]>>(
      ApiUrlBuilder.getTabelacoesUrl(T.UPDATE_PRODUTOS(codTabelacao)),
      rows,
    );
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao atualizar produtos');
    return unwrapSingle<TabelaPreco>(r);
  } catch (err) {
    rethrow('Erro ao atualizar produtos', err, 'Falha ao atualizar produtos');
  }
}

export async function queryForFilter(): Promise<OpcaoFiltro[]> {
  try {
    const r = await get<ApiEnvelope<OpcaoFiltro[]>>(ApiUrlBuilder.getTabelacoesUrl(T.QUERY_FOR_FILTER));
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao buscar tabelações');
    return Array.isArray(r?.data) ? r.data : [];
  } catch (err) {
    rethrow('Erro ao buscar tabelações', err, 'Falha ao buscar tabelações');
  }
}
