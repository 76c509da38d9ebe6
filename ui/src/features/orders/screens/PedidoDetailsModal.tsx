import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import {
  AlertTriangle,
  CalendarDays,
  Clock,
  CreditCard,
  DollarSign,
  Loader2,
  MapPin,
  Package,
  Printer,
  Truck,
  User,
} from 'lucide-react';
import { CampoValor } from '../../../components/CampoValor';
import { Dialog, buttonClass, inputClass } from '../../../components/Dialog';
import { ToastContainer, useToast } from '../../../components/Toast';
import { useSession } from '../../../core/session';
import * as pedidoService from '../api/pedidoService';
import { getClientePedido, getResumoPagamentoPedido } from '../api/detalhesRelacionados';
import {
  getFormaEntregaLabel,
  getSituacaoPagamentoLabel,
  getSituacaoPedidoLabel,
  getCorNome,
  getTipoServicoLabel,
  SEM_VALOR,
} from '../model/codigos';
import {
  alteracoesPendentes,
  CHIPS_PENDENCIA,
  contarPendencias,
  corposAlteracao,
  edicaoAposRecarga,
  edicaoInicial,
  entregaAtual,
  enderecosAtivos,
  FALHA_SALVAR_PADRAO,
  formatarDataHoraDetalhe,
  lerValorPago,
  mensagemSucessoSalvar,
  pendenteParaCobranca,
  rotuloEndereco,
  rotuloEntrega,
  rotuloPagamento,
  rotuloStatusPedido,
  sugerirValorPago,
  textoContagemAlteracoes,
  textoHorasDesde,
  textoPendencias,
  textoUsuariosEnvolvidos,
  tituloTimeline,
  transicoesPermitidas,
  validarEdicao,
  valorAlteracaoTexto,
  type EdicaoPedido,
  type ErrosEdicao,
  type Painel,
  type ResumoPagamentoPedido,
} from '../model/detalhesPedido';
import { podeCobrarPedido } from '../model/listaPedidos';
import { formatarMoeda, formatarNumero } from '../../../shared/money';
import {
  fotoLinha,
  isPesagem,
  nomeClientePedido,
  precoLinha,
  valorTotalPedido,
  type Pedido,
  type PedidoCliente,
  type PedidoEntrega,
  type PedidoHistorico,
  type PedidoTimelineResumo,
} from '../model/pedido';
import { invalidarPedidos, pedidoKeys } from '../queries/pedidoQueries';
import { CobrancaDialogo } from './dialogosExternos';
import { AVISO_LIMITE_OBSERVACAO, LIMITE_OBSERVACAO } from '../../../shared/limites';
import ReciboServicoModal from './ReciboServicoModal';

export interface PedidoDetailsModalProps {
  open: boolean;
  onClose: () => void;
  rol: number;
  /** Hides every action: "Ações", receipt, charge, saving and F2. */
  readOnly?: boolean;
  /** Called after changes were saved or a payment was approved. */
  onStatusUpdated?: () => void;
  /** Shows a message to the user; without it the dialog shows its own toasts. */
  notify?: (tipo: 'success' | 'error', texto: string) => void;
}

type Aba = 'geral' | 'produtos' | 'timeline' | 'detalhes';
const ABAS: { id: Aba; label: string }[] = [
  { id: 'geral', label: 'Geral' },
  { id: 'produtos', label: 'Produtos' },
  { id: 'timeline', label: 'Timeline' },
  { id: 'detalhes', label: 'Detalhes' },
];

interface Cor {
  bg: string;
  fg: string;
  borda?: string;
}
const MUTED: Cor = { bg: 'hsl(var(--muted))', fg: 'hsl(var(--muted-foreground))' };
const COR_STATUS: Record<string, Cor> = {
  E: { bg: '#ecfdf5', fg: '#047857', borda: '#a7f3d0' },
  S: { bg: '#eff6ff', fg: '#1d4ed8', borda: '#bfdbfe' },
  C: { bg: '#fef2f2', fg: '#b91c1c', borda: '#fecaca' },
};
const COR_PAGAMENTO: Record<string, Cor> = {
  P: { bg: '#fef9c3', fg: '#854d0e' },
  C: { bg: '#dcfce7', fg: '#166534' },
  I: { bg: '#ffedd5', fg: '#9a3412' },
};
const COR_ENTREGA: Record<string, Cor> = {
  R: { bg: '#dbeafe', fg: '#1e40af' },
  E: { bg: '#f3e8ff', fg: '#6b21a8' },
  N: { bg: '#f3f4f6', fg: '#374151' },
};
const CARTAO_TIMELINE: Record<string, { bg: string; borda: string; icone: string; Icone: typeof Package }> = {
  STATUS_PEDIDO: { bg: '#eff6ff', borda: '#bfdbfe', icone: '#2563eb', Icone: Package },
  STATUS_PAGAMENTO: { bg: '#ecfdf5', borda: '#a7f3d0', icone: '#059669', Icone: CreditCard },
  STATUS_FORMA_ENTREGA: { bg: '#faf5ff', borda: '#e9d5ff', icone: '#9333ea', Icone: Truck },
  VALOR_TOTAL: { bg: '#fffbeb', borda: '#fde68a', icone: '#d97706', Icone: DollarSign },
};
const CARTAO_OUTRO = { bg: '#f9fafb', borda: '#e5e7eb', icone: '#4b5563', Icone: Clock };

function Pilula({ cor, children, testId }: { cor: Cor | undefined; children: ReactNode; testId?: string }) {
  const c = cor ?? MUTED;
  return (
    <span
      data-testid={testId}
      className="inline-flex items-center whitespace-nowrap rounded-full px-2.5 py-0.5 text-xs font-semibold"
      style={{ background: c.bg, color: c.fg, border: c.borda ? `1px solid ${c.borda}` : undefined }}
    >
      {children}
    </span>
  );
}

function digitandoEm(alvo: EventTarget | null): boolean {
  return (
    alvo instanceof HTMLElement &&
    (alvo.tagName === 'INPUT' || alvo.tagName === 'TEXTAREA' || alvo.tagName === 'SELECT' || alvo.isContentEditable)
  );
}

const erroTexto = (e: unknown, padrao: string) => (e instanceof Error && e.message ? e.message : padrao);
const labelCls = 'mb-1 block text-xs font-medium text-muted-foreground';
const painelCls = 'space-y-3 rounded-lg border bg-card p-4';

export default function PedidoDetailsModal({
  open,
  onClose,
  rol,
  readOnly = false,
  onStatusUpdated,
  notify,
}: PedidoDetailsModalProps) {
  if (!open) return null;
  return (
    <Conteudo
      key={rol}
      rol={rol}
      onClose={onClose}
      readOnly={readOnly}
      onStatusUpdated={onStatusUpdated}
      notify={notify}
    />
  );
}

// Mounted only while open: closing forgets everything (edits, histories, tab).
function Conteudo({
  rol,
  onClose,
  readOnly,
  onStatusUpdated,
  notify,
}: Omit<PedidoDetailsModalProps, 'open'> & { readOnly: boolean }) {
  const qc = useQueryClient();
  const toast = useToast();
  const avisar = useCallback(
    (tipo: 'success' | 'error', texto: string) =>
      notify ? notify(tipo, texto) : tipo === 'success' ? toast.success(texto) : toast.error(texto),
    [notify, toast],
  );
  const session = useSession();
  const podeCobrar = session.canAccessModule('Pagamentos') || session.hasPermission('Pagamentos');

  // Opening always reads afresh; the three first reads run together.
  const fresco = { staleTime: 0, refetchOnMount: 'always' as const, refetchOnWindowFocus: false, retry: false };
  const qPedido = useQuery({
    queryKey: pedidoKeys.detail(rol),
    queryFn: () => pedidoService.getPedidoById(rol),
    ...fresco,
  });
  const qTimeline = useQuery({
    queryKey: pedidoKeys.timeline(rol),
    queryFn: () => pedidoService.getPedidoTimelineResumida(rol),
    ...fresco,
  });
  const qEntregas = useQuery({
    queryKey: pedidoKeys.entregas(rol),
    queryFn: () => pedidoService.getPedidoEntregas(rol),
    ...fresco,
  });
  const prontos = [qPedido, qTimeline, qEntregas];
  const falhaCarga = prontos.find((q) => q.isError)?.error;
  const carregado = prontos.every((q) => q.isSuccess && q.isFetchedAfterMount);
  const pedido = qPedido.data;
  const entregas = qEntregas.data;
  const timeline = qTimeline.data;

  // Then the payment summary, then the customer: failures only logged.
  const qResumo = useQuery({
    queryKey: [...pedidoKeys.all, 'resumoPagamento', rol],
    queryFn: () => getResumoPagamentoPedido(rol),
    enabled: carregado,
    ...fresco,
  });
  const resumo: ResumoPagamentoPedido | undefined = qResumo.data;
  const codCliente = pedido?.cliente?.codCliente;
  const qCliente = useQuery({
    queryKey: ['clientes', 'detalhePedido', codCliente ?? 0],
    queryFn: () => getClientePedido(codCliente!),
    enabled: carregado && !!codCliente && (qResumo.isFetched || qResumo.isError),
    ...fresco,
  });
  const cliente: PedidoCliente | undefined = qCliente.data;

  const [aba, setAba] = useState<Aba>('geral');
  const [edicao, setEdicao] = useState<EdicaoPedido | null>(null);
  const [erros, setErros] = useState<ErrosEdicao>({});
  const [falhas, setFalhas] = useState<Partial<Record<Painel, string>>>({});
  const [confirmando, setConfirmando] = useState(false);
  const [salvando, setSalvando] = useState(false);
  const [cobrancaAberta, setCobrancaAberta] = useState(false);
  const [pendenteCobranca, setPendenteCobranca] = useState<number | undefined>(undefined);
  const [reciboAberto, setReciboAberto] = useState(false);

  // Panels whose last save failed keep what the user typed across a reload; the status is suggested
  // only on opening.
  const falhasRef = useRef(falhas);
  falhasRef.current = falhas;
  useEffect(() => {
    if (!pedido || !entregas) return;
    setEdicao((atual) => {
      const nova = edicaoInicial(pedido, entregas, qc.getQueryData([...pedidoKeys.all, 'resumoPagamento', rol]));
      return atual ? edicaoAposRecarga(atual, nova, falhasRef.current, pedido.flgSituacaoPedido) : nova;
    });
    setErros({});
    setConfirmando(false);
  }, [pedido, entregas, qc, rol]);

  // The summary arrives after the edit values: fill the paid amount then.
  useEffect(() => {
    if (resumo) setEdicao((e) => (e ? sugerirValorPago(e, resumo) : e));
  }, [resumo]);

  const pendentes = useMemo(
    () =>
      edicao && pedido
        ? alteracoesPendentes(edicao, pedido, entregas)
        : { status: false, entrega: false, pagamento: false },
    [edicao, pedido, entregas],
  );
  const nPendentes = contarPendencias(pendentes);

  const mudar = (parcial: Partial<EdicaoPedido>) => setEdicao((e) => (e ? { ...e, ...parcial } : e));

  const salvar = async () => {
    if (!edicao || !pedido || salvando) return;
    setErros({});
    setFalhas({});
    const errosNovos = validarEdicao(edicao, pendentes);
    const primeiro = Object.values(errosNovos)[0];
    if (primeiro) {
      setErros(errosNovos);
      avisar('error', primeiro);
      return;
    }
    if (pendentes.status && edicao.novoStatus === 'C' && !confirmando) {
      setConfirmando(true);
      return;
    }
    const corpos = corposAlteracao(edicao, pendentes);
    const tarefas: [Painel, () => Promise<string>][] = [];
    if (corpos.status) tarefas.push(['status', () => pedidoService.updatePedidoStatus(rol, corpos.status!)]);
    if (corpos.entrega) tarefas.push(['entrega', () => pedidoService.updateFormaEntrega(rol, corpos.entrega!)]);
    if (corpos.pagamento) tarefas.push(['pagamento', () => pedidoService.updatePagamento(rol, corpos.pagamento!)]);
    if (tarefas.length === 0) return;

    setSalvando(true);
    const ordemFalhas: string[] = [];
    try {
      const resultados = await Promise.allSettled(
        tarefas.map(([, fazer]) =>
          fazer().catch((e: unknown) => {
            ordemFalhas.push(erroTexto(e, ''));
            throw e;
          }),
        ),
      );
      const novasFalhas: Partial<Record<Painel, string>> = {};
      const mensagens: string[] = [];
      resultados.forEach((r, i) => {
        const painel = tarefas[i][0];
        if (r.status === 'fulfilled') mensagens.push(r.value);
        else novasFalhas[painel] = erroTexto(r.reason, FALHA_SALVAR_PADRAO);
      });
      const houveFalha = Object.keys(novasFalhas).length > 0;
      if (houveFalha) {
        // What succeeded is on the server: stop counting it as pending before the reload lands, so
        // a second save can never send it again (a paid amount would be recorded twice).
        falhasRef.current = novasFalhas;
        setFalhas(novasFalhas);
        setEdicao((e) =>
          e
            ? {
                ...e,
                ...(!novasFalhas.status && corpos.status ? { novoStatus: '', observacaoStatus: '' } : {}),
                ...(!novasFalhas.entrega && corpos.entrega
                  ? { novaForma: '', codEndereco: null, observacaoEntrega: '' }
                  : {}),
                ...(!novasFalhas.pagamento && corpos.pagamento
                  ? { novaSituacaoPagamento: '', valorPago: '', comprovante: '' }
                  : {}),
              }
            : e,
        );
        avisar('error', ordemFalhas.find((t) => !!t) || FALHA_SALVAR_PADRAO);
        if (mensagens.length > 0) {
          await invalidarPedidos(qc, rol);
          onStatusUpdated?.();
        }
      } else {
        avisar('success', mensagemSucessoSalvar(mensagens));
        void invalidarPedidos(qc, rol);
        onStatusUpdated?.();
        onClose();
      }
    } finally {
      setSalvando(false);
      setConfirmando(false);
    }
  };

  const abrirCobranca = async () => {
    if (!pedido) return;
    let pendente: number | undefined;
    if (pedido.flgSituacaoPagamento === 'I') {
      try {
        pendente = pendenteParaCobranca('I', valorTotalPedido(pedido), await getResumoPagamentoPedido(rol));
      } catch {
        pendente = undefined;
      }
    } else {
      pendente = pendenteParaCobranca(pedido.flgSituacaoPagamento, valorTotalPedido(pedido), resumo);
    }
    setPendenteCobranca(pendente);
    setCobrancaAberta(true);
  };

  // The charge dialog stays on its result, where the clerk may still ask for the receipt.
  const pagamentoAprovado = async (r: { valorPago: number }) => {
    mudar({ novaSituacaoPagamento: 'C' });
    avisar('success', `Pagamento de ${formatarMoeda(r.valorPago)} aprovado!`);
    try {
      await invalidarPedidos(qc, rol);
    } catch (e) {
      console.error('Erro ao recarregar pedido após pagamento:', e);
    }
    onStatusUpdated?.();
  };

  // F2 charges while no sub-dialog is open and the focus is not in a field.
  const podeF2 = !readOnly && podeCobrar && !cobrancaAberta && !reciboAberto && !!pedido;
  const abrirRef = useRef(abrirCobranca);
  abrirRef.current = abrirCobranca;
  useEffect(() => {
    if (!podeF2) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'F2' || digitandoEm(e.target)) return;
      e.preventDefault();
      if (pedido && podeCobrarPedido(pedido)) void abrirRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [podeF2, pedido]);

  const statusAtual = pedido?.flgSituacaoPedido ?? '';
  const titulo = (
    <span className="flex flex-wrap items-center gap-2">
      <span>
        Pedido <span className="text-muted-foreground">#</span>
        {rol}
      </span>
      {pedido && (
        <Pilula cor={COR_STATUS[statusAtual]} testId="pedido-status">
          {rotuloStatusPedido(pedido)}
        </Pilula>
      )}
    </span>
  );
  const descricao = pedido
    ? `Atualizado em ${formatarDataHoraDetalhe(pedido.updatedAt)} por ${pedido.updatedBy || 'usuário não identificado'}`
    : undefined;

  const mostraAcoesGeral = !readOnly && aba === 'geral';
  const rodape = carregado && pedido && (
    <div className="flex w-full flex-wrap items-center gap-2">
      <div
        className="mr-auto flex flex-wrap items-center gap-1.5 text-xs text-muted-foreground"
        data-testid="pendencias"
      >
        {mostraAcoesGeral && nPendentes > 0 && !confirmando && (
          <>
            {CHIPS_PENDENCIA.filter((c) => pendentes[c.painel]).map((c) => (
              <span key={c.painel} className="rounded-full bg-primary/10 px-2 py-0.5 font-medium text-primary">
                {c.label}
              </span>
            ))}
            <span>·</span>
            <span>{textoPendencias(nPendentes)}</span>
          </>
        )}
        {mostraAcoesGeral && confirmando && (
          <span className="font-medium text-red-600 dark:text-red-400">Confirme o cancelamento</span>
        )}
      </div>
      {!readOnly && (
        <button
          type="button"
          className={buttonClass.secondary}
          title="Imprimir recibo"
          onClick={() => setReciboAberto(true)}
        >
          <Printer className="h-4 w-4" />
          Recibo
        </button>
      )}
      {!readOnly && podeCobrar && pedido.flgSituacaoPagamento !== 'C' && pedido.flgSituacaoPedido !== 'C' && (
        <button
          type="button"
          className={buttonClass.secondary}
          title="Realizar cobrança"
          onClick={() => void abrirCobranca()}
        >
          <CreditCard className="h-4 w-4" />
          Cobrar
        </button>
      )}
      {mostraAcoesGeral &&
        (confirmando ? (
          <>
            <button
              type="button"
              className={buttonClass.secondary}
              disabled={salvando}
              onClick={() => setConfirmando(false)}
            >
              Cancelar
            </button>
            <button type="button" className={buttonClass.danger} disabled={salvando} onClick={() => void salvar()}>
              {salvando ? 'Salvando...' : 'Confirmar Cancelamento'}
            </button>
          </>
        ) : (
          <button
            type="button"
            className={buttonClass.primary}
            disabled={nPendentes === 0 || salvando}
            onClick={() => void salvar()}
          >
            {salvando ? (
              <>
                <Loader2 className="h-4 w-4 animate-spin" />
                Salvando alterações...
              </>
            ) : nPendentes === 0 ? (
              'Nenhuma alteração'
            ) : (
              <>
                Salvar Alterações
                {nPendentes > 1 && (
                  <span className="rounded-full bg-primary-foreground/20 px-1.5 text-xs">{nPendentes}</span>
                )}
              </>
            )}
          </button>
        ))}
      <button type="button" className={buttonClass.secondary} disabled={salvando} onClick={onClose}>
        Fechar
      </button>
    </div>
  );

  let corpo: ReactNode;
  if (falhaCarga) {
    corpo = (
      <p role="alert" className="py-10 text-center text-sm font-medium text-red-600 dark:text-red-400">
        {erroTexto(falhaCarga, 'Falha ao buscar pedido')}
      </p>
    );
  } else if (!carregado || !pedido || !edicao) {
    corpo = (
      <p className="flex items-center justify-center gap-2 py-10 text-sm text-muted-foreground">
        <Loader2 className="h-4 w-4 animate-spin" />
        Carregando detalhes...
      </p>
    );
  } else {
    corpo = (
      <>
        <div role="tablist" aria-label="Seções do pedido" className="mb-4 flex gap-1 border-b">
          {ABAS.map((a) => (
            <button
              key={a.id}
              type="button"
              role="tab"
              aria-selected={aba === a.id}
              onClick={() => setAba(a.id)}
              className={`-mb-px border-b-2 px-3 py-2 text-sm font-medium transition ${
                aba === a.id
                  ? 'border-primary text-foreground'
                  : 'border-transparent text-muted-foreground hover:text-foreground'
              }`}
            >
              {a.label}
            </button>
          ))}
        </div>
        <div role="tabpanel">
          {aba === 'geral' && (
            <AbaGeral
              pedido={pedido}
              entregas={entregas ?? []}
              carregandoEntregas={qEntregas.isFetching}
              cliente={cliente}
              resumo={resumo}
              readOnly={readOnly}
              edicao={edicao}
              mudar={mudar}
              erros={erros}
              falhas={falhas}
              confirmando={confirmando}
            />
          )}
          {aba === 'produtos' && <AbaProdutos pedido={pedido} />}
          {aba === 'timeline' && <AbaTimeline rol={rol} timeline={timeline ?? []} />}
          {aba === 'detalhes' && <AbaDetalhes pedido={pedido} entrega={entregaAtual(entregas)} />}
        </div>
      </>
    );
  }

  return (
    <>
      <Dialog
        open
        onClose={onClose}
        busy={salvando}
        size="xl"
        title={titulo}
        description={descricao}
        footer={rodape || undefined}
        testId="pedido-detalhes"
      >
        {/* One height for every tab and the loading state, so the tab row stays put. */}
        <div className="min-h-[min(600px,calc(100vh-14rem))]">{corpo}</div>
      </Dialog>
      {pedido && (
        <CobrancaDialogo
          open={cobrancaAberta}
          onClose={() => setCobrancaAberta(false)}
          rol={rol}
          valorPendente={pendenteCobranca ?? 0}
          cliente={{
            codCliente: pedido.codCliente || pedido.cliente?.codCliente || 0,
            nome: nomeClientePedido(pedido, 'Cliente'),
            creditos: cliente?.creditos,
          }}
          valorTotal={valorTotalPedido(pedido)}
          onPagamentoRealizado={(r) => void pagamentoAprovado(r)}
          onPrintRecibo={() => {
            setCobrancaAberta(false);
            setReciboAberto(true);
          }}
        />
      )}
      {pedido && (
        <ReciboServicoModal open={reciboAberto} onClose={() => setReciboAberto(false)} rol={rol} pedido={pedido} />
      )}
      {!notify && <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />}
    </>
  );
}

function Campo({ titulo, children }: { titulo: string; children: ReactNode }) {
  return (
    <div>
      <p className="text-xs text-muted-foreground">{titulo}</p>
      <div className="text-sm font-medium">{children}</div>
    </div>
  );
}

function TextoErro({ texto, testId }: { texto?: string; testId?: string }) {
  if (!texto) return null;
  return (
    <p role="alert" data-testid={testId} className="text-xs font-medium text-red-600 dark:text-red-400">
      {texto}
    </p>
  );
}

interface AbaGeralProps {
  pedido: Pedido;
  entregas: PedidoEntrega[];
  carregandoEntregas: boolean;
  cliente: PedidoCliente | undefined;
  resumo: ResumoPagamentoPedido | undefined;
  readOnly: boolean;
  edicao: EdicaoPedido;
  mudar: (p: Partial<EdicaoPedido>) => void;
  erros: ErrosEdicao;
  falhas: Partial<Record<Painel, string>>;
  confirmando: boolean;
}

function AbaGeral({
  pedido,
  entregas,
  carregandoEntregas,
  cliente,
  resumo,
  readOnly,
  edicao,
  mudar,
  erros,
  falhas,
  confirmando,
}: AbaGeralProps) {
  const atual = entregaAtual(entregas);
  const end = atual?.endereco;
  const transicoes = transicoesPermitidas(pedido.flgSituacaoPedido);
  const enderecos = enderecosAtivos(cliente?.lstEnderecos ?? pedido.cliente?.lstEnderecos);
  const emailCliente = cliente?.email || pedido.cliente?.email;
  const foneCliente = cliente?.telefone || cliente?.celular || pedido.cliente?.telefone || pedido.cliente?.celular;
  const sPag = edicao.novaSituacaoPagamento;

  return (
    <div className="space-y-5">
      <div className="grid gap-3 sm:grid-cols-3">
        <div className="rounded-lg border bg-card p-3">
          <p className="mb-1 text-xs text-muted-foreground">Pagamento</p>
          <Pilula cor={COR_PAGAMENTO[pedido.flgSituacaoPagamento ?? '']} testId="resumo-pagamento">
            {rotuloPagamento(pedido)}
          </Pilula>
        </div>
        <div className="rounded-lg border bg-card p-3">
          <p className="mb-1 text-xs text-muted-foreground">Forma de entrega</p>
          <Pilula cor={COR_ENTREGA[atual?.flgTipoEntrega ?? '']} testId="resumo-entrega">
            {rotuloEntrega(atual)}
          </Pilula>
        </div>
        <div className="rounded-lg border bg-card p-3">
          <p className="mb-1 text-xs text-muted-foreground">Valor total</p>
          <Pilula cor={{ bg: '#f0f9ff', fg: '#075985' }}>{formatarMoeda(valorTotalPedido(pedido))}</Pilula>
        </div>
      </div>

      <section>
        <h3 className="mb-2 text-sm font-semibold">Informações do Pedido</h3>
        <div className="grid gap-3 sm:grid-cols-2">
          <div className="rounded-lg border bg-card p-3">
            <p className="mb-2 flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wide text-muted-foreground">
              <User className="h-3.5 w-3.5" /> Cliente
            </p>
            <p className="text-sm font-medium">{nomeClientePedido(pedido)}</p>
            {emailCliente && <p className="text-xs text-muted-foreground">{emailCliente}</p>}
            {foneCliente && <p className="text-xs text-muted-foreground">{foneCliente}</p>}
          </div>
          <div className="rounded-lg border bg-card p-3">
            <p className="mb-2 flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wide text-muted-foreground">
              <CalendarDays className="h-3.5 w-3.5" /> Datas Importantes
            </p>
            <div className="grid grid-cols-3 gap-2">
              <Campo titulo="Emissão">{formatarDataHoraDetalhe(pedido.dtaEmissao)}</Campo>
              <Campo titulo="Prazo">{formatarDataHoraDetalhe(pedido.dtaPrazo)}</Campo>
              <Campo titulo="Conclusão">{formatarDataHoraDetalhe(pedido.dtaConclusao)}</Campo>
            </div>
          </div>
        </div>
        {end && (
          <div className="mt-3 rounded-lg border bg-card p-3 text-sm">
            <p className="mb-1 flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wide text-muted-foreground">
              <MapPin className="h-3.5 w-3.5" /> Endereço de Entrega
            </p>
            <p>{[end.logradouro, end.bairro].filter(Boolean).join(', ')}</p>
            <p>
              {end.cidade} / {end.uf}
              {end.cep ? ` · CEP: ${end.cep}` : ''}
            </p>
            {end.complemento && <p className="text-muted-foreground">{end.complemento}</p>}
          </div>
        )}
      </section>

      {!readOnly && (
        <section>
          <h3 className="mb-2 text-sm font-semibold">Ações</h3>
          <div className="grid gap-3 lg:grid-cols-3">
            <div className={painelCls} data-testid="painel-status">
              <div className="flex items-center justify-between gap-2">
                <h4 className="text-sm font-semibold">Status do Pedido</h4>
                <Pilula cor={COR_STATUS[pedido.flgSituacaoPedido ?? '']}>{rotuloStatusPedido(pedido)}</Pilula>
              </div>
              {transicoes.length === 0 ? (
                <p className="rounded-lg bg-muted px-3 py-2 text-xs text-muted-foreground">
                  Não há alterações permitidas
                </p>
              ) : (
                <label className="block">
                  <span className={labelCls}>Novo status</span>
                  <select
                    className={inputClass}
                    value={edicao.novoStatus}
                    onChange={(e) => mudar({ novoStatus: e.target.value })}
                  >
                    <option value="">Selecione...</option>
                    {transicoes.map((t) => (
                      <option key={t} value={t}>
                        {getSituacaoPedidoLabel(t)}
                      </option>
                    ))}
                  </select>
                </label>
              )}
              <label className="block">
                <span className={labelCls}>Observação{edicao.novoStatus === 'C' ? ' *' : ''}</span>
                <textarea
                  rows={2}
                  className={inputClass}
                  aria-invalid={!!erros.observacaoStatus}
                  placeholder={
                    edicao.novoStatus === 'C' ? 'Informe o motivo do cancelamento...' : 'Detalhes adicionais (opcional)'
                  }
                  value={edicao.observacaoStatus}
                  maxLength={LIMITE_OBSERVACAO}
                  onChange={(e) => mudar({ observacaoStatus: e.target.value })}
                />
                {edicao.observacaoStatus.length >= LIMITE_OBSERVACAO && <TextoErro texto={AVISO_LIMITE_OBSERVACAO} />}
              </label>
              {confirmando && (
                <div
                  role="alert"
                  className="rounded-lg border border-red-500/40 bg-red-500/10 p-2 text-xs text-red-700 dark:text-red-300"
                >
                  <p className="flex items-center gap-1 font-semibold">
                    <AlertTriangle className="h-3.5 w-3.5" /> Confirmar cancelamento
                  </p>
                  <p>Este pedido será marcado como cancelado e não poderá ser reaberto.</p>
                </div>
              )}
              <TextoErro texto={erros.observacaoStatus} />
              <TextoErro texto={falhas.status} testId="falha-status" />
            </div>

            <div className={painelCls} data-testid="painel-pagamento">
              <div className="flex items-center justify-between gap-2">
                <h4 className="text-sm font-semibold">Situação do Pagamento</h4>
                <Pilula cor={COR_PAGAMENTO[pedido.flgSituacaoPagamento ?? '']}>{rotuloPagamento(pedido)}</Pilula>
              </div>
              <label className="block">
                <span className={labelCls}>Nova situação</span>
                <select
                  className={inputClass}
                  value={sPag}
                  onChange={(e) =>
                    mudar(sugerirValorPago({ ...edicao, novaSituacaoPagamento: e.target.value }, resumo))
                  }
                >
                  <option value="">Selecione...</option>
                  <option value="P">{getSituacaoPagamentoLabel('P')}</option>
                  <option value="C">{getSituacaoPagamentoLabel('C')}</option>
                  <option value="I">{getSituacaoPagamentoLabel('I')}</option>
                </select>
              </label>
              {(sPag === 'C' || sPag === 'I') && (
                <>
                  <div>
                    <label htmlFor="detalhes-valor-pago" className={labelCls}>
                      Valor pago *
                    </label>
                    <CampoValor
                      id="detalhes-valor-pago"
                      prefixo="R$"
                      placeholder="0,00"
                      erro={erros.valorPago}
                      value={lerValorPago(edicao.valorPago)}
                      onChange={(_v, texto) => mudar({ valorPago: texto })}
                    />
                  </div>
                  {resumo && (
                    <dl className="space-y-0.5 rounded-lg bg-muted/60 p-2 text-xs">
                      <div className="flex justify-between">
                        <dt>Total do Pedido:</dt>
                        <dd>{formatarMoeda(resumo.valorTotal)}</dd>
                      </div>
                      <div className="flex justify-between">
                        <dt>Já Pago:</dt>
                        <dd>{formatarMoeda(resumo.valorPago)}</dd>
                      </div>
                      <div className="flex justify-between font-semibold">
                        <dt>Restante:</dt>
                        <dd>{formatarMoeda(resumo.valorPendente)}</dd>
                      </div>
                    </dl>
                  )}
                </>
              )}
              {sPag === 'C' && (
                <label className="block">
                  <span className={labelCls}>Referência do comprovante</span>
                  <input
                    type="text"
                    className={inputClass}
                    placeholder="Ex: PIX 14:30 Banco X, Recibo #123..."
                    value={edicao.comprovante}
                    onChange={(e) => mudar({ comprovante: e.target.value })}
                  />
                  <span className="mt-1 block text-xs text-muted-foreground">
                    Informe uma referência para identificar o pagamento (opcional).
                  </span>
                </label>
              )}
              <TextoErro texto={falhas.pagamento} testId="falha-pagamento" />
            </div>

            <div className={painelCls} data-testid="painel-entrega">
              <div className="flex items-center justify-between gap-2">
                <h4 className="text-sm font-semibold">Forma de Entrega</h4>
                <span className="flex items-center gap-1.5">
                  {carregandoEntregas && <span className="text-xs text-muted-foreground">Carregando...</span>}
                  <Pilula cor={COR_ENTREGA[atual?.flgTipoEntrega ?? '']}>{rotuloEntrega(atual)}</Pilula>
                </span>
              </div>
              <label className="block">
                <span className={labelCls}>Nova forma</span>
                <select
                  className={inputClass}
                  value={edicao.novaForma}
                  onChange={(e) =>
                    mudar(
                      e.target.value === 'E' ? { novaForma: 'E' } : { novaForma: e.target.value, codEndereco: null },
                    )
                  }
                >
                  <option value="">Selecione...</option>
                  <option value="R">{getFormaEntregaLabel('R')}</option>
                  <option value="E">{getFormaEntregaLabel('E')}</option>
                </select>
              </label>
              {edicao.novaForma === 'E' && (
                <>
                  <label className="block">
                    <span className={labelCls}>Endereço de entrega</span>
                    <select
                      className={inputClass}
                      disabled={enderecos.length === 0}
                      aria-invalid={!!erros.codEndereco}
                      value={edicao.codEndereco ?? ''}
                      onChange={(e) => mudar({ codEndereco: e.target.value ? Number(e.target.value) : null })}
                    >
                      {enderecos.length === 0 ? (
                        <option value="">Sem endereços</option>
                      ) : (
                        <>
                          <option value="">Selecione...</option>
                          {enderecos.map((en) => (
                            <option key={en.codEndereco} value={en.codEndereco}>
                              {rotuloEndereco(en)}
                            </option>
                          ))}
                        </>
                      )}
                    </select>
                  </label>
                  {enderecos.length === 0 && (
                    <p className="text-xs text-amber-700 dark:text-amber-400">
                      Cadastre um endereço no cliente para habilitar entregas.
                    </p>
                  )}
                </>
              )}
              <label className="block">
                <span className={labelCls}>Observação</span>
                <textarea
                  rows={2}
                  className={inputClass}
                  placeholder="Notas adicionais (opcional)"
                  value={edicao.observacaoEntrega}
                  maxLength={LIMITE_OBSERVACAO}
                  onChange={(e) => mudar({ observacaoEntrega: e.target.value })}
                />
                {edicao.observacaoEntrega.length >= LIMITE_OBSERVACAO && <TextoErro texto={AVISO_LIMITE_OBSERVACAO} />}
              </label>
              <TextoErro texto={erros.codEndereco} />
              <TextoErro texto={falhas.entrega} testId="falha-entrega" />
            </div>
          </div>
        </section>
      )}
    </div>
  );
}

function AbaProdutos({ pedido }: { pedido: Pedido }) {
  const linhas = pedido.lstProdutos ?? [];
  if (linhas.length === 0)
    return <p className="py-8 text-center text-sm text-muted-foreground">Nenhum produto vinculado a este pedido.</p>;
  const soma = linhas.reduce((s, l) => s + precoLinha(l), 0);
  return (
    <div className="overflow-x-auto rounded-lg border">
      <table className="w-full text-sm">
        <thead>
          <tr className="border-b bg-muted/60 text-left text-xs uppercase tracking-wide text-muted-foreground">
            {['#', 'Produto', 'Marca', 'Serviço', 'Cor', 'Preço', 'Foto'].map((h) => (
              <th key={h} className={`px-3 py-2 font-semibold ${h === 'Preço' ? 'text-right' : ''}`}>
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {linhas.map((l, i) => {
            const foto = fotoLinha(l);
            const servico = isPesagem(l)
              ? `${typeof l.peso === 'number' ? formatarNumero(l.peso, 3) : '?'} kg${typeof l.precoKg === 'number' && l.precoKg > 0 ? ` @ ${formatarMoeda(l.precoKg)}/kg` : ''}`
              : l.desFlgTipoServico || (l.flgTipoServico ? getTipoServicoLabel(l.flgTipoServico) : SEM_VALOR);
            return (
              <tr key={i} className="border-b last:border-0">
                <td className="px-3 py-2 text-muted-foreground">{i + 1}</td>
                <td className="px-3 py-2">
                  <p className="font-medium">{l.nome || l.desProduto || `Produto #${l.codProduto ?? 0}`}</p>
                  <p className="text-xs text-muted-foreground">#{l.codProduto ?? 0}</p>
                </td>
                <td className="px-3 py-2">{l.marca || SEM_VALOR}</td>
                <td className="px-3 py-2">{servico}</td>
                <td className="px-3 py-2">
                  {l.cor ? getCorNome(l.cor) : SEM_VALOR}
                  {l.descricaoCor ? ` • ${l.descricaoCor}` : ''}
                </td>
                <td className="px-3 py-2 text-right tabular-nums">{formatarMoeda(precoLinha(l))}</td>
                <td className="px-3 py-2">
                  {foto ? (
                    <a href={foto} target="_blank" rel="noopener noreferrer" title="Ver foto da peça">
                      <img src={foto} alt="Foto da peça" className="h-10 w-10 rounded object-cover" />
                    </a>
                  ) : (
                    SEM_VALOR
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
        <tfoot>
          <tr className="border-t bg-muted/40 font-semibold">
            <td className="px-3 py-2" colSpan={5}>
              {linhas.length} {linhas.length === 1 ? 'peça' : 'peças'}
            </td>
            <td className="px-3 py-2 text-right tabular-nums">{formatarMoeda(soma)}</td>
            <td />
          </tr>
        </tfoot>
      </table>
    </div>
  );
}

function AbaTimeline({ rol, timeline }: { rol: number; timeline: PedidoTimelineResumo[] }) {
  // Histories shown under their cards; hiding one forgets it, so showing it again reloads it.
  const [historicos, setHistoricos] = useState<Record<string, PedidoHistorico[] | 'carregando'>>({});
  const vivo = useRef(true);
  useEffect(
    () => () => {
      vivo.current = false;
    },
    [],
  );

  const alternar = async (tipo: string) => {
    if (historicos[tipo]) {
      setHistoricos(({ [tipo]: _fora, ...resto }) => resto);
      return;
    }
    setHistoricos((h) => ({ ...h, [tipo]: 'carregando' }));
    try {
      const lista = await pedidoService.getPedidoHistorico(rol, tipo);
      if (vivo.current) setHistoricos((h) => (h[tipo] ? { ...h, [tipo]: lista } : h));
    } catch (e) {
      console.error('Erro ao carregar histórico do pedido:', e);
      if (vivo.current) setHistoricos(({ [tipo]: _fora, ...resto }) => resto);
    }
  };

  if (timeline.length === 0) {
    return (
      <div className="py-10 text-center">
        <Clock className="mx-auto mb-2 h-8 w-8 text-muted-foreground" />
        <p className="text-sm font-medium">Nenhum evento registrado</p>
        <p className="text-xs text-muted-foreground">As alterações do pedido aparecerão aqui</p>
      </div>
    );
  }

  return (
    <ol className="relative space-y-4 border-l-2 border-border pl-6">
      {timeline.map((t) => {
        const look = CARTAO_TIMELINE[t.tipoAlteracao] ?? CARTAO_OUTRO;
        const Icone = look.Icone;
        const hist = historicos[t.tipoAlteracao];
        const usuarios = textoUsuariosEnvolvidos(t.usuariosEnvolvidos);
        return (
          <li key={t.tipoAlteracao} className="relative" data-testid={`timeline-${t.tipoAlteracao}`}>
            <span
              className="absolute -left-[37px] top-3 flex h-6 w-6 items-center justify-center rounded-full border-2 bg-background"
              style={{ borderColor: look.borda, color: look.icone }}
            >
              <Icone className="h-3.5 w-3.5" />
            </span>
            <div
              className="rounded-lg border p-3 text-[#111827]"
              style={{ background: look.bg, borderColor: look.borda }}
            >
              <div className="flex flex-wrap items-start justify-between gap-2">
                <div>
                  <p className="text-sm font-semibold">{tituloTimeline(t)}</p>
                  {t.valorAtual !== undefined && t.valorAtual !== null && t.valorAtual !== '' && (
                    <p className="text-sm" data-testid="timeline-valor">
                      {valorAlteracaoTexto(t.tipoAlteracao, t.valorAtual)}
                    </p>
                  )}
                  <p className="text-xs text-[#4b5563]">
                    Última: {formatarDataHoraDetalhe(t.ultimaAlteracao)}
                    {t.totalAlteracoes > 0 && ` · ${textoContagemAlteracoes(t.totalAlteracoes)}`}
                  </p>
                  {usuarios && <p className="text-xs text-[#4b5563]">{usuarios}</p>}
                </div>
                {t.totalAlteracoes > 0 && (
                  <button
                    type="button"
                    className="rounded-lg border border-current/20 bg-white/70 px-2.5 py-1 text-xs font-medium hover:bg-white"
                    style={{ color: look.icone }}
                    onClick={() => void alternar(t.tipoAlteracao)}
                  >
                    {hist ? 'Ocultar' : 'Ver histórico'}
                  </button>
                )}
              </div>
              {hist === 'carregando' && <p className="mt-2 text-xs text-[#4b5563]">Carregando histórico...</p>}
              {Array.isArray(hist) && (
                <div
                  className="mt-3 space-y-2 border-t pt-2"
                  style={{ borderColor: look.borda }}
                  data-testid="historico"
                >
                  {hist.length === 0 ? (
                    <p className="text-xs text-[#4b5563]">Nenhum histórico disponível</p>
                  ) : (
                    hist.map((h, i) => {
                      const idade = textoHorasDesde(h.horasDesdeAlteracao);
                      return (
                        <div key={i} className="rounded-md bg-white/70 p-2 text-xs" data-testid="historico-entrada">
                          <p className="font-medium">
                            {h.dataFormatada || formatarDataHoraDetalhe(h.dataAlteracao)}
                            {idade && <span className="font-normal text-[#4b5563]"> ({idade})</span>}
                            {h.usuario && <span className="font-normal"> · {h.usuario}</span>}
                          </p>
                          {(h.valorAnterior || h.valorNovo) && (
                            <p>
                              {h.valorAnterior ? valorAlteracaoTexto(t.tipoAlteracao, h.valorAnterior) : ''}
                              {h.valorAnterior && h.valorNovo ? ' → ' : ''}
                              {h.valorNovo ? valorAlteracaoTexto(t.tipoAlteracao, h.valorNovo) : ''}
                            </p>
                          )}
                          {h.observacao && <p className="italic text-[#4b5563]">{h.observacao}</p>}
                        </div>
                      );
                    })
                  )}
                </div>
              )}
            </div>
          </li>
        );
      })}
    </ol>
  );
}

function AbaDetalhes({ pedido, entrega }: { pedido: Pedido; entrega: PedidoEntrega | undefined }) {
  const cartoes: [string, ReactNode][] = [
    ['ROL', pedido.rol],
    ['Cliente ID', pedido.cliente?.codCliente ?? SEM_VALOR],
    ['Endereço ID', entrega?.codEndereco ?? SEM_VALOR],
    ['Criado em', formatarDataHoraDetalhe(pedido.createdAt)],
    ['Atualizado em', formatarDataHoraDetalhe(pedido.updatedAt)],
    ['Atualizado por', pedido.updatedBy || SEM_VALOR],
  ];
  return (
    <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
      {cartoes.map(([t, v]) => (
        <div key={t} className="rounded-lg border bg-card p-3">
          <p className="text-xs text-muted-foreground">{t}</p>
          <p className="text-sm font-semibold">{v}</p>
        </div>
      ))}
    </div>
  );
}
