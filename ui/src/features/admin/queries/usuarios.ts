import { keepPreviousData, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import * as usuarioService from '../api/usuarioService';
import type { UsuarioChanges, UsuarioForm } from '../model/usuario';

export interface UsuariosListParams {
  pageNum: number;
  itemsPerPage: number;
  search: string;
  orderBy: string;
  isActive?: string;
}

export const usuarioKeys = {
  all: ['usuarios'] as const,
  lists: () => ['usuarios', 'list'] as const,
  list: (p: UsuariosListParams) => ['usuarios', 'list', p] as const,
  detail: (id: number) => ['usuarios', 'detail', id] as const,
};

/** The list per page, size, search, order and filter; the previous rows stay while a new one loads. */
export function useUsuarios(p: UsuariosListParams) {
  return useQuery({
    queryKey: usuarioKeys.list(p),
    queryFn: () =>
      usuarioService.getAllUsuarios(p.pageNum, p.itemsPerPage, p.search, p.orderBy, { isActive: p.isActive }),
    placeholderData: keepPreviousData,
    retry: false,
  });
}

export function useCreateUsuario() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (form: UsuarioForm) => usuarioService.createUsuario(form),
    onSuccess: () => qc.invalidateQueries({ queryKey: usuarioKeys.lists() }),
  });
}

export function useUpdateUsuario() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: ({ idUsuario, changes }: { idUsuario: number; changes: UsuarioChanges }) =>
      usuarioService.updateUsuario(idUsuario, changes),
    onSuccess: (_r, { idUsuario }) => {
      void qc.invalidateQueries({ queryKey: usuarioKeys.lists() });
      void qc.invalidateQueries({ queryKey: usuarioKeys.detail(idUsuario) });
    },
  });
}

export function useDeleteUsuario() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (idUsuario: number) => usuarioService.deleteUsuario(idUsuario),
    onSuccess: () => qc.invalidateQueries({ queryKey: usuarioKeys.lists() }),
  });
}
