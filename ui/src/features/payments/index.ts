// Payments: payment model and service, charge dialog, transactions.
export * as pagamentoService from './api/pagamento';
