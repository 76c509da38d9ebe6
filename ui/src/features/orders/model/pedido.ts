export interface PedidoItem {
  item?: number;
  codProduto?: number;
  [field: string]: unknown;
}

export interface Pedido {
  codPedido?: number;
  codCliente?: number;
  flgSituacaoPedido?: string;
  lstProdutos?: PedidoItem[];
  [field: string]: unknown;
}

export const PEDIDO_RECORD = 'Pedido';
