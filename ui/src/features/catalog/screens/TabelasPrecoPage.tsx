import { useMemo, useRef, useState } from 'react';
import { Package, Pencil } from 'lucide-react';
import ListTable, { type ListColumn } from '../../../components/ListTable';
import { useListState, withRowIds } from '../../../components/listState';
import { ActiveBadge, DeleteConfirm, TipoTabelaBadge } from '../../../components/StatusTag';
import { StatusFilter } from '../../../components/StatusFilter';
import { TableFilterPills } from '../../../components/TableFilterPills';
import { ToastContainer, useToast } from '../../../components/Toast';
import type { PageProps } from '../../../core/pages';
import { usePagePermissions } from '../../../core/usePagePermissions';
import { deleteTabelaPreco } from '../api/tabelaPrecoService';
import { TIPOS_TABELA, type TabelaPreco } from '../model/tabelaPreco';
import { useCatalogInvalidation, useTabelasList } from '../queries/hooks';
import { TabelaPrecoModal } from './TabelaPrecoModal';
import { TabelaProdutosModal } from './TabelaProdutosModal';
import { ActionButton, NoPermission, SearchBox, ToolbarActions, errorText, str, serverPaging } from './listKit';
import { formatarMoeda } from '../../../shared/money';

type Row = TabelaPreco & { id: string };

export default function TabelasPrecoPage(_props: PageProps) {
  const perms = usePagePermissions('Wash', 'Tabelas de Preço');
  const list = useListState('Tabelas de Preço');
  const toast = useToast();
  const invalidate = useCatalogInvalidation();
  const [dialog, setDialog] = useState<{ tabela: TabelaPreco | null } | null>(null);
  const [produtosDe, setProdutosDe] = useState<TabelaPreco | null>(null);

  const search = str(list.filters.search);
  const isActive = str(list.filters.isActive) || undefined;
  const flgTipo = str(list.filters.flgTipo) || undefined;
  const query = useTabelasList({
    pageNum: list.pageNum,
    itemsPerPage: list.itemsPerPage,
    search,
    orderBy: list.orderBy,
    filters: { isActive, flgTipo },
  });
  const rows = useMemo(() => withRowIds(query.data?.items ?? [], 'codTabelacao') as Row[], [query.data]);
  // Read through a ref: the products dialog clears 2 s after its own success toast was added.
  const shown = useRef(toast.toasts);
  shown.current = toast.toasts;
  const clearToasts = () => shown.current.forEach((t) => toast.removeToast(t.id));

  const columns: ListColumn<Row>[] = [
    { id: 'codTabelacao', header: 'Código', accessorKey: 'codTabelacao', sortable: true, width: 90 },
    { id: 'desTabelacao', header: 'Descrição', accessorKey: 'desTabelacao', sortable: true },
    {
      id: 'precoTotalKg',
      header: 'Preço Total/Kg',
      accessorKey: 'precoTotalKg',
      sortable: true,
      cell: (v) => (typeof v === 'number' ? formatarMoeda(v) : ''),
    },
    {
      id: 'flgTipo',
      header: 'Tipo',
      accessorKey: 'flgTipo',
      sortable: true,
      cell: (v) => <TipoTabelaBadge flgTipo={v as string} />,
    },
    {
      id: 'observacao',
      header: 'Observação',
      accessorKey: 'observacao',
      cell: (v) => <span className="line-clamp-2 text-muted-foreground">{v as string}</span>,
    },
    {
      id: 'isActive',
      header: 'Status',
      accessorKey: 'isActive',
      sortable: true,
      cell: (v) => <ActiveBadge isActive={v as string} />,
    },
  ];
  if (perms.canEdit || perms.canDelete) {
    columns.push({
      id: 'acoes',
      header: 'Ações',
      width: 140,
      cell: (_v, r) => (
        <div className="flex items-center gap-1">
          {perms.canEdit && (
            <ActionButton title="Editar tabelação" onClick={() => setDialog({ tabela: r })}>
              <Pencil className="h-4 w-4" />
            </ActionButton>
          )}
          {perms.canDelete && (
            <DeleteConfirm
              item={r}
              size="sm"
              title="Excluir Tabelação"
              description="Você está prestes a excluir permanentemente esta tabelação:"
              tooltip="Excluir tabelação"
              getItemName={(t) => t.desTabelacao}
              onDelete={(t) => deleteTabelaPreco(t.codTabelacao)}
              onSuccess={() => {
                toast.success('Tabela de preço excluída com sucesso');
                void invalidate.tabelas();
              }}
              onError={(e) => toast.error(e.message || 'Erro ao deletar tabela de preço')}
            />
          )}
          {perms.canEdit && (
            <ActionButton title="Alterar produtos" onClick={() => setProdutosDe(r)}>
              <Package className="h-4 w-4" />
            </ActionButton>
          )}
        </div>
      ),
    });
  }

  if (!perms.canView) return <NoPermission />;

  return (
    <div className="p-4 sm:p-6">
      <ListTable<Row>
        title="Lista de Tabelações"
        description="Gerencie as tabelações do sistema."
        data={rows}
        columns={columns}
        {...serverPaging(list, query)}
        error={query.error ? errorText(query.error, 'Falha ao carregar tabelas de preço') : null}
        emptyMessage="Nenhuma tabelação encontrada"
        loadingMessage="Carregando tabelações..."
        toolbarFilters={
          <>
            <SearchBox
              value={search}
              placeholder="Buscar tabelação por código ou descrição..."
              onChange={(v) => list.setFilters({ ...list.filters, search: v })}
            />
            <TableFilterPills
              label="Tipo"
              value={flgTipo}
              options={TIPOS_TABELA}
              onChange={(v) => list.setFilters({ ...list.filters, flgTipo: v })}
            />
            <StatusFilter value={isActive} onChange={(v) => list.setFilters({ ...list.filters, isActive: v })} />
            <ToolbarActions
              onRefresh={() => void query.refetch()}
              refreshing={query.isFetching}
              onAdd={perms.canAdd ? () => setDialog({ tabela: null }) : undefined}
            />
          </>
        }
      />
      <TabelaPrecoModal
        open={!!dialog}
        tabela={dialog?.tabela ?? null}
        onClose={() => {
          setDialog(null);
          clearToasts();
        }}
        onSuccess={(m) => {
          toast.success(m);
          void invalidate.tabelas();
        }}
        onError={toast.error}
      />
      <TabelaProdutosModal
        tabela={produtosDe}
        onClose={() => {
          setProdutosDe(null);
          clearToasts();
        }}
        onToast={(m, t) => toast.addToast(m, t)}
        onClearToasts={clearToasts}
      />
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </div>
  );
}
