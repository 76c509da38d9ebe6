import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { registrarDialogos, type Dialogos } from '../core/dialogos';
import type { PageProps } from '../core/pages';

export interface PageEntry {
  screen: LazyExoticComponent<ComponentType<PageProps>>;
  navigate?: boolean;
  permission?: { module: string; page: string };
}

// Each screen is its own chunk, fetched the first time it is shown, through its feature's index.
const admin = () => import('../features/admin');
const catalog = () => import('../features/catalog');
const orders = () => import('../features/orders');
const payments = () => import('../features/payments');
const production = () => import('../features/production');

const pagina = (carregar: () => Promise<{ default: ComponentType<PageProps> }>) => lazy(carregar);

export const WelcomePage = lazy(() => import('./WelcomePage'));

export const PAGE_REGISTRY: Record<string, PageEntry> = {
  Dashboard: {
    screen: pagina(() => admin().then((m) => m.paginas.Dashboard())),
    navigate: true,
    permission: { module: 'Access Control', page: 'Dashboard' },
  },
  Início: { screen: WelcomePage, navigate: true },
  Clientes: { screen: pagina(() => catalog().then((m) => m.paginas.Clientes())) },
  'Novo Pedido': { screen: pagina(() => orders().then((m) => m.paginas.NovoPedido())) },
  Pedidos: { screen: pagina(() => orders().then((m) => m.paginas.Pedidos())), navigate: true },
  Produtos: { screen: pagina(() => catalog().then((m) => m.paginas.Produtos())) },
  'Tabelas de Preço': { screen: pagina(() => catalog().then((m) => m.paginas.TabelasPreco())) },
  Conferência: { screen: pagina(() => production().then((m) => m.paginas.Conferencia())) },
  Usuários: { screen: pagina(() => admin().then((m) => m.paginas.Usuarios())) },
  Pagamentos: { screen: pagina(() => payments().then((m) => m.paginas.Transacoes())) },
  'Painel de Produção': { screen: pagina(() => production().then((m) => m.paginas.Painel())) },
  Configurações: {
    screen: pagina(() => admin().then((m) => m.paginas.Configuracoes())),
    permission: { module: 'Access Control', page: 'Configurações' },
  },
};

// The dialogs one feature opens for another, handed down here so no feature imports another's screens.
const dialogos: Dialogos = {
  cobranca: lazy(() => payments().then((m) => m.dialogos.cobranca())),
  etiquetas: lazy(() => production().then((m) => m.dialogos.etiquetas())),
  detalhesPedido: lazy(() => orders().then((m) => m.dialogos.detalhesPedido())),
  cliente: lazy(() => catalog().then((m) => m.dialogos.cliente())),
};
registrarDialogos(dialogos);
