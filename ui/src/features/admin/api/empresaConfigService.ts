import { ApiUrlBuilder } from '../../../core/api';
import { registerCacheClearer } from '../../../core/cacheRegistry';
import { get } from '../../../core/httpClient';
import { unwrapSingle } from '../../../core/list';

let cached: unknown = null;
registerCacheClearer(() => {
  cached = null;
});

export async function getEmpresaConfig<T = Record<string, unknown>>(): Promise<T> {
  if (cached) return cached as T;
  const record = unwrapSingle<{ data?: T } & T>(await get(ApiUrlBuilder.getUrl('/api/Config/v1/empresa')));
  cached = (record as { data?: T }).data ?? record;
  return cached as T;
}
