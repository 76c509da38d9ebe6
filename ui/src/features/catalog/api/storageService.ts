import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { upload } from '../../../core/httpClient';

export function uploadFile<T = unknown>(file: Blob): Promise<T> {
  return upload<T>(ApiUrlBuilder.getUrl(API_ENDPOINTS.STORAGE.BASE + API_ENDPOINTS.STORAGE.UPLOAD), file);
}
