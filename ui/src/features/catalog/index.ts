// Catalogue: customers, products, price tables and picture upload.
export * as clienteService from './api/clienteService';
export * as produtoService from './api/produtoService';
export * as tabelaPrecoService from './api/tabelaPrecoService';
export * as storageService from './api/storageService';
export type { Cliente, ClienteTabelacao, Endereco, OpcaoFiltro } from './model/cliente';
export type { Produto } from './model/produto';
export type { TabelaPreco, TabelaPrecoProduto } from './model/tabelaPreco';
export { precoNaTabela } from './model/tabelaPreco';
export { maskCEP, maskCNPJ, maskCPF, maskPhone, onlyDigits } from './model/masks';
export { catalogKeys } from './queries/keys';
export type { ClienteModalProps } from './screens/ClienteModal';

/** The screens the frame shows as pages, each fetched the first time it is shown. */
export const paginas = {
  Clientes: () => import('./screens/ClientesPage'),
  Produtos: () => import('./screens/ProdutosPage'),
  TabelasPreco: () => import('./screens/TabelasPrecoPage'),
};

/** The dialogs other features open, handed to them by the frame. */
export const dialogos = {
  cliente: () => import('./screens/ClienteModal').then((m) => ({ default: m.ClienteModal })),
};
