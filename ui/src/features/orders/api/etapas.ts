// Stage service: production stages of the lines under /api/PedidosProdutos/v1.
import { ApiUrlBuilder } from '../../../core/api';
import { get, patch } from '../../../core/httpClient';
import type { ApiEnvelope } from '../../../core/list';
import type { AtualizarEtapaPedidoRequest, AtualizarEtapaRequest, EtapaHistorico, EtapasConfig } from '../model/pedido';

export {
  ETAPA_COLORS,
  ETAPA_LABELS,
  FLUXO_ETAPAS_POR_SERVICO,
  getEtapaLabel,
  getProximaEtapa,
  getVerboAcaoEtapa,
} from '../model/etapas';

const BASE = '/api/PedidosProdutos/v1';
const url = (suffix: string) => ApiUrlBuilder.getUrl(BASE + suffix);

/**
 * Sends the call and checks the envelope: an answer that does not report success fails with its
 * message or `erro`; a thrown non-Error becomes `falha`; Errors pass unchanged.
 */
async function chamar<T>(
  contexto: string,
  erro: string,
  falha: string,
  work: () => Promise<ApiEnvelope<T> | null>,
): Promise<ApiEnvelope<T>> {
  let resposta: ApiEnvelope<T> | null;
  try {
    resposta = await work();
  } catch (err) {
    console.error(contexto, err);
    throw err instanceof Error ? err : new Error(falha);
  }
  if (!resposta || typeof resposta !== 'object' || resposta.success !== true) {
    const msg = (resposta && typeof resposta === 'object' && resposta.processMessage) || erro;
    console.error(contexto, msg);
    throw new Error(msg);
  }
  return resposta;
}

export async function atualizarEtapa(rol: number, item: number, body: AtualizarEtapaRequest): Promise<void> {
  const payload: AtualizarEtapaRequest = { novaEtapa: body.novaEtapa };
  if (body.observacao) payload.observacao = body.observacao;
  await chamar(
    'Erro ao atualizar etapa do produto:',
    'Erro ao atualizar etapa do produto',
    'Falha ao atualizar etapa do produto',
    () => patch<ApiEnvelope<unknown> | null>(url(`/${rol}/item/${item}/etapa`), payload),
  );
}

export async function atualizarEtapaPedido(rol: number, body: AtualizarEtapaPedidoRequest): Promise<void> {
  await chamar(
    'Erro ao atualizar etapas do pedido:',
    'Erro ao atualizar etapas do pedido',
    'Falha ao atualizar etapas do pedido',
    () => patch<ApiEnvelope<unknown> | null>(url(`/${rol}/etapa`), body),
  );
}

export async function obterHistoricoProduto(rol: number, item: number): Promise<EtapaHistorico[]> {
  const r = await chamar<EtapaHistorico[]>(
    'Erro ao obter histórico do produto:',
    'Erro ao obter histórico do produto',
    'Falha ao obter histórico do produto',
    () => get(url(`/${rol}/item/${item}/historico`)),
  );
  return Array.isArray(r.data) ? r.data : [];
}

export async function obterHistoricoPedido(rol: number): Promise<EtapaHistorico[]> {
  const r = await chamar<EtapaHistorico[]>(
    'Erro ao obter histórico do pedido:',
    'Erro ao obter histórico do pedido',
    'Falha ao obter histórico do pedido',
    () => get(url(`/${rol}/historico`)),
  );
  return Array.isArray(r.data) ? r.data : [];
}

export async function obterConfigEtapas(idioma = 'pt'): Promise<EtapasConfig> {
  const r = await chamar<EtapasConfig[]>(
    'Erro ao obter configuração de etapas:',
    'Erro ao obter configuração de etapas',
    'Falha ao obter configuração de etapas',
    () => get(url(`/etapas/config?idioma=${encodeURIComponent(idioma)}`)),
  );
  const primeiro = Array.isArray(r.data) ? r.data[0] : undefined;
  return primeiro ?? { idioma, etapasPorServico: {}, todasEtapas: [] };
}
