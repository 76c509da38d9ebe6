// Orders: the order record, its code sets and stage flows, and the order, stage and draft services.
export * from './model/codigos';
export * from './model/etapas';
export * from './model/pedido';
export * as pedidoService from './api/pedidoService';
export * as etapasService from './api/etapas';
export * as pedidoDraftService from './api/pedidoDraftService';
export type { PedidoFiltros } from './api/pedidoService';
export { extrairDraftId } from './api/pedidoDraftService';
export * from './queries/pedidoQueries';
export * from './model/detalhesPedido';
export * from './model/recibo';
export * as detalhesRelacionadosService from './api/detalhesRelacionados';
export type { PedidoDetailsModalProps } from './screens/PedidoDetailsModal';
export * from './model/listaPedidos';

/** The screens the frame shows as pages, each fetched the first time it is shown. */
export const paginas = {
  NovoPedido: () => import('./screens/NovoPedidoPage'),
  Pedidos: () => import('./screens/PedidosPage'),
};

/** The dialogs other features open, handed to them by the frame. */
export const dialogos = {
  detalhesPedido: () => import('./screens/PedidoDetailsModal'),
};
