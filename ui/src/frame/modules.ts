import { lazy } from 'react';

// Dialogs are chunks of their own, fetched the first time a screen opens one.
export const ClienteModal = lazy(() => import('../screens/catalog/ClienteModal'));
export const PedidoDetailsModal = lazy(() => import('../screens/orders/PedidoDetailsModal'));
export const EtiquetasPedidoModal = lazy(() => import('../screens/production/EtiquetasPedidoModal'));
export const CobrancaModal = lazy(() => import('../screens/payments/CobrancaModal'));

// Services and shared list pieces load with the first screen that needs them; this table keeps
// each one a chunk of its own even before any screen imports it.
const loaders = new Map<string, () => Promise<unknown>>();
function deferred<T>(name: string, load: () => Promise<T>): () => Promise<T> {
  loaders.set(name, load);
  return load;
}

export const loadPedidoService = deferred('pedidoService', () => import('../services/pedidoService'));
export const loadPedido = deferred('pedido', () => import('../types/pedido'));
export const loadEtapas = deferred('etapas', () => import('../services/etapas'));
export const loadPagamento = deferred('pagamento', () => import('../services/pagamento'));
export const loadProdutoService = deferred('produtoService', () => import('../services/produtoService'));
export const loadTabelaPrecoService = deferred('tabelaPrecoService', () => import('../services/tabelaPrecoService'));
export const loadUsuarioService = deferred('usuarioService', () => import('../services/usuarioService'));
export const loadEmpresaConfigService = deferred('empresaConfigService', () => import('../services/empresaConfigService'));
export const loadStorageService = deferred('storageService', () => import('../services/storageService'));
export const loadListTable = deferred('ListTable', () => import('../components/ListTable'));
export const loadToast = deferred('Toast', () => import('../components/Toast'));
export const loadTableFilterPills = deferred('TableFilterPills', () => import('../components/TableFilterPills'));
export const loadUseListShortcuts = deferred('useListShortcuts', () => import('../components/useListShortcuts'));
export const loadUsePagePermissions = deferred('usePagePermissions', () => import('../hooks/usePagePermissions'));
export const loadStatusTag = deferred('StatusTag', () => import('../components/StatusTag'));

export function loadModule(name: string): Promise<unknown> | undefined {
  return loaders.get(name)?.();
}
