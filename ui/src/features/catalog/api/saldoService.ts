import { ApiUrlBuilder } from '../../../core/api';
import { post } from '../../../core/httpClient';
import type { ApiEnvelope } from '../../../core/list';

export type FormaRecarga = 'DINHEIRO' | 'PIX' | 'CREDITO' | 'DEBITO';

/** Raises the customer's prepaid balance; the service records the top-up as a transaction. */
export async function adicionarSaldo(
  codCliente: number,
  body: { valor: number; formaPagamento: FormaRecarga },
): Promise<string | undefined> {
  try {
    const r = await post<ApiEnvelope<unknown>>(ApiUrlBuilder.getClientesUrl(`/v1/${codCliente}/adicionar-saldo`), body);
    if (r && r.success === false) throw new Error(r.processMessage || 'Erro ao adicionar saldo');
    return r?.processMessage;
  } catch (err) {
    console.error('Erro ao adicionar saldo:', err);
    if (err instanceof Error) throw err;
    throw new Error('Erro ao adicionar saldo');
  }
}
