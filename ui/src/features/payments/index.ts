// Payments: payment model and service, charge dialog, transactions.
export * from './model/pagamento';
export * as pagamentoService from './api/pagamento';
export { pagamentoKeys, invalidarAposPagamento, useResumoPagamentoPedido } from './queries/pagamentoQueries';
export { default as CobrancaModal, type CobrancaModalProps } from './screens/CobrancaModal';
