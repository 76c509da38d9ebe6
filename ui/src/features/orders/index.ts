// Orders: the order record, its code sets and stage flows, and the order and stage services.
export * from './model/pedido';
export * as pedidoService from './api/pedidoService';
export * as etapasService from './api/etapas';
