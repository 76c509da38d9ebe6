export const catalogKeys = {
  clientes: ['clientes'] as const,
  clientesList: (args: unknown[]) => ['clientes', 'list', ...args] as const,
  cliente: (cod: number) => ['clientes', 'detail', cod] as const,
  produtos: ['produtos'] as const,
  produtosList: (args: unknown[]) => ['produtos', 'list', ...args] as const,
  produto: (cod: number) => ['produtos', 'detail', cod] as const,
  tabelas: ['tabelasPreco'] as const,
  tabelasList: (args: unknown[]) => ['tabelasPreco', 'list', ...args] as const,
  tabelasFiltro: ['tabelasPreco', 'filtro'] as const,
};
