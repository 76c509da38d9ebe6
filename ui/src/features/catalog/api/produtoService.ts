import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { del, get, post, put } from '../../../core/httpClient';
import { fetchList, unwrapSingle, type ApiEnvelope, type PagedResult } from '../../../core/list';
import type { Produto, ProdutoBody } from '../model/produto';

const P = API_ENDPOINTS.PRODUTOS;

/** Service refusals carry their own message; an error passes through; anything else gets ours. */
function rethrow(what: string, err: unknown, fallback: string): never {
  console.error(`${what}:`, err);
  if (err instanceof Error) throw err;
  throw new Error(fallback);
}

export async function getAllProdutos(
  pageNum = 1,
  itemsPerPage = 10,
  defFilter = '',
  orderBy = '',
  filters: Record<string, string | undefined> = {},
): Promise<PagedResult<Produto>> {
  try {
    return await fetchList<Produto>(ApiUrlBuilder.getProdutosUrl(P.LIST), {
      pageNum,
      itemsPerPage,
      defFilter,
      newOrderBy: orderBy,
      ...filters,
    });
  } catch (err) {
    console.error('Erro ao carregar produtos:', err);
    throw new Error('Falha ao carregar produtos');
  }
}

export async function getProdutoById(codProduto: number): Promise<Produto> {
  try {
    return unwrapSingle<Produto>(await get(ApiUrlBuilder.getProdutosUrl(P.BY_ID(codProduto))));
  } catch (err) {
    console.error('Erro ao buscar produto:', err);
    throw new Error('Falha ao buscar produto');
  }
}

export async function createProduto(body: ProdutoBody): Promise<Produto> {
  try {
    const r = await post<ApiEnvelope<Produto[]>>(ApiUrlBuilder.getProdutosUrl(P.CREATE), body);
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao criar produto');
    return unwrapSingle<Produto>(r);
  } catch (err) {
    rethrow('Erro ao criar produto', err, 'Falha ao criar produto');
  }
}

export async function updateProduto(codProduto: number, body: ProdutoBody): Promise<string | undefined> {
  try {
    const r = await put<ApiEnvelope<unknown>>(ApiUrlBuilder.getProdutosUrl(P.UPDATE(codProduto)), body);
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao atualizar produto');
    return r?.processMessage;
  } catch (err) {
    rethrow('Erro ao atualizar produto', err, 'Falha ao atualizar produto');
  }
}

export async function deleteProduto(codProduto: number): Promise<string | undefined> {
  try {
    const r = await del<ApiEnvelope<unknown>>(ApiUrlBuilder.getProdutosUrl(P.DELETE(codProduto)));
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao excluir produto');
    return r?.processMessage;
  } catch (err) {
    rethrow('Erro ao excluir produto', err, 'Falha ao excluir produto');
  }
}

export async function searchProdutos(text: string): Promise<Produto[]> {
  try {
    return (await getAllProdutos(1, 50, '', '', { desProduto: text })).items;
  } catch (err) {
    console.error('Erro ao buscar produtos:', err);
    throw new Error('Falha ao buscar produtos');
  }
}
