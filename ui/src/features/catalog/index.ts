// Catalogue: customers, products, price tables and picture upload.
export * as produtoService from './api/produtoService';
export * as tabelaPrecoService from './api/tabelaPrecoService';
export * as storageService from './api/storageService';
