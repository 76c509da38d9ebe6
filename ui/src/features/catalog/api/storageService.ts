import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { upload } from '../../../core/httpClient';
import type { ApiEnvelope } from '../../../core/list';

export const UPLOAD_FALHOU = 'Falha ao fazer upload da imagem';

/** Stores a picture on the service and returns its address. */
export async function uploadImage(file: Blob): Promise<string> {
  try {
    const r = await upload<ApiEnvelope<{ url?: string }[]>>(
      ApiUrlBuilder.getUrl(API_ENDPOINTS.STORAGE.BASE + API_ENDPOINTS.STORAGE.UPLOAD),
      file,
    );
    if (!r || r.success === false || r.data === undefined || r.data === null)
      throw new Error(r?.processMessage || UPLOAD_FALHOU);
    if (Array.isArray(r.data) && r.data.length > 0 && typeof r.data[0]?.url === 'string') return r.data[0].url;
    throw new Error('Resposta inesperada do servidor');
  } catch (err) {
    console.error('Erro no upload de imagem:', err);
    if (err instanceof Error) throw err;
    throw new Error('Falha ao fazer upload da imagem. Tente novamente.');
  }
}
