import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import * as clienteService from '../api/clienteService';
import * as produtoService from '../api/produtoService';
import * as tabelaPrecoService from '../api/tabelaPrecoService';
import { catalogKeys } from './keys';

export interface ListArgs {
  pageNum: number;
  itemsPerPage: number;
  search: string;
  orderBy: string;
  filters: Record<string, string | undefined>;
}

export function useClientesList(a: ListArgs) {
  return useQuery({
    queryKey: catalogKeys.clientesList([a.pageNum, a.itemsPerPage, a.search, a.orderBy, a.filters]),
    queryFn: () => clienteService.getAllClientes(a.pageNum, a.itemsPerPage, a.search, a.orderBy, a.filters),
    placeholderData: keepPreviousData,
  });
}

export function useProdutosList(a: ListArgs) {
  return useQuery({
    queryKey: catalogKeys.produtosList([a.pageNum, a.itemsPerPage, a.search, a.orderBy, a.filters]),
    queryFn: () => produtoService.getAllProdutos(a.pageNum, a.itemsPerPage, a.search, a.orderBy, a.filters),
    placeholderData: keepPreviousData,
  });
}

export function useTabelasList(a: ListArgs) {
  return useQuery({
    queryKey: catalogKeys.tabelasList([a.pageNum, a.itemsPerPage, a.search, a.orderBy, a.filters]),
    queryFn: () => tabelaPrecoService.getAllTabelaPrecos(a.pageNum, a.itemsPerPage, a.search, a.orderBy, a.filters),
    placeholderData: keepPreviousData,
  });
}

/** Cache refreshes after writes. */
export function useCatalogInvalidation() {
  const qc = useQueryClient();
  return {
    clientes: () => qc.invalidateQueries({ queryKey: [...catalogKeys.clientes, 'list'] }),
    cliente: (cod: number) =>
      Promise.all([
        qc.invalidateQueries({ queryKey: [...catalogKeys.clientes, 'list'] }),
        qc.invalidateQueries({ queryKey: catalogKeys.cliente(cod) }),
      ]),
    produtos: () => qc.invalidateQueries({ queryKey: [...catalogKeys.produtos, 'list'] }),
    produto: (cod: number) =>
      Promise.all([
        qc.invalidateQueries({ queryKey: [...catalogKeys.produtos, 'list'] }),
        qc.invalidateQueries({ queryKey: catalogKeys.produto(cod) }),
      ]),
    tabelas: () => qc.invalidateQueries({ queryKey: catalogKeys.tabelas }),
  };
}
