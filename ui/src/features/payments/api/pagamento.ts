import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { get, post } from '../../../core/httpClient';
import { fetchList, type ListQuery, type PagedResult } from '../../../core/list';
import {
  isStatusFinal,
  registroTimeout,
  unwrapResposta,
  type AdicionarSaldoRequest,
  type CobrancaRequest,
  type CobrancaResposta,
  type RegistroManualRequest,
  type ResumoPagamentoPedido,
  type TransacaoPagamento,
  type TransacaoResultado,
} from '../model/pagamento';

const url = (suffix: string) => ApiUrlBuilder.getTransacoesPagamentoUrl(suffix);
const seg = (v: string | number) => encodeURIComponent(String(v));

export async function cobrar(request: CobrancaRequest): Promise<CobrancaResposta> {
  return unwrapResposta<CobrancaResposta>(await post(url('/v1/cobrar'), request));
}

export async function getStatus(transacaoId: string): Promise<TransacaoResultado> {
  return unwrapResposta<TransacaoResultado>(await get(url(`/v1/status/${seg(transacaoId)}`)));
}

export async function getPagamentosPedido(rol: number): Promise<ResumoPagamentoPedido> {
  return unwrapResposta<ResumoPagamentoPedido>(await get(url(`/v1/pedido/${seg(rol)}`)));
}

export async function registrarManual(request: RegistroManualRequest): Promise<TransacaoResultado> {
  return unwrapResposta<TransacaoResultado>(await post(url('/v1/registrar-manual'), request));
}

export async function estornar(transacaoId: string): Promise<TransacaoResultado> {
  return unwrapResposta<TransacaoResultado>(await post(url(`/v1/estornar/${seg(transacaoId)}`), {}));
}

export async function adicionarSaldo(codCliente: number, request: AdicionarSaldoRequest): Promise<unknown> {
  return unwrapResposta<unknown>(
    await post(ApiUrlBuilder.getClientesUrl(`/v1/${seg(codCliente)}/adicionar-saldo`), request),
  );
}

/**
 * The customer's current prepaid balance. The charge dialog reads it fresh each time it opens;
 * the customer record itself belongs to the catalogue.
 */
export async function getCreditosCliente(codCliente: number): Promise<number> {
  const resposta = unwrapResposta<unknown>(
    await get(ApiUrlBuilder.getClientesUrl(API_ENDPOINTS.CLIENTES.BY_ID(seg(codCliente)))),
  );
  const registro = Array.isArray(resposta) ? resposta[0] : resposta;
  const creditos = (registro as { creditos?: unknown } | null)?.creditos;
  return typeof creditos === 'number' && Number.isFinite(creditos) ? creditos : 0;
}

export const ERRO_LISTA_TRANSACOES = 'Falha ao carregar transações de pagamento';

export async function getAllTransacoesPagamento(query: ListQuery = {}): Promise<PagedResult<TransacaoPagamento>> {
  try {
    return await fetchList<TransacaoPagamento>(url(API_ENDPOINTS.TRANSACOES_PAGAMENTO.LIST), query);
  } catch (err) {
    console.error('Erro ao buscar transações de pagamento:', err);
    throw new Error(ERRO_LISTA_TRANSACOES, { cause: err });
  }
}

// ---------------------------------------------------------------------------------------------
// Status wait

/** Time as the status wait sees it; tests pass a fake one. */
export interface Relogio {
  esperar(ms: number, signal?: AbortSignal): Promise<void>;
  agora(): Date;
}

export const relogioReal: Relogio = {
  esperar: (ms, signal) =>
    new Promise<void>((resolve) => {
      if (signal?.aborted) return resolve();
      const t = setTimeout(done, ms);
      function done() {
        clearTimeout(t);
        signal?.removeEventListener('abort', done);
        resolve();
      }
      signal?.addEventListener('abort', done, { once: true });
    }),
  agora: () => new Date(),
};

export interface OpcoesAguardar {
  relogio?: Relogio;
  /** Stops the wait: no further request is made, and the time-out record is returned. */
  signal?: AbortSignal;
}

/**
 * Asks for the charge's status until it is final, at most `maxTentativas` times, `intervalo` ms
 * after each answer, one request at a time. Never fails: failed requests are logged and count as
 * attempts; running out of attempts gives the time-out record, which is not passed to onStatus.
 */
export async function aguardarPagamento(
  transacaoId: string,
  onStatus?: (status: TransacaoResultado) => void,
  maxTentativas = 60,
  intervalo = 2000,
  opcoes: OpcoesAguardar = {},
): Promise<TransacaoResultado> {
  const relogio = opcoes.relogio ?? relogioReal;
  const { signal } = opcoes;
  for (let n = 1; n <= maxTentativas; n++) {
    if (signal?.aborted) break;
    try {
      const status = await getStatus(transacaoId);
      if (signal?.aborted) break;
      onStatus?.(status);
      if (isStatusFinal(status?.status)) return status;
    } catch (err) {
      console.warn(`Erro ao verificar status (tentativa ${n}):`, err);
    }
    if (n < maxTentativas) await relogio.esperar(intervalo, signal);
  }
  return registroTimeout(transacaoId, relogio.agora());
}
