import { useMemo, useState } from 'react';
import { Image as ImageIcon, Pencil } from 'lucide-react';
import ListTable, { type ListColumn } from '../../../components/ListTable';
import { useListState, withRowIds } from '../../../components/listState';
import { ActiveBadge, DeleteConfirm } from '../../../components/StatusTag';
import { StatusFilter } from '../../../components/StatusFilter';
import { ToastContainer, useToast } from '../../../components/Toast';
import type { PageProps } from '../../../core/pages';
import { usePagePermissions } from '../../../core/usePagePermissions';
import { deleteProduto } from '../api/produtoService';
import { formatarMoeda } from '../../../shared/money';
import type { Produto } from '../model/produto';
import { useCatalogInvalidation, useProdutosList } from '../queries/hooks';
import { FotoProdutoModal } from './FotoProdutoModal';
import { ProdutoModal } from './ProdutoModal';
import { ActionButton, NoPermission, SearchBox, ToolbarActions, errorText, str, serverPaging } from './listKit';

type Row = Produto & { id: string };

export default function ProdutosPage(_props: PageProps) {
  const perms = usePagePermissions('Wash', 'Produtos');
  const list = useListState('Produtos');
  const toast = useToast();
  const invalidate = useCatalogInvalidation();
  const [dialog, setDialog] = useState<{ produto: Produto | null } | null>(null);
  const [foto, setFoto] = useState<string | null>(null);

  const search = str(list.filters.search);
  const isActive = str(list.filters.isActive) || undefined;
  const query = useProdutosList({
    pageNum: list.pageNum,
    itemsPerPage: list.itemsPerPage,
    search,
    orderBy: list.orderBy,
    filters: { isActive },
  });
  const rows = useMemo(() => withRowIds(query.data?.items ?? [], 'codProduto') as Row[], [query.data]);

  const hasPhoto = rows.some((r) => !!r.urlImagem);
  const showActions = perms.canEdit || perms.canDelete || hasPhoto;

  const columns: ListColumn<Row>[] = [
    { id: 'codProduto', header: 'Código', accessorKey: 'codProduto', sortable: true, width: 90 },
    { id: 'desProduto', header: 'Descrição', accessorKey: 'desProduto', sortable: true },
    {
      id: 'precoPadrao',
      header: 'Preço Padrão',
      accessorKey: 'precoPadrao',
      sortable: true,
      cell: (v) => formatarMoeda(v as number),
    },
    {
      id: 'isActive',
      header: 'Status',
      accessorKey: 'isActive',
      sortable: true,
      cell: (v) => <ActiveBadge isActive={v as string} />,
    },
  ];
  if (showActions) {
    columns.push({
      id: 'acoes',
      header: 'Ações',
      width: 140,
      cell: (_v, r) => (
        <div className="flex items-center gap-1">
          {r.urlImagem && (
            <ActionButton title="Ver foto do produto" onClick={() => setFoto(r.urlImagem!)}>
              <ImageIcon className="h-4 w-4" />
            </ActionButton>
          )}
          {perms.canEdit && (
            <ActionButton title="Editar Produto" onClick={() => setDialog({ produto: r })}>
              <Pencil className="h-4 w-4" />
            </ActionButton>
          )}
          {perms.canDelete && (
            <DeleteConfirm
              item={r}
              size="sm"
              title="Excluir Produto"
              description="Você está prestes a excluir permanentemente este produto:"
              tooltip="Excluir produto"
              getItemName={(p) => p.desProduto}
              onDelete={(p) => deleteProduto(p.codProduto)}
              onSuccess={() => {
                toast.success('Produto excluído com sucesso');
                void invalidate.produtos();
              }}
              onError={(e) => toast.error(e.message || 'Erro ao deletar produto')}
            />
          )}
        </div>
      ),
    });
  }

  if (!perms.canView) return <NoPermission />;

  const fotoTitulo = rows.find((r) => r.urlImagem === foto)?.desProduto || 'Foto do Produto';

  return (
    <div className="p-4 sm:p-6">
      <ListTable<Row>
        title="Lista de Produtos"
        description="Gerencie os produtos do sistema."
        data={rows}
        columns={columns}
        {...serverPaging(list, query)}
        error={query.error ? errorText(query.error, 'Falha ao carregar produtos') : null}
        emptyMessage="Nenhum produto encontrado"
        loadingMessage="Carregando produtos..."
        toolbarFilters={
          <>
            <SearchBox
              value={search}
              placeholder="Buscar produto por código ou descrição..."
              onChange={(v) => list.setFilters({ ...list.filters, search: v })}
            />
            <StatusFilter value={isActive} onChange={(v) => list.setFilters({ ...list.filters, isActive: v })} />
            <ToolbarActions
              onRefresh={() => void query.refetch()}
              refreshing={query.isFetching}
              onAdd={perms.canAdd ? () => setDialog({ produto: null }) : undefined}
            />
          </>
        }
      />
      <ProdutoModal
        open={!!dialog}
        produto={dialog?.produto ?? null}
        onClose={() => setDialog(null)}
        onSuccess={(m) => {
          toast.success(m);
          const cod = dialog?.produto?.codProduto;
          void (cod ? invalidate.produto(cod) : invalidate.produtos());
        }}
        onError={toast.error}
      />
      <FotoProdutoModal url={foto} titulo={fotoTitulo} onClose={() => setFoto(null)} />
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </div>
  );
}
