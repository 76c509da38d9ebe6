// Order service: every call over /api/Pedidos. Failures reach the caller as errors carrying a
// Portuguese message; "fixed" operations replace any failure with their own text.
import { API_ENDPOINTS, ApiUrlBuilder, buildQueryString, type QueryValue } from '../../../core/api';
import { del, get, patch, post, put } from '../../../core/httpClient';
import { HttpError } from '../../../core/transportErrors';
import { fetchList, unwrapSingle, type ApiEnvelope, type PagedResult } from '../../../core/list';
import type {
  AtualizarFormaEntregaRequest,
  AtualizarPagamentoPedidoRequest,
  AtualizarPedidoRequest,
  AtualizarStatusPedidoRequest,
  NovoPedido,
  Pedido,
  PedidoEntrega,
  PedidoHistorico,
  PedidoTimelineResumo,
} from '../model/pedido';

const P = API_ENDPOINTS.PEDIDOS;
const url = (suffix: string) => ApiUrlBuilder.getPedidosUrl(suffix);

export type PedidoFiltros = Record<string, QueryValue>;

/** Runs `work`; any failure is logged under `contexto` and replaced by `mensagem`. */
async function fixo<T>(contexto: string, mensagem: string, work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (err) {
    console.error(contexto, err);
    throw new Error(mensagem);
  }
}

/** A refusal the server explained: its reason is what the user needs to read. */
class Recusa extends Error {}

/**
 * Like `fixo`, except that a refusal the server explained (an envelope reporting failure, or a 4xx
 * answer with its reason) keeps that reason: a price above the ceiling must say so.
 */
async function comMotivo<T>(contexto: string, mensagem: string, work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (err) {
    console.error(contexto, err);
    if (err instanceof Recusa) throw new Error(err.message);
    const explicada =
      err instanceof HttpError &&
      err.status >= 400 &&
      err.status < 500 &&
      !!err.message &&
      err.message !== `Erro ${err.status}: ${err.statusText}`;
    throw new Error(explicada ? err.message : mensagem);
  }
}

/** Envelope of a PATCH: a reported failure carries its message, an empty answer (204) is success. */
async function comEnvelope(
  contexto: string,
  erro: string,
  sucesso: string,
  work: () => Promise<ApiEnvelope<unknown> | null | undefined>,
): Promise<string> {
  let resposta: ApiEnvelope<unknown> | null | undefined;
  try {
    resposta = await work();
  } catch (err) {
    console.error(contexto, err);
    throw err;
  }
  if (resposta && typeof resposta === 'object' && resposta.success === false) {
    const msg = resposta.processMessage || erro;
    console.error(contexto, msg);
    throw new Error(msg);
  }
  return (resposta && typeof resposta === 'object' && resposta.processMessage) || sucesso;
}

function lista<T>(resposta: ApiEnvelope<T[]> | null | undefined): T[] {
  return Array.isArray(resposta?.data) ? resposta!.data : [];
}

export async function getAllPedidos(
  pageNum?: number,
  itemsPerPage?: number,
  defFilter?: string,
  newOrderBy?: string,
  filters: PedidoFiltros = {},
): Promise<PagedResult<Pedido>> {
  return fixo('Erro ao buscar pedidos:', 'Falha ao carregar pedidos', () =>
    fetchList<Pedido>(url(P.LIST), { pageNum, itemsPerPage, defFilter, newOrderBy, ...filters }),
  );
}

export async function getPedidoById(rol: number): Promise<Pedido> {
  return fixo('Erro ao buscar pedido:', 'Falha ao buscar pedido', async () =>
    unwrapSingle<Pedido>(await get(url(P.BY_ID(rol)))),
  );
}

export async function getPedidoTimelineResumida(rol: number): Promise<PedidoTimelineResumo[]> {
  return fixo('Erro ao carregar timeline resumida:', 'Falha ao carregar timeline resumida', async () =>
    lista(await get<ApiEnvelope<PedidoTimelineResumo[]>>(url(P.TIMELINE_RESUMIDA(rol)))),
  );
}

export async function getPedidoHistorico(rol: number, tipoAlteracao?: string): Promise<PedidoHistorico[]> {
  return fixo('Erro ao carregar histórico do pedido:', 'Falha ao carregar histórico do pedido', async () => {
    const base = url(P.HISTORICO(rol));
    const target = tipoAlteracao ? buildQueryString(base, { tipoAlteracao }) : base;
    return lista(await get<ApiEnvelope<PedidoHistorico[]>>(target));
  });
}

export async function getPedidoEntregas(rol: number): Promise<PedidoEntrega[]> {
  return fixo('Erro ao carregar entregas do pedido:', 'Falha ao carregar entregas do pedido', async () =>
    lista(await get<ApiEnvelope<PedidoEntrega[]>>(url(P.ENTREGAS(rol)))),
  );
}

export async function createPedido(body: NovoPedido): Promise<Pedido> {
  return comMotivo('Erro ao criar pedido:', 'Falha ao criar pedido', async () => {
    const resposta = await post<ApiEnvelope<Pedido | Pedido[]>>(url(P.LIST), body);
    if (resposta?.success === false) throw new Recusa(resposta.processMessage || 'Falha ao criar pedido');
    const data = resposta?.data;
    const criado = Array.isArray(data) ? data[0] : data;
    if (!criado || typeof criado !== 'object') throw new Error('Resposta sem pedido criado');
    return criado;
  });
}

export async function updatePedido(rol: number, body: AtualizarPedidoRequest): Promise<string> {
  return fixo('Erro ao atualizar pedido:', 'Falha ao atualizar pedido', async () => {
    const resposta = await put<ApiEnvelope<unknown> | null>(url(P.BY_ID(rol)), body);
    if (resposta?.success === false) throw new Error(resposta.processMessage || 'Falha ao atualizar pedido');
    return resposta?.processMessage ?? '';
  });
}

export async function deletePedido(rol: number): Promise<string> {
  return fixo('Erro ao deletar pedido:', 'Falha ao deletar pedido', async () => {
    const resposta = await del<ApiEnvelope<unknown> | null>(url(P.BY_ID(rol)));
    if (resposta?.success === false) throw new Error(resposta.processMessage || 'Falha ao deletar pedido');
    return resposta?.processMessage ?? '';
  });
}

export async function updatePedidoStatus(rol: number, body: AtualizarStatusPedidoRequest): Promise<string> {
  const payload: AtualizarStatusPedidoRequest = { novoStatus: body.novoStatus };
  if (body.observacao) payload.observacao = body.observacao;
  return comEnvelope(
    'Erro ao atualizar status do pedido:',
    'Erro ao atualizar status do pedido',
    'Status atualizado com sucesso',
    () => patch(url(P.UPDATE_STATUS(rol)), payload),
  );
}

export async function updateFormaEntrega(rol: number, body: AtualizarFormaEntregaRequest): Promise<string> {
  const payload: AtualizarFormaEntregaRequest = {
    novaForma: body.novaForma,
    codEndereco: body.novaForma === 'E' ? body.codEndereco : null,
  };
  if (body.observacao) payload.observacao = body.observacao;
  return comEnvelope(
    'Erro ao atualizar forma de entrega:',
    'Erro ao atualizar forma de entrega',
    'Forma de entrega atualizada com sucesso',
    () => patch(url(P.UPDATE_DELIVERY(rol)), payload),
  );
}

export async function updatePagamento(rol: number, body: AtualizarPagamentoPedidoRequest): Promise<string> {
  const payload: AtualizarPagamentoPedidoRequest = { novoStatus: body.novoStatus };
  if (body.valorPago !== undefined && body.valorPago !== null) payload.valorPago = body.valorPago;
  if (body.comprovantePagamento) payload.comprovantePagamento = body.comprovantePagamento;
  return comEnvelope(
    'Erro ao atualizar pagamento:',
    'Erro ao atualizar pagamento',
    'Situação de pagamento atualizada com sucesso',
    () => patch(url(P.UPDATE_PAYMENT(rol)), payload),
  );
}

export async function getProximoRol(): Promise<number> {
  let resposta: ApiEnvelope<unknown> | null;
  try {
    resposta = await get<ApiEnvelope<unknown> | null>(url(P.PROXIMO_ROL));
  } catch (err) {
    console.error('Erro ao obter próximo ROL:', err);
    throw err;
  }
  if (resposta?.success === false) throw new Error(resposta.processMessage || 'Erro ao obter próximo ROL');
  const data = resposta?.data;
  if (typeof data !== 'number' || !Number.isFinite(data)) throw new Error('Resposta inválida ao obter próximo ROL');
  return data;
}

/** The typed text's leading digits as a ROL; nothing (no filter) when they give none or 0. */
export function rolDoTexto(texto: string): number | undefined {
  const n = Number.parseInt(texto.trim(), 10);
  return Number.isFinite(n) && n > 0 ? n : undefined;
}

export async function searchPedidos(texto: string): Promise<Pedido[]> {
  return fixo('Erro ao buscar pedidos:', 'Falha ao buscar pedidos', async () => {
    const rol = rolDoTexto(texto);
    return (await getAllPedidos(1, 20, undefined, undefined, rol ? { rol } : {})).items;
  });
}

export async function getPedidosByCliente(codCliente: number): Promise<Pedido[]> {
  return fixo(
    'Erro ao buscar pedidos por cliente:',
    'Falha ao buscar pedidos por cliente',
    async () => (await getAllPedidos(1, 20, undefined, undefined, { codCliente })).items,
  );
}

/** First page only (20 orders), in the order the service answers: most urgent deadlines first. */
export async function getPedidosBySituacao(codigo: string): Promise<Pedido[]> {
  return fixo(
    'Erro ao buscar pedidos por situação:',
    'Falha ao buscar pedidos por situação',
    async () => (await getAllPedidos(1, 20, undefined, undefined, { flgSituacaoPedido: codigo })).items,
  );
}

/** The customer's most recently completed order in full; nothing on any failure. */
export async function getUltimoPedidoCliente(codCliente: number): Promise<Pedido | null> {
  try {
    const pagina = await getAllPedidos(1, 5, undefined, 'dtaConclusao desc', { codCliente });
    const primeiro = pagina.items[0];
    if (!primeiro) return null;
    return await getPedidoById(primeiro.rol);
  } catch (err) {
    console.error('Erro ao buscar último pedido do cliente:', err);
    return null;
  }
}
