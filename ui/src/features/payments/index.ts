// Payments: payment model and service, charge dialog, transactions.
export * from './model/pagamento';
export * as pagamentoService from './api/pagamento';
export { pagamentoKeys, invalidarAposPagamento, useResumoPagamentoPedido } from './queries/pagamentoQueries';
export type { CobrancaModalProps } from './screens/CobrancaModal';

/** The screens the frame shows as pages, each fetched the first time it is shown. */
export const paginas = {
  Transacoes: () => import('./screens/TransacoesPagamentoPage'),
};

/** The dialogs other features open, handed to them by the frame. */
export const dialogos = {
  cobranca: () => import('./screens/CobrancaModal'),
};
