// Draft service: snapshots of an unfinished intake under /api/PedidoDrafts. Failures reach the
// caller as the HTTP client raised them.
import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { del, get, post, put } from '../../../core/httpClient';
import type { PedidoDraft, PedidoDraftCriado } from '../model/pedido';

const D = API_ENDPOINTS.PEDIDO_DRAFTS;
const url = (suffix: string) => ApiUrlBuilder.getUrl(D.BASE + suffix);

type Resposta = { data?: unknown; processMessage?: string; [campo: string]: unknown } | null | undefined;

function dados<T>(resposta: unknown): T {
  if (resposta && typeof resposta === 'object' && 'data' in resposta) {
    const data = (resposta as { data?: unknown }).data;
    if (data !== undefined && data !== null) return data as T;
  }
  return resposta as T;
}

function campo(obj: unknown, nome: string): unknown {
  return obj && typeof obj === 'object' ? (obj as Record<string, unknown>)[nome] : undefined;
}

/**
 * The draft's key: the first present of `draftId`, `data.draftId`, `draft_id`, `data.draft_id`,
 * `id`; used only when it is numeric (a number, or a text of digits only).
 */
export function extrairDraftId(resposta: unknown): number | null {
  const data = campo(resposta, 'data');
  const candidatos = [
    campo(resposta, 'draftId'),
    campo(data, 'draftId'),
    campo(resposta, 'draft_id'),
    campo(data, 'draft_id'),
    campo(resposta, 'id'),
  ];
  const chave = candidatos.find((c) => c !== undefined && c !== null && c !== '');
  if (typeof chave === 'number') return Number.isSafeInteger(chave) && chave > 0 ? chave : null;
  if (typeof chave === 'string' && /^\d+$/.test(chave.trim())) {
    const n = Number(chave.trim());
    return Number.isSafeInteger(n) && n > 0 ? n : null;
  }
  return null;
}

export async function getDraft(id: number | string): Promise<PedidoDraft> {
  return dados<PedidoDraft>(await get(url(D.BY_ID(id))));
}

export async function createDraft(draft: PedidoDraft): Promise<PedidoDraftCriado> {
  const resposta = await post<Resposta>(url(D.LIST), draft);
  const criado = dados<PedidoDraft | null>(resposta);
  return { ...(criado && typeof criado === 'object' ? criado : draft), draftId: extrairDraftId(resposta) };
}

export async function updateDraft(id: number | string, draft: PedidoDraft): Promise<PedidoDraft> {
  return dados<PedidoDraft>(await put(url(D.BY_ID(id)), draft));
}

export async function deleteDraft(id: number | string): Promise<string> {
  const resposta = await del<Resposta>(url(D.BY_ID(id)));
  return (resposta && typeof resposta === 'object' && resposta.processMessage) || 'Rascunho removido';
}
