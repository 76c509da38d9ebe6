// Draft service: snapshots of an unfinished intake under /api/PedidoDrafts. Failures reach the
// caller as the HTTP client raised them.
import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { del, get, post, put } from '../../../core/httpClient';
import type { PedidoDraft, PedidoDraftCriado } from '../model/pedido';
import { chaveRascunho, lerPayloadLocal } from '../model/rascunho';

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

// Where the client keeps the draft's identity and, when the server cannot take it, the draft
// itself. Storage failures are ignored: a draft is a convenience, never a reason to stop the clerk.

export const CHAVE_DRAFT_ID = 'pedidoDraftId';
export const CHAVE_DRAFT_LOCAL = 'pedidoDraftLocalPayload';
export const COOKIE_DRAFT = 'pedido_draft_id';
const COOKIE_IDADE_S = 604800;

function tentar(work: () => void): void {
  try {
    work();
  } catch {
    /* storage unavailable or full */
  }
}

function lerLocalStorage(chave: string): string | null {
  try {
    return localStorage.getItem(chave);
  } catch {
    return null;
  }
}

export function lerCookieDraft(): string | null {
  try {
    const par = document.cookie
      .split(';')
      .map((c) => c.trim())
      .find((c) => c.startsWith(`${COOKIE_DRAFT}=`));
    return par ? decodeURIComponent(par.slice(COOKIE_DRAFT.length + 1)) : null;
  } catch {
    return null;
  }
}

function escreverCookie(valor: string, idade: number): void {
  const seguro = typeof location !== 'undefined' && location.protocol === 'https:' ? '; Secure' : '';
  tentar(() => {
    document.cookie = `${COOKIE_DRAFT}=${encodeURIComponent(valor)}; Path=/; Max-Age=${idade}; SameSite=Strict${seguro}`;
  });
}

/** The stored draft key: the cookie copy first, else "pedidoDraftId". */
export function lerChaveGuardada(): number | null {
  return chaveRascunho(lerCookieDraft(), lerLocalStorage(CHAVE_DRAFT_ID));
}

export function guardarChave(id: number): void {
  tentar(() => localStorage.setItem(CHAVE_DRAFT_ID, String(id)));
  escreverCookie(String(id), COOKIE_IDADE_S);
}

export function removerChave(): void {
  tentar(() => localStorage.removeItem(CHAVE_DRAFT_ID));
  escreverCookie('', 0);
}

export function gravarPayloadLocal(draft: PedidoDraft): void {
  tentar(() => localStorage.setItem(CHAVE_DRAFT_LOCAL, JSON.stringify(draft)));
}

/** The local payload when it reads as a draft with content; anything else is removed. */
export function lerPayloadGuardado(): PedidoDraft | null {
  const texto = lerLocalStorage(CHAVE_DRAFT_LOCAL);
  const d = lerPayloadLocal(texto);
  if (!d && texto !== null) removerPayloadLocal();
  return d;
}

export function removerPayloadLocal(): void {
  tentar(() => localStorage.removeItem(CHAVE_DRAFT_LOCAL));
}

/** Forgets every stored trace of the draft (the server copy is left alone). */
export function esquecerTudo(): void {
  removerChave();
  removerPayloadLocal();
}
