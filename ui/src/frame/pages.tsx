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
export const WelcomePage = lazy(() => import('./WelcomePage'));

export const PAGE_REGISTRY: Record<string, PageEntry> = {
  Dashboard: {
    screen: lazy(() => import('../features/admin/screens/Dashboard')),
    navigate: true,
    permission: { module: 'Access Control', page: 'Dashboard' },
  },
  Início: { screen: WelcomePage, navigate: true },
  Clientes: { screen: lazy(() => import('../features/catalog/screens/ClientesPage')) },
  'Novo Pedido': { screen: lazy(() => import('../features/orders/screens/NovoPedidoPage')) },
  Pedidos: { screen: lazy(() => import('../features/orders/screens/PedidosPage')), navigate: true },
  Produtos: { screen: lazy(() => import('../features/catalog/screens/ProdutosPage')) },
  'Tabelas de Preço': { screen: lazy(() => import('../features/catalog/screens/TabelasPrecoPage')) },
  Conferência: { screen: lazy(() => import('../features/production/screens/ConferenciaPage')) },
  Usuários: { screen: lazy(() => import('../features/admin/screens/UsuariosPage')) },
  Pagamentos: { screen: lazy(() => import('../features/payments/screens/TransacoesPagamentoPage')) },
  'Painel de Produção': { screen: lazy(() => import('../features/production/screens/PainelProducao')) },
  Configurações: {
    screen: lazy(() => import('../features/admin/screens/ConfiguracoesPage')),
    permission: { module: 'Access Control', page: 'Configurações' },
  },
};
