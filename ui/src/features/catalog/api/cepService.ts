import type { CepResposta } from '../model/cliente';

// The postal-code lookup service, fixed when the UI is built; any service answering
// /ws/{cep}/json/ with logradouro, bairro, localidade and uf (or erro) serves.
export const CEP_BASE_URL = (import.meta.env.VITE_TIDEWELL_CEP_URL || 'https://viacep.com.br').replace(/\/+$/, '');

/** The answer, or null when the service could not be reached or answered non-2xx. */
export async function buscarCep(cep8: string, signal?: AbortSignal): Promise<CepResposta | null> {
  try {
    const r = await fetch(`${CEP_BASE_URL}/ws/${encodeURIComponent(cep8)}/json/`, { credentials: 'omit', signal });
    if (!r.ok) return null;
    const body = (await r.json()) as CepResposta | null;
    return body && typeof body === 'object' ? body : null;
  } catch (err) {
    console.error('Erro ao buscar CEP:', err);
    return null;
  }
}
