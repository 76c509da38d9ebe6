import { Suspense, useMemo, useState } from 'react';
import { Download, Eye, Loader2, RefreshCw, Search } from 'lucide-react';
import { ListTable, type ListColumn } from '../../../components/ListTable';
import { TableFilterPills } from '../../../components/TableFilterPills';
import { ToastContainer, useToast } from '../../../components/Toast';
import { EMPTY_PAGINATION, useListState } from '../../../components/listState';
import { useListShortcuts } from '../../../components/useListShortcuts';
import { buttonClass } from '../../../components/Dialog';
import type { PageProps } from '../../../core/pages';
import { dialogoRegistrado } from '../../../core/dialogos';
import { usePagePermissions } from '../../../core/usePagePermissions';
import { salvarPlanilha } from '../api/planilha';
import { type TransacaoPagamento } from '../model/pagamento';
import { formatarMoeda } from '../../../shared/money';
import {
  COLUNAS_EXPORTACAO,
  FILTRO_FORMA,
  FILTRO_STATUS,
  corStatus,
  formatarData,
  isRecarga,
  linhasExportacao,
  nomeArquivoExportacao,
  queryTransacoes,
  textoForma,
  textoParcelas,
  textoStatus,
} from '../model/transacoes';
import { useTransacoesPagamento } from '../queries/pagamentoQueries';
import TransacaoDetalhesModal from './TransacaoDetalhesModal';

/** What the order's details dialog takes from this screen; the frame hands the dialog down. */
interface DetalhesPedidoProps {
  open: boolean;
  onClose: () => void;
  rol: number;
  readOnly?: boolean;
}

function DetalhesPedido(props: DetalhesPedidoProps) {
  const Detalhes = dialogoRegistrado<DetalhesPedidoProps>('detalhesPedido');
  return <Detalhes {...props} />;
}

const vazio = <span className="text-muted-foreground">—</span>;

const COLUNAS: ListColumn<TransacaoPagamento>[] = [
  {
    id: 'rol',
    header: 'Pedido',
    width: 130,
    sortable: true,
    cell: (_, t) =>
      isRecarga(t) ? (
        <span className="inline-flex rounded-full bg-blue-500/10 px-2 py-0.5 text-xs font-medium text-blue-700 dark:text-blue-300">
          Recarga
        </span>
      ) : (
        <span className="font-medium">{t.rol}</span>
      ),
  },
  {
    id: 'valorPago',
    header: 'Valor',
    width: 120,
    sortable: true,
    cell: (_, t) => <span className="tabular-nums">{formatarMoeda(t.valorPago)}</span>,
  },
  { id: 'formaPagamento', header: 'Forma', width: 110, sortable: true, cell: (_, t) => textoForma(t) },
  { id: 'bandeira', header: 'Bandeira', width: 100, sortable: true, cell: (_, t) => t.bandeira || vazio },
  { id: 'parcelas', header: 'Parcelas', width: 80, sortable: true, cell: (_, t) => textoParcelas(t.parcelas) },
  {
    id: 'status',
    header: 'Status',
    width: 120,
    sortable: true,
    cell: (_, t) => (
      <span className="inline-flex items-center gap-2 whitespace-nowrap">
        <span aria-hidden className={`h-2 w-2 shrink-0 rounded-full ${corStatus(t.status)}`} data-status={t.status} />
        {textoStatus(t)}
      </span>
    ),
  },
  { id: 'dtaTransacao', header: 'Data', sortable: true, cell: (_, t) => formatarData(t.dtaTransacao) },
  { id: 'dtaConfirmacao', header: 'Confirmação', sortable: true, cell: (_, t) => formatarData(t.dtaConfirmacao) },
  {
    id: 'nsuTransacao',
    header: 'NSU',
    width: 100,
    cell: (_, t) => (t.nsuTransacao ? <span className="font-mono text-xs">{t.nsuTransacao}</span> : vazio),
  },
  { id: 'updatedBy', header: 'Operador', width: 100, sortable: true, cell: (_, t) => t.updatedBy || vazio },
];

export default function TransacoesPagamentoPage(_props: PageProps) {
  const { canView } = usePagePermissions('Wash', 'Pagamentos');
  if (!canView) {
    return (
      <p className="rounded-lg border bg-card p-6 text-sm text-muted-foreground">
        Você não tem permissão para visualizar esta página.
      </p>
    );
  }
  return <Transacoes />;
}

function Transacoes() {
  const estado = useListState('transacoes-pagamento');
  const { filters, pageNum, itemsPerPage, orderBy } = estado;
  const query = useMemo(
    () => queryTransacoes({ filters, pageNum, itemsPerPage, orderBy }),
    [filters, pageNum, itemsPerPage, orderBy],
  );
  const lista = useTransacoesPagamento(query);
  const { toasts, removeToast, error: erroToast, success } = useToast();
  const [detalhe, setDetalhe] = useState<TransacaoPagamento | null>(null);
  const [pedidoAberto, setPedidoAberto] = useState<number | null>(null);
  const [exportando, setExportando] = useState(false);
  const [foco, setFoco] = useState(-1);

  const linhas = lista.data?.items ?? [];
  const paginacao = lista.data
    ? {
        pageNum: lista.data.pageNum || estado.pageNum,
        itemsPerPage: lista.data.itemsPerPage || estado.itemsPerPage,
        totalRecords: lista.data.totalRecords,
        totalPages: lista.data.totalPages,
      }
    : EMPTY_PAGINATION;
  const search = typeof estado.filters.search === 'string' ? estado.filters.search : '';
  const [campoOrdem, direcao] = estado.orderBy.split(' ');

  useListShortcuts({
    itemCount: linhas.length,
    focusedIndex: foco,
    setFocusedIndex: setFoco,
    onEnter: (i) => linhas[i] && setDetalhe(linhas[i]),
    isActive: !detalhe && pedidoAberto === null,
  });

  const setFiltro = (chave: string, valor: string | undefined) =>
    estado.setFilters({ ...estado.filters, [chave]: valor });

  const exportar = async () => {
    if (linhas.length === 0 || exportando) return;
    setExportando(true);
    try {
      await salvarPlanilha({
        nomeArquivo: nomeArquivoExportacao(new Date()),
        aba: 'Dados',
        linhas: linhasExportacao(linhas),
        larguras: COLUNAS_EXPORTACAO.map((c) => c.width),
      });
      success(`${linhas.length} transações exportadas.`);
    } catch (err) {
      console.error('Erro ao exportar transações:', err);
      erroToast('Falha ao exportar a planilha');
    } finally {
      setExportando(false);
    }
  };

  return (
    <div className="space-y-4">
      <ListTable<TransacaoPagamento>
        title="Transações de Pagamento"
        description="Histórico de todas as transações financeiras do sistema."
        data={linhas}
        columns={COLUNAS}
        actions={[
          {
            id: 'detalhes',
            icon: <Eye className="h-4 w-4" />,
            tooltip: 'Ver detalhes da transação',
            onClick: setDetalhe,
          },
        ]}
        pagination={paginacao}
        onPageChange={estado.setPageNum}
        onItemsPerPageChange={estado.setItemsPerPage}
        filters={estado.filters}
        onSortChange={estado.handleSort}
        initialSort={campoOrdem ? { id: campoOrdem, direction: direcao === 'desc' ? 'desc' : 'asc' } : null}
        useLocalSort={false}
        showSearch={false}
        showAddButton={false}
        useStatusFilter={false}
        isLoading={lista.isLoading}
        error={lista.error instanceof Error ? lista.error.message : null}
        loadingMessage="Carregando transações..."
        emptyMessage="Nenhuma transação encontrada"
        focusedIndex={foco}
        toolbarFilters={
          <>
            <div className="flex w-full flex-wrap items-center gap-3">
              <div className="relative min-w-64 flex-1">
                <Search
                  aria-hidden
                  className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground"
                />
                <input
                  type="search"
                  value={search}
                  placeholder="Buscar por GUID, ROL, NSU, valor..."
                  aria-label="Buscar transações"
                  onChange={(e) => setFiltro('search', e.target.value)}
                  className="h-9 w-full rounded-lg border border-input bg-background pl-9 pr-3 text-sm outline-none focus:ring-2 focus:ring-ring/40"
                />
              </div>
              <button
                type="button"
                onClick={() => void lista.refetch()}
                disabled={lista.isFetching}
                title="Atualizar lista"
                aria-label="Atualizar lista"
                className="inline-flex h-9 w-9 items-center justify-center rounded-lg border bg-background transition hover:bg-accent disabled:pointer-events-none disabled:opacity-40"
              >
                <RefreshCw
                  aria-hidden
                  className={`h-4 w-4 ${lista.isRefetching && !lista.isLoading ? 'animate-spin' : ''}`}
                />
              </button>
              <button
                type="button"
                className={buttonClass.secondary}
                disabled={linhas.length === 0 || exportando}
                onClick={() => void exportar()}
              >
                {exportando ? (
                  <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
                ) : (
                  <Download aria-hidden className="h-4 w-4" />
                )}
                Exportar Excel
              </button>
            </div>
            <div className="flex w-full flex-wrap gap-3">
              <TableFilterPills
                label="Status"
                value={(estado.filters.status as string) ?? null}
                options={FILTRO_STATUS}
                onChange={(v) => setFiltro('status', v)}
              />
              <TableFilterPills
                label="Forma de Pagamento"
                value={(estado.filters.formaPagamento as string) ?? null}
                options={FILTRO_FORMA}
                onChange={(v) => setFiltro('formaPagamento', v)}
              />
            </div>
          </>
        }
      />
      <TransacaoDetalhesModal
        transacao={detalhe}
        onClose={() => setDetalhe(null)}
        onAbrirPedido={(rol) => {
          setDetalhe(null);
          setPedidoAberto(rol);
        }}
      />
      {pedidoAberto !== null && (
        <Suspense fallback={null}>
          <DetalhesPedido open readOnly onClose={() => setPedidoAberto(null)} rol={pedidoAberto} />
        </Suspense>
      )}
      <ToastContainer toasts={toasts} removeToast={removeToast} />
    </div>
  );
}
