import { useEffect, useMemo, useState } from 'react';
import { KeyRound, Pencil } from 'lucide-react';
import { ListTable, type ListColumn } from '../../../components/ListTable';
import { EMPTY_PAGINATION, useListState, withRowIds } from '../../../components/listState';
import { ActiveBadge, DeleteConfirm } from '../../../components/StatusTag';
import { ToastContainer, useToast } from '../../../components/Toast';
import { usePagePermissions } from '../../../core/usePagePermissions';
import { useDeleteUsuario, useUsuarios } from '../queries/usuarios';
import type { Usuario } from '../model/usuario';
import UsuarioModal from './UsuarioModal';
import PermissoesModal from './PermissoesModal';

type Linha = Usuario & { id: string };

const acaoClass =
  'inline-flex items-center justify-center rounded-lg p-2 text-muted-foreground transition-colors hover:bg-muted hover:text-foreground focus-visible:outline-2 focus-visible:outline-ring';

export default function UsuariosPage() {
  const { canView, canAdd, canEdit, canDelete } = usePagePermissions('Access Control', 'Usuários');
  const list = useListState('Usuários');
  const toast = useToast();
  const [dialogo, setDialogo] = useState<{ open: boolean; usuario: Usuario | null }>({ open: false, usuario: null });
  const [permissoesDe, setPermissoesDe] = useState<Usuario | null>(null);
  // A created user's permissions open once the user dialog has closed.
  const [aposFechar, setAposFechar] = useState<Usuario | null>(null);

  const isActive = typeof list.filters.isActive === 'string' ? list.filters.isActive : undefined;
  const search = list.filters.search ?? '';
  const query = useUsuarios({
    pageNum: list.pageNum,
    itemsPerPage: list.itemsPerPage,
    search,
    orderBy: list.orderBy,
    isActive,
  });
  const excluir = useDeleteUsuario();

  const linhas = useMemo<Linha[]>(() => withRowIds(query.data?.items ?? [], 'idUsuario'), [query.data]);

  useEffect(() => {
    if (dialogo.open || !aposFechar) return;
    setPermissoesDe(aposFechar);
    setAposFechar(null);
  }, [dialogo.open, aposFechar]);

  if (!canView) {
    return (
      <p className="rounded-lg border bg-card p-6 text-muted-foreground">
        Você não tem permissão para visualizar esta página.
      </p>
    );
  }

  const columns: ListColumn<Linha>[] = [
    {
      id: 'nome',
      header: 'Nome',
      accessorKey: 'nome',
      sortable: true,
      cell: (v) => <span className="font-medium">{String(v ?? '')}</span>,
    },
    { id: 'email', header: 'E-mail', accessorKey: 'email', sortable: true },
    { id: 'username', header: 'Username', accessorKey: 'username', sortable: true },
    {
      id: 'isActive',
      header: 'Status',
      accessorKey: 'isActive',
      sortable: true,
      cell: (v) => <ActiveBadge isActive={v as string} />,
    },
  ];
  if (canEdit || canDelete) {
    columns.push({
      id: 'acoes',
      header: 'Ações',
      width: 140,
      cell: (_v, u) => (
        <div className="flex items-center gap-1">
          {canEdit && (
            <button
              type="button"
              className={acaoClass}
              title="Editar usuário"
              aria-label="Editar usuário"
              onClick={() => setDialogo({ open: true, usuario: u })}
            >
              <Pencil aria-hidden className="h-4 w-4" />
            </button>
          )}
          {canDelete && (
            <DeleteConfirm
              item={u}
              title="Excluir Usuário"
              description="Você está prestes a excluir permanentemente este usuário:"
              tooltip="Excluir usuário"
              size="md"
              variant="ghost"
              getItemName={(x) => x.nome}
              onDelete={(x) => excluir.mutateAsync(x.idUsuario)}
              onSuccess={() => toast.success('Usuário excluído com sucesso')}
              onError={(e) => toast.error(e.message || 'Erro ao deletar usuário')}
            />
          )}
          {canEdit && (
            <button
              type="button"
              className={acaoClass}
              title="Alterar permissões"
              aria-label="Alterar permissões"
              onClick={() => setPermissoesDe(u)}
            >
              <KeyRound aria-hidden className="h-4 w-4" />
            </button>
          )}
        </div>
      ),
    });
  }

  const data = query.data;
  return (
    <>
      <ListTable<Linha>
        data={linhas}
        columns={columns}
        title="Lista de Usuários"
        description="Gerencie os usuários do sistema."
        emptyMessage="Nenhum usuário encontrado"
        loadingMessage="Carregando usuários..."
        isLoading={query.isLoading}
        error={query.error ? query.error.message : null}
        onRefresh={() => void query.refetch()}
        isRefreshing={query.isFetching && !query.isLoading}
        searchPlaceholder="Buscar usuário por nome, e-mail ou username..."
        filters={list.filters}
        onFiltersChange={list.setFilters}
        canAdd={canAdd}
        onAddClick={() => setDialogo({ open: true, usuario: null })}
        statusFilterValue={isActive}
        onStatusFilterChange={(v) => list.setFilters({ ...list.filters, isActive: v })}
        onSortChange={list.handleSort}
        pagination={
          data
            ? {
                pageNum: data.pageNum,
                itemsPerPage: list.itemsPerPage,
                totalRecords: data.totalRecords,
                totalPages: data.totalPages,
              }
            : { ...EMPTY_PAGINATION, itemsPerPage: list.itemsPerPage }
        }
        onPageChange={list.setPageNum}
        onItemsPerPageChange={list.setItemsPerPage}
      />
      <UsuarioModal
        open={dialogo.open}
        usuario={dialogo.usuario}
        onClose={() => setDialogo({ open: false, usuario: null })}
        onSuccess={(mensagem, criado) => {
          toast.success(mensagem);
          if (criado) setAposFechar(criado);
        }}
        onError={(mensagem) => toast.error(mensagem)}
      />
      <PermissoesModal
        open={permissoesDe !== null}
        usuario={permissoesDe}
        onClose={() => setPermissoesDe(null)}
        onSaved={() => toast.success('Permissões atualizadas com sucesso')}
        onError={(m) => toast.error(m)}
      />
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </>
  );
}
