import { useMemo, useState } from 'react';
import { Pencil, Wallet } from 'lucide-react';
import ListTable, { type ListColumn } from '../../../components/ListTable';
import { useListState, withRowIds } from '../../../components/listState';
import { ActiveBadge, DeleteConfirm, TipoClienteBadge } from '../../../components/StatusTag';
import { StatusFilter } from '../../../components/StatusFilter';
import { TableFilterPills } from '../../../components/TableFilterPills';
import { ToastContainer, useToast } from '../../../components/Toast';
import { useListShortcuts } from '../../../components/useListShortcuts';
import type { PageProps } from '../../../core/pages';
import { usePagePermissions } from '../../../core/usePagePermissions';
import { deleteCliente } from '../api/clienteService';
import type { Cliente } from '../model/cliente';
import { useCatalogInvalidation, useClientesList } from '../queries/hooks';
import { AdicionarSaldoModal } from './AdicionarSaldoModal';
import { ClienteModal } from './ClienteModal';
import {
  ActionButton,
  NoPermission,
  SearchBox,
  ToolbarActions,
  errorText,
  str,
  useDialogOnScreen,
  serverPaging,
} from './listKit';

type Row = Cliente & { id: string };

const TIPOS = [
  { value: 'F', label: 'Pessoa Física', description: 'Pessoa Física' },
  { value: 'J', label: 'Pessoa Jurídica', description: 'Pessoa Jurídica' },
];

export default function ClientesPage(_props: PageProps) {
  const perms = usePagePermissions('Wash', 'Clientes');
  const list = useListState('Clientes');
  const toast = useToast();
  const invalidate = useCatalogInvalidation();
  const [dialog, setDialog] = useState<{ cliente: Cliente | null } | null>(null);
  const [saldo, setSaldo] = useState<Cliente | null>(null);
  const dialogOnScreen = useDialogOnScreen();
  const [focus, setFocus] = useState(0);

  const search = str(list.filters.search);
  const flgTipoCliente = str(list.filters.type) || undefined;
  const isActive = str(list.filters.status) || undefined;
  const query = useClientesList({
    pageNum: list.pageNum,
    itemsPerPage: list.itemsPerPage,
    search,
    orderBy: list.orderBy,
    filters: { flgTipoCliente, isActive },
  });
  const rows = useMemo(() => withRowIds(query.data?.items ?? [], 'codCliente') as Row[], [query.data]);

  const excluir = async (c: Cliente) => {
    try {
      await deleteCliente(c.codCliente);
      toast.success('Cliente excluído com sucesso');
      void invalidate.clientes();
    } catch (err) {
      toast.error(errorText(err, 'Erro ao deletar cliente'));
    }
  };

  // The table sorts its rows locally; the keys act on the row the user sees focused.
  const [localSort, setLocalSort] = useState<{ id: keyof Cliente; dir: 1 | -1 } | null>(null);
  const shown = useMemo(() => {
    if (!localSort) return rows;
    return [...rows].sort(
      (a, b) => localSort.dir * String(a[localSort.id] ?? '').localeCompare(String(b[localSort.id] ?? ''), 'pt-BR'),
    );
  }, [rows, localSort]);

  useListShortcuts({
    itemCount: shown.length,
    focusedIndex: focus,
    setFocusedIndex: setFocus,
    isActive: perms.canView && !dialog && !saldo && !dialogOnScreen,
    onEnter: perms.canEdit ? (i) => setDialog({ cliente: shown[i] }) : undefined,
    onEdit: perms.canEdit ? (i) => setDialog({ cliente: shown[i] }) : undefined,
    onNew: perms.canAdd ? () => setDialog({ cliente: null }) : undefined,
    onDelete: perms.canDelete ? (i) => void excluir(shown[i]) : undefined,
  });

  if (!perms.canView) return <NoPermission />;

  const columns: ListColumn<Row>[] = [
    { id: 'nome', header: 'Nome', accessorKey: 'nome', sortable: true },
    { id: 'email', header: 'E-mail', accessorKey: 'email', sortable: true },
    {
      id: 'celular',
      header: 'Celular',
      accessorKey: 'celular',
      sortable: true,
      // A phone number reads as one piece: never broken over two lines in a narrow window.
      cell: (v) => <span className="whitespace-nowrap">{(v as string | null) ?? ''}</span>,
    },
    {
      id: 'flgTipoCliente',
      header: 'Tipo',
      accessorKey: 'flgTipoCliente',
      sortable: true,
      cell: (v) => <TipoClienteBadge flgTipoCliente={v as string} />,
    },
    {
      id: 'isActive',
      header: 'Status',
      accessorKey: 'isActive',
      sortable: true,
      cell: (v) => <ActiveBadge isActive={v as string} />,
    },
    {
      id: 'acoes',
      header: 'Ações',
      width: 140,
      cell: (_v, r) => (
        <div className="flex items-center gap-1">
          {perms.canEdit && (
            <ActionButton title="Editar cliente" onClick={() => setDialog({ cliente: r })}>
              <Pencil className="h-4 w-4" />
            </ActionButton>
          )}
          {perms.canDelete && (
            <DeleteConfirm
              item={r}
              size="sm"
              title="Excluir Cliente"
              description="Você está prestes a excluir permanentemente este cliente:"
              tooltip="Excluir cliente"
              getItemName={(c) => c.nome}
              onDelete={(c) => deleteCliente(c.codCliente)}
              onSuccess={() => {
                toast.success('Cliente excluído com sucesso');
                void invalidate.clientes();
              }}
              onError={(e) => toast.error(e.message || 'Erro ao deletar cliente')}
            />
          )}
          <ActionButton title="Adicionar Saldo" onClick={() => setSaldo(r)}>
            <Wallet className="h-4 w-4" />
          </ActionButton>
        </div>
      ),
    },
  ];

  return (
    <div className="p-4 sm:p-6">
      <ListTable<Row>
        title="Lista de Clientes"
        description="Gerencie os clientes do sistema."
        data={shown}
        columns={columns}
        focusedIndex={Math.min(focus, Math.max(0, shown.length - 1))}
        {...serverPaging(list, query)}
        error={query.error ? errorText(query.error, 'Falha ao carregar clientes') : null}
        emptyMessage="Nenhum cliente encontrado"
        loadingMessage="Carregando clientes..."
        onSortChange={(id, dir) => {
          setLocalSort({ id: id as keyof Cliente, dir: dir === 'asc' ? 1 : -1 });
          list.handleSort(id, dir);
        }}
        toolbarFilters={
          <>
            <SearchBox
              value={search}
              placeholder="Buscar cliente por nome, e-mail ou celular..."
              onChange={(v) => list.setFilters({ ...list.filters, search: v })}
            />
            <TableFilterPills
              label="Tipo de Cliente"
              value={flgTipoCliente}
              options={TIPOS}
              onChange={(v) => list.setFilters({ ...list.filters, type: v })}
            />
            <StatusFilter value={isActive} onChange={(v) => list.setFilters({ ...list.filters, status: v })} />
            <ToolbarActions
              onRefresh={() => void query.refetch()}
              refreshing={query.isFetching}
              onAdd={perms.canAdd ? () => setDialog({ cliente: null }) : undefined}
            />
          </>
        }
      />
      <ClienteModal
        open={!!dialog}
        cliente={dialog?.cliente ?? null}
        initialStep={1}
        onClose={() => setDialog(null)}
        onSuccess={toast.success}
        onError={toast.error}
      />
      <AdicionarSaldoModal
        open={!!saldo}
        cliente={saldo}
        onClose={() => setSaldo(null)}
        onSuccess={() => {
          toast.success('Saldo adicionado com sucesso!');
          if (saldo) void invalidate.cliente(saldo.codCliente);
        }}
      />
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </div>
  );
}
