import { useEffect, useMemo, useState } from 'react';
import { CreditCard, Eye, Tag } from 'lucide-react';
import { ListTable, type ListColumn } from '../../../components/ListTable';
import {
  EMPTY_PAGINATION,
  listQueryOf,
  useListState,
  withRowIds,
  type ListFilters,
} from '../../../components/listState';
import { useListShortcuts } from '../../../components/useListShortcuts';
import { TableFilterPills } from '../../../components/TableFilterPills';
import { ToastContainer, useToast } from '../../../components/Toast';
import {
  DeleteConfirm,
  FormaEntregaBadge,
  SituacaoPagamentoBadge,
  SituacaoPedidoBadge,
} from '../../../components/StatusTag';
import { useSession } from '../../../core/session';
import type { PageProps } from '../../../core/pages';
import { usePagePermissions } from '../../../core/usePagePermissions';
import { FORMA_ENTREGA_OPCOES, SITUACAO_PAGAMENTO_OPCOES, SITUACAO_PEDIDO_OPCOES } from '../model/codigos';
import { formatarMoeda } from '../../../shared/money';
import { formatData, nomeClientePedido, valorTotalPedido, type Pedido } from '../model/pedido';
import { usePedidos, useDeletePedido } from '../queries/pedidoQueries';
import { filtrosPedidos, podeCobrarPedido, PEDIDO_JA_PAGO, textoBuscaPedidos } from '../model/listaPedidos';
import PedidoDetailsModal from './PedidoDetailsModal';
import { CobrancaDialogo, EtiquetasDialogo } from './dialogosExternos';

type Linha = Pedido & { id: string };

/** True while any dialog (e.g. the delete confirmation) is on screen: list keys then stay with it. */
function useDialogoAberto(): boolean {
  const [aberto, setAberto] = useState(false);
  useEffect(() => {
    const verificar = () => setAberto(!!document.body.querySelector('[role="dialog"]'));
    const obs = new MutationObserver(verificar);
    obs.observe(document.body, { childList: true });
    verificar();
    return () => obs.disconnect();
  }, []);
  return aberto;
}

const FILTROS = [
  { key: 'flgSituacaoPedido', label: 'Status do Pedido', opcoes: SITUACAO_PEDIDO_OPCOES },
  { key: 'flgSituacaoPagamento', label: 'Situação do Pagamento', opcoes: SITUACAO_PAGAMENTO_OPCOES },
  { key: 'flgFormaEntrega', label: 'Forma de Entrega', opcoes: FORMA_ENTREGA_OPCOES },
] as const;

const botaoLinha =
  'inline-flex h-8 w-8 items-center justify-center rounded-lg text-muted-foreground transition hover:bg-muted hover:text-foreground focus-visible:outline-2 focus-visible:outline-ring';

export default function PedidosPage({ navigate }: PageProps) {
  const perms = usePagePermissions('Wash', 'Pedidos');
  const session = useSession();
  const podeCobrar = session.canAccessModule('Pagamentos') || session.hasPermission('Pagamentos');
  const lista = useListState('Pedidos');
  const consulta = listQueryOf(lista);
  const filtros = filtrosPedidos(lista.filters);
  const { data, isLoading, isFetching, error, refetch } = usePedidos(
    consulta.pageNum,
    consulta.itemsPerPage,
    textoBuscaPedidos(consulta.defFilter),
    consulta.newOrderBy,
    filtros,
    { enabled: perms.canView },
  );
  const excluir = useDeletePedido();
  const toast = useToast();

  const [foco, setFoco] = useState(0);
  const [detalhesRol, setDetalhesRol] = useState<number | null>(null);
  const [etiquetasRol, setEtiquetasRol] = useState<number | null>(null);
  const [cobrando, setCobrando] = useState<Pedido | null>(null);

  const linhas: Linha[] = useMemo(() => withRowIds(data?.items ?? [], 'rol'), [data]);
  const pagination = data
    ? {
        pageNum: data.pageNum || consulta.pageNum,
        itemsPerPage: data.itemsPerPage || consulta.itemsPerPage,
        totalRecords: data.totalRecords,
        totalPages: data.totalPages,
      }
    : EMPTY_PAGINATION;

  const novoPedido = perms.canAdd && navigate ? () => navigate('Novo Pedido') : undefined;

  const excluirPedido = async (p: Pedido) => {
    await excluir.mutateAsync(p.rol);
  };
  const aoExcluir = () => toast.success('Pedido excluído com sucesso');
  const falhaExcluir = (e: Error) => toast.error(e.message || 'Falha ao deletar pedido');

  const cobrar = (p: Pedido) => {
    if (!podeCobrarPedido(p)) {
      toast.error(PEDIDO_JA_PAGO);
      return;
    }
    setCobrando(p);
  };

  const dialogoNaTela = useDialogoAberto();
  const algumDialogo = detalhesRol !== null || etiquetasRol !== null || cobrando !== null || dialogoNaTela;
  useListShortcuts({
    itemCount: linhas.length,
    focusedIndex: Math.min(foco, Math.max(0, linhas.length - 1)),
    setFocusedIndex: setFoco,
    onEnter: (i) => linhas[i] && setDetalhesRol(linhas[i].rol),
    onEdit: (i) => linhas[i] && setDetalhesRol(linhas[i].rol),
    onNew: novoPedido,
    onDelete: perms.canDelete
      ? (i) => {
          const p = linhas[i];
          if (p)
            excluirPedido(p).then(aoExcluir, (e: unknown) =>
              falhaExcluir(e instanceof Error ? e : new Error('Falha ao deletar pedido')),
            );
        }
      : undefined,
    onF2: podeCobrar ? (i) => linhas[i] && cobrar(linhas[i]) : undefined,
    isActive: perms.canView && !algumDialogo,
  });

  if (!perms.canView) {
    return <p className="p-6 text-sm text-muted-foreground">Você não tem permissão para visualizar esta página.</p>;
  }

  const colunas: ListColumn<Linha>[] = [
    { id: 'rol', header: 'ROL', accessorKey: 'rol', sortable: true, width: 80 },
    { id: 'nomeCliente', header: 'Cliente', sortable: true, width: 120, cell: (_v, p) => nomeClientePedido(p) },
    {
      id: 'valor',
      header: 'Valor',
      sortable: true,
      width: 120,
      cell: (_v, p) => <span className="whitespace-nowrap tabular-nums">{formatarMoeda(valorTotalPedido(p))}</span>,
    },
    { id: 'dtaEmissao', header: 'Data Emissão', sortable: true, cell: (_v, p) => formatData(p.dtaEmissao) },
    { id: 'dtaPrazo', header: 'Data Prazo', sortable: true, cell: (_v, p) => formatData(p.dtaPrazo, '-') },
    {
      id: 'flgSituacaoPedido',
      header: 'Status',
      sortable: true,
      cell: (_v, p) => <SituacaoPedidoBadge flgSituacaoPedido={p.flgSituacaoPedido} />,
    },
    {
      id: 'flgSituacaoPagamento',
      header: 'Pagamento',
      sortable: true,
      cell: (_v, p) => <SituacaoPagamentoBadge flgSituacaoPagamento={p.flgSituacaoPagamento} />,
    },
    {
      id: 'flgFormaEntrega',
      header: 'Entrega',
      sortable: true,
      cell: (_v, p) => <FormaEntregaBadge flgFormaEntrega={p.flgFormaEntrega} />,
    },
    {
      id: 'actions',
      header: 'Ações',
      cell: (_v, p) => (
        <div className="flex items-center gap-0.5">
          <button
            type="button"
            className={botaoLinha}
            title="Visualizar pedido"
            aria-label="Visualizar pedido"
            onClick={() => setDetalhesRol(p.rol)}
          >
            <Eye className="h-4 w-4" />
          </button>
          <button
            type="button"
            className={botaoLinha}
            title="Imprimir etiquetas"
            aria-label="Imprimir etiquetas"
            onClick={() => setEtiquetasRol(p.rol)}
          >
            <Tag className="h-4 w-4" />
          </button>
          {podeCobrar && podeCobrarPedido(p) && (
            <button
              type="button"
              className={botaoLinha}
              title="Realizar cobrança"
              aria-label="Realizar cobrança"
              onClick={() => cobrar(p)}
            >
              <CreditCard className="h-4 w-4" />
            </button>
          )}
          {perms.canDelete && (
            <DeleteConfirm
              item={p}
              size="sm"
              variant="ghost"
              tooltip="Excluir pedido"
              title="Excluir Pedido"
              description="Você está prestes a excluir permanentemente este pedido:"
              getItemName={(x) => `Pedido ROL ${x.rol}`}
              onDelete={excluirPedido}
              onSuccess={aoExcluir}
              onError={falhaExcluir}
            />
          )}
        </div>
      ),
    },
  ];

  const mudarFiltro = (key: string, valor: string | undefined) => {
    const next: ListFilters = { ...lista.filters, [key]: valor };
    lista.setFilters(next);
    setFoco(0);
  };

  return (
    <div className="p-4 md:p-6">
      <ListTable<Linha>
        data={linhas}
        columns={colunas}
        pagination={pagination}
        onPageChange={(n) => {
          lista.setPageNum(n);
          setFoco(0);
        }}
        onItemsPerPageChange={(n) => {
          lista.setItemsPerPage(n);
          setFoco(0);
        }}
        filters={lista.filters}
        onFiltersChange={(f) => {
          lista.setFilters(f);
          setFoco(0);
        }}
        onSortChange={(col, dir) => lista.handleSort(col, dir)}
        useLocalSort={false}
        isLoading={isLoading}
        error={error ? error.message || 'Falha ao carregar pedidos' : null}
        title="Lista de Pedidos"
        description="Gerencie os pedidos do sistema."
        showSearch
        searchPlaceholder="Buscar pedido por ROL, cliente ou status..."
        useStatusFilter={false}
        showAddButton={!!novoPedido}
        canAdd={perms.canAdd}
        addButtonText="Novo Pedido"
        onAddClick={novoPedido}
        emptyMessage="Nenhum pedido encontrado"
        loadingMessage="Carregando pedidos..."
        onRefresh={() => void refetch()}
        isRefreshing={isFetching && !isLoading}
        focusedIndex={linhas.length ? Math.min(foco, linhas.length - 1) : -1}
        toolbarFilters={FILTROS.map((f) => (
          <TableFilterPills
            key={f.key}
            label={f.label}
            value={typeof lista.filters[f.key] === 'string' ? (lista.filters[f.key] as string) : undefined}
            options={f.opcoes.map((o) => ({ value: o.codigo, label: o.label, description: o.label }))}
            onChange={(v) => mudarFiltro(f.key, v)}
          />
        ))}
      />

      {detalhesRol !== null && (
        <PedidoDetailsModal
          open
          rol={detalhesRol}
          readOnly={!perms.canEdit}
          onClose={() => setDetalhesRol(null)}
          notify={(tipo, texto) => (tipo === 'success' ? toast.success(texto) : toast.error(texto))}
        />
      )}
      <EtiquetasDialogo open={etiquetasRol !== null} rol={etiquetasRol ?? 0} onClose={() => setEtiquetasRol(null)} />
      <CobrancaDialogo
        open={cobrando !== null}
        rol={cobrando?.rol ?? 0}
        valorPendente={cobrando ? valorTotalPedido(cobrando) : 0}
        cliente={
          cobrando
            ? {
                codCliente: cobrando.codCliente || cobrando.cliente?.codCliente || 0,
                nome: nomeClientePedido(cobrando, 'Cliente'),
              }
            : null
        }
        onClose={() => setCobrando(null)}
        onPagamentoRealizado={() => {
          setCobrando(null);
          void refetch();
          toast.success('Pagamento registrado com sucesso!');
        }}
      />
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </div>
  );
}
