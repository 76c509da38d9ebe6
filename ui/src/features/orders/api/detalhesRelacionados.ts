// Reads of other resources that the order details need: the order's payment summary, its customer
// and the company record printed on the receipt.
import { ApiUrlBuilder, API_ENDPOINTS } from '../../../core/api';
import { get } from '../../../core/httpClient';
import { unwrapSingle } from '../../../core/list';
import { empresaConfigService } from '../../admin';
import type { ResumoPagamentoPedido } from '../model/detalhesPedido';
import type { PedidoCliente } from '../model/pedido';
import type { EmpresaRecibo } from '../model/recibo';

/** `GET /api/Pagamentos/v1/pedido/{rol}`: total, paid and pending of the order. */
export async function getResumoPagamentoPedido(rol: number): Promise<ResumoPagamentoPedido> {
  try {
    const r = unwrapSingle<ResumoPagamentoPedido | { data: ResumoPagamentoPedido }>(
      await get(ApiUrlBuilder.getTransacoesPagamentoUrl(`/v1/pedido/${rol}`)),
    );
    const resumo = 'data' in r ? r.data : r;
    return {
      ...resumo,
      valorTotal: Number(resumo.valorTotal) || 0,
      valorPago: Number(resumo.valorPago) || 0,
      valorPendente: Number(resumo.valorPendente) || 0,
    };
  } catch (err) {
    console.error('Erro ao buscar pagamentos do pedido:', err);
    throw new Error('Falha ao buscar pagamentos do pedido');
  }
}

/** The order's customer with its addresses and prepaid balance. */
export async function getClientePedido(codCliente: number): Promise<PedidoCliente> {
  try {
    return unwrapSingle<PedidoCliente>(
      await get(ApiUrlBuilder.getClientesUrl(API_ENDPOINTS.CLIENTES.BY_ID(codCliente))),
    );
  } catch (err) {
    console.error('Erro ao buscar cliente:', err);
    throw new Error('Falha ao buscar cliente');
  }
}

/** The company record for the receipt; missing settings give empty fields. */
export async function getEmpresaRecibo(): Promise<EmpresaRecibo> {
  try {
    return (await empresaConfigService.get()) ?? {};
  } catch (err) {
    console.error('Erro ao carregar dados da empresa:', err);
    return {};
  }
}
