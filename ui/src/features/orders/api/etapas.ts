import { ApiUrlBuilder } from '../../../core/api';
import { get } from '../../../core/httpClient';

export function getEtapasConfig(idioma = 'pt-BR'): Promise<unknown> {
  return get(ApiUrlBuilder.getUrl(`/api/PedidosProdutos/v1/etapas/config?idioma=${encodeURIComponent(idioma)}`));
}
