import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export interface PageProps {
  navigate?: (page: string) => void;
}

export interface PageEntry {
  screen: LazyExoticComponent<ComponentType<PageProps>>;
  navigate?: boolean;
  permission?: { module: string; page: string };
}

// Each screen is its own chunk, fetched the first time it is shown.
export const WelcomePage = lazy(() => import('../screens/WelcomePage'));

export const PAGE_REGISTRY: Record<string, PageEntry> = {
  Dashboard: {
    screen: lazy(() => import('../screens/admin/Dashboard')),
    navigate: true,
    permission: { module: 'Access Control', page: 'Dashboard' },
  },
  Início: { screen: WelcomePage, navigate: true },
  Clientes: { screen: lazy(() => import('../screens/catalog/ClientesPage')) },
  'Novo Pedido': { screen: lazy(() => import('../screens/orders/NovoPedidoPage')) },
  Pedidos: { screen: lazy(() => import('../screens/orders/PedidosPage')), navigate: true },
  Produtos: { screen: lazy(() => import('../screens/catalog/ProdutosPage')) },
  'Tabelas de Preço': { screen: lazy(() => import('../screens/catalog/TabelasPrecoPage')) },
  Conferência: { screen: lazy(() => import('../screens/production/ConferenciaPage')) },
  Usuários: { screen: lazy(() => import('../screens/admin/UsuariosPage')) },
  Pagamentos: { screen: lazy(() => import('../screens/payments/TransacoesPagamentoPage')) },
  'Painel de Produção': { screen: lazy(() => import('../screens/production/PainelProducao')) },
  Configurações: {
    screen: lazy(() => import('../screens/admin/ConfiguracoesPage')),
    permission: { module: 'Access Control', page: 'Configurações' },
  },
};
