// The month's summary, computed by the service; kept for 30 s so that coming back to the
// dashboard does not ask again.
import { API_ENDPOINTS, ApiUrlBuilder, buildQueryString } from '../../../core/api';
import { registerCacheClearer } from '../../../core/cacheRegistry';
import { get } from '../../../core/httpClient';
import type { ApiEnvelope } from '../../../core/list';
import { refMesDe, type DashboardResumo } from '../model/dashboard';

export const CACHE_MS = 30_000;

let cache: { resumo: DashboardResumo; refMes: string; em: number } | null = null;
registerCacheClearer(() => {
  cache = null;
});

export function getCurrentRefMes(): string {
  return refMesDe(new Date());
}

export async function getResumo(refMes: string = getCurrentRefMes(), force = false): Promise<DashboardResumo> {
  if (!force && cache && Date.now() - cache.em < CACHE_MS && cache.refMes === refMes) return cache.resumo;
  try {
    const url = buildQueryString(ApiUrlBuilder.getDashboardUrl(API_ENDPOINTS.DASHBOARD.RESUMO), { refMes });
    const answer = await get<ApiEnvelope<DashboardResumo>>(url);
    if (!answer || answer.success === false) throw new Error(answer?.processMessage || 'Erro ao carregar dashboard');
    const resumo = answer.data ?? { refMes };
    cache = { resumo, refMes: resumo.refMes || refMes, em: Date.now() };
    return resumo;
  } catch (err) {
    console.error('Erro ao buscar resumo do dashboard:', err);
    throw new Error('Falha ao carregar dados do dashboard');
  }
}

/** Test hook. */
export function clearCache(): void {
  cache = null;
}
