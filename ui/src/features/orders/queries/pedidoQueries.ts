// Query keys and hooks of the order and stage services.
import { useMutation, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import * as pedidoService from '../api/pedidoService';
import * as etapasService from '../api/etapas';
import type { PedidoFiltros } from '../api/pedidoService';
import type {
  AtualizarFormaEntregaRequest,
  AtualizarPagamentoPedidoRequest,
  AtualizarPedidoRequest,
  AtualizarStatusPedidoRequest,
  NovoPedido,
  Pedido,
  PedidoItem,
} from '../model/pedido';

export const pedidoKeys = {
  all: ['pedidos'] as const,
  lists: () => [...pedidoKeys.all, 'list'] as const,
  list: (
    pageNum?: number,
    itemsPerPage?: number,
    defFilter?: string,
    newOrderBy?: string,
    filters: PedidoFiltros = {},
  ) => [...pedidoKeys.lists(), { pageNum, itemsPerPage, defFilter, newOrderBy, filters }] as const,
  situacao: (codigo: string) => [...pedidoKeys.all, 'situacao', codigo] as const,
  cliente: (codCliente: number) => [...pedidoKeys.all, 'cliente', codCliente] as const,
  details: () => [...pedidoKeys.all, 'detail'] as const,
  detail: (rol: number) => [...pedidoKeys.details(), rol] as const,
  timeline: (rol: number) => [...pedidoKeys.all, 'timeline', rol] as const,
  historico: (rol: number, tipo?: string) => [...pedidoKeys.all, 'historico', rol, tipo ?? ''] as const,
  entregas: (rol: number) => [...pedidoKeys.all, 'entregas', rol] as const,
  proximoRol: () => [...pedidoKeys.all, 'proximoRol'] as const,
  etapasHistorico: (rol: number, item?: number) => [...pedidoKeys.all, 'etapas', 'historico', rol, item ?? 0] as const,
  etapasConfig: (idioma: string) => ['etapas', 'config', idioma] as const,
};

export interface LoadOptions {
  enabled?: boolean;
  /** Screens that load once per visit ask for a fresh read on every mount. */
  freshOnMount?: boolean;
}

const visita = (o?: LoadOptions) =>
  o?.freshOnMount ? { refetchOnMount: 'always' as const, refetchOnWindowFocus: false, retry: false } : {};

export function usePedidos(
  pageNum: number,
  itemsPerPage: number,
  defFilter?: string,
  newOrderBy?: string,
  filters: PedidoFiltros = {},
  options?: LoadOptions,
) {
  return useQuery({
    queryKey: pedidoKeys.list(pageNum, itemsPerPage, defFilter, newOrderBy, filters),
    queryFn: () => pedidoService.getAllPedidos(pageNum, itemsPerPage, defFilter, newOrderBy, filters),
    enabled: options?.enabled ?? true,
    placeholderData: (prev) => prev,
    ...visita(options),
  });
}

export function usePedidosBySituacao(codigo: string, options?: LoadOptions) {
  return useQuery({
    queryKey: pedidoKeys.situacao(codigo),
    queryFn: () => pedidoService.getPedidosBySituacao(codigo),
    enabled: options?.enabled ?? true,
    ...visita(options),
  });
}

export function usePedidosByCliente(codCliente: number | null | undefined, options?: LoadOptions) {
  return useQuery({
    queryKey: pedidoKeys.cliente(codCliente ?? 0),
    queryFn: () => pedidoService.getPedidosByCliente(codCliente!),
    enabled: (options?.enabled ?? true) && !!codCliente,
    ...visita(options),
  });
}

export function usePedido(rol: number | null | undefined, options?: LoadOptions) {
  return useQuery({
    queryKey: pedidoKeys.detail(rol ?? 0),
    queryFn: () => pedidoService.getPedidoById(rol!),
    enabled: (options?.enabled ?? true) && !!rol,
    ...visita(options),
  });
}

export function usePedidoTimelineResumida(rol: number | null | undefined, enabled = true) {
  return useQuery({
    queryKey: pedidoKeys.timeline(rol ?? 0),
    queryFn: () => pedidoService.getPedidoTimelineResumida(rol!),
    enabled: enabled && !!rol,
  });
}

export function usePedidoHistorico(rol: number | null | undefined, tipoAlteracao?: string, enabled = true) {
  return useQuery({
    queryKey: pedidoKeys.historico(rol ?? 0, tipoAlteracao),
    queryFn: () => pedidoService.getPedidoHistorico(rol!, tipoAlteracao),
    enabled: enabled && !!rol,
  });
}

export function usePedidoEntregas(rol: number | null | undefined, enabled = true) {
  return useQuery({
    queryKey: pedidoKeys.entregas(rol ?? 0),
    queryFn: () => pedidoService.getPedidoEntregas(rol!),
    enabled: enabled && !!rol,
  });
}

export function useProximoRol(enabled = true) {
  return useQuery({ queryKey: pedidoKeys.proximoRol(), queryFn: pedidoService.getProximoRol, enabled, staleTime: 0 });
}

export function useEtapasHistorico(rol: number | null | undefined, item?: number, enabled = true) {
  return useQuery({
    queryKey: pedidoKeys.etapasHistorico(rol ?? 0, item),
    queryFn: () => (item ? etapasService.obterHistoricoProduto(rol!, item) : etapasService.obterHistoricoPedido(rol!)),
    enabled: enabled && !!rol,
  });
}

export function useConfigEtapas(idioma = 'pt') {
  return useQuery({
    queryKey: pedidoKeys.etapasConfig(idioma),
    queryFn: () => etapasService.obterConfigEtapas(idioma),
  });
}

/** Every order read depends on every order write: drop them all after a change. */
export function invalidarPedidos(qc: QueryClient, rol?: number) {
  if (rol) void qc.invalidateQueries({ queryKey: pedidoKeys.detail(rol) });
  return qc.invalidateQueries({ queryKey: pedidoKeys.all });
}

/** Applies a stage already accepted by the service to the cached order, without a reload. */
export function aplicarEtapaNoCache(qc: QueryClient, rol: number, alvo: number | PedidoItem, etapa: string) {
  qc.setQueryData<Pedido>(pedidoKeys.detail(rol), (pedido) => {
    if (!pedido?.lstProdutos) return pedido;
    const eh = (l: PedidoItem, i: number) => (typeof alvo === 'number' ? (l.item ?? i + 1) === alvo : l === alvo);
    return { ...pedido, lstProdutos: pedido.lstProdutos.map((l, i) => (eh(l, i) ? { ...l, flgEtapa: etapa } : l)) };
  });
}

export function useCreatePedido() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (body: NovoPedido) => pedidoService.createPedido(body),
    onSuccess: () => invalidarPedidos(qc),
  });
}

export function useUpdatePedido() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: ({ rol, body }: { rol: number; body: AtualizarPedidoRequest }) => pedidoService.updatePedido(rol, body),
    onSuccess: (_m, v) => invalidarPedidos(qc, v.rol),
  });
}

export function useDeletePedido() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (rol: number) => pedidoService.deletePedido(rol),
    onSuccess: (_m, rol) => invalidarPedidos(qc, rol),
  });
}

export function useUpdatePedidoStatus() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: ({ rol, body }: { rol: number; body: AtualizarStatusPedidoRequest }) =>
      pedidoService.updatePedidoStatus(rol, body),
    onSuccess: (_m, v) => invalidarPedidos(qc, v.rol),
  });
}

export function useUpdateFormaEntrega() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: ({ rol, body }: { rol: number; body: AtualizarFormaEntregaRequest }) =>
      pedidoService.updateFormaEntrega(rol, body),
    onSuccess: (_m, v) => invalidarPedidos(qc, v.rol),
  });
}

export function useUpdatePagamento() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: ({ rol, body }: { rol: number; body: AtualizarPagamentoPedidoRequest }) =>
      pedidoService.updatePagamento(rol, body),
    onSuccess: (_m, v) => invalidarPedidos(qc, v.rol),
  });
}

/** One line's stage change; the caller applies the new stage (the panel keeps the order it holds). */
