// The company record, read once per run and kept until it is changed.
import { ApiUrlBuilder } from '../../../core/api';
import { registerCacheClearer } from '../../../core/cacheRegistry';
import { get as httpGet, put } from '../../../core/httpClient';
import type { ApiEnvelope } from '../../../core/list';
import { EMPRESA_PADRAO, normalizarEmpresa, type EmpresaConfig } from '../model/empresa';

const URL_EMPRESA = '/api/Config/v1/empresa';

let cache: EmpresaConfig | null = null;
// Another company may log in next.
registerCacheClearer(() => {
  cache = null;
});

/**
 * The record, or a failure: the settings screen must know that nothing was read, so that it
 * never offers a blank form for saving over the stored data.
 */
export async function load(): Promise<EmpresaConfig> {
  if (cache) return cache;
  const answer = await httpGet<ApiEnvelope<EmpresaConfig | EmpresaConfig[]>>(ApiUrlBuilder.getUrl(URL_EMPRESA));
  const data = Array.isArray(answer?.data) ? answer.data[0] : answer?.data;
  cache = normalizarEmpresa(data);
  return cache;
}

/** The record, or the default record (not cached) when it cannot be read; never raises. */
export async function get(): Promise<EmpresaConfig> {
  try {
    return await load();
  } catch (err) {
    console.error('Erro ao buscar configurações da empresa:', err);
    return { ...EMPRESA_PADRAO };
  }
}

/** Older name of `get`, kept for the callers that use it. */
export const getEmpresaConfig = get;

export async function update(record: EmpresaConfig): Promise<string> {
  try {
    const answer = await put<ApiEnvelope<unknown>>(ApiUrlBuilder.getUrl(URL_EMPRESA), record);
    if (answer && answer.success === false) throw new Error(answer.processMessage || 'Erro ao atualizar configurações');
    cache = null;
    return answer?.processMessage || 'Configurações atualizadas com sucesso';
  } catch (err) {
    if (err instanceof Error) throw err;
    throw new Error('Falha ao atualizar configurações da empresa');
  }
}

export function clearCache(): void {
  cache = null;
}
