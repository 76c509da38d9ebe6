// Rules of the order details dialog: edit state, pending changes, validation, update bodies and
// the texts of the timeline and the history. Pure, so the dialog only wires them to the screen.
import {
  getFormaEntregaLabel,
  getSituacaoPagamentoLabel,
  getSituacaoPedidoLabel,
  getValorAlteracaoLabel,
  SEM_VALOR,
} from './codigos';
import { formatarMoeda, lerValor, valorParaCampo } from '../../../shared/money';
import type {
  AtualizarFormaEntregaRequest,
  AtualizarPagamentoPedidoRequest,
  AtualizarStatusPedidoRequest,
  Pedido,
  PedidoEndereco,
  PedidoEntrega,
  PedidoTimelineResumo,
} from './pedido';

/** `GET /api/Pagamentos/v1/pedido/{rol}`: what the order has been paid and what is left. */
export interface ResumoPagamentoPedido {
  rol?: number;
  valorTotal: number;
  valorPago: number;
  valorPendente: number;
  flgSituacaoPagamento?: string;
}

/** Allowed order status transitions: E to S or C; S and C are final. */
export function transicoesPermitidas(status: string | null | undefined): string[] {
  return status === 'E' ? ['S', 'C'] : [];
}

export interface EdicaoPedido {
  novoStatus: string;
  observacaoStatus: string;
  novaForma: string;
  codEndereco: number | null;
  observacaoEntrega: string;
  novaSituacaoPagamento: string;
  /** Text of the amount field, as typed ("1,5"); empty when not filled in. */
  valorPago: string;
  comprovante: string;
}

export type CampoErro = 'observacaoStatus' | 'codEndereco' | 'valorPago';
export type ErrosEdicao = Partial<Record<CampoErro, string>>;
export type Painel = 'status' | 'entrega' | 'pagamento';

export const entregaAtual = (entregas: PedidoEntrega[] | null | undefined): PedidoEntrega | undefined => entregas?.[0];

/** Paid amount suggested for C or I: the pending amount, when the field is empty and something is pending. */
export function sugerirValorPago(edicao: EdicaoPedido, resumo: ResumoPagamentoPedido | null | undefined): EdicaoPedido {
  const s = edicao.novaSituacaoPagamento;
  if ((s === 'C' || s === 'I') && edicao.valorPago === '' && resumo && resumo.valorPendente > 0) {
    return { ...edicao, valorPago: valorParaCampo(resumo.valorPendente) };
  }
  return edicao;
}

/** Edit values whenever the order or its deliveries change. */
export function edicaoInicial(
  pedido: Pick<Pedido, 'flgSituacaoPedido' | 'flgSituacaoPagamento'>,
  entregas: PedidoEntrega[] | null | undefined,
  resumo?: ResumoPagamentoPedido | null,
): EdicaoPedido {
  const atual = entregaAtual(entregas);
  return sugerirValorPago(
    {
      novoStatus: transicoesPermitidas(pedido.flgSituacaoPedido)[0] ?? '',
      observacaoStatus: '',
      novaForma: atual?.flgTipoEntrega ?? '',
      codEndereco: atual?.codEndereco ?? null,
      observacaoEntrega: atual?.observacao ?? '',
      novaSituacaoPagamento: pedido.flgSituacaoPagamento ?? '',
      valorPago: '',
      comprovante: '',
    },
    resumo,
  );
}

export interface Pendencias {
  status: boolean;
  entrega: boolean;
  pagamento: boolean;
}

export function alteracoesPendentes(
  edicao: EdicaoPedido,
  pedido: Pick<Pedido, 'flgSituacaoPedido' | 'flgSituacaoPagamento'>,
  entregas: PedidoEntrega[] | null | undefined,
): Pendencias {
  const statusAtual = pedido.flgSituacaoPedido ?? '';
  const formaAtual = entregaAtual(entregas)?.flgTipoEntrega ?? '';
  const s = edicao.novaSituacaoPagamento;
  return {
    status:
      !!edicao.novoStatus &&
      edicao.novoStatus !== statusAtual &&
      transicoesPermitidas(statusAtual).includes(edicao.novoStatus),
    entrega: !!edicao.novaForma && edicao.novaForma !== formaAtual,
    pagamento: !!s && s !== (pedido.flgSituacaoPagamento ?? '') && (s !== 'P' || edicao.valorPago.trim() !== ''),
  };
}

export const contarPendencias = (p: Pendencias): number => Number(p.status) + Number(p.entrega) + Number(p.pagamento);

export const CHIPS_PENDENCIA: { painel: Painel; label: string }[] = [
  { painel: 'status', label: 'Status' },
  { painel: 'entrega', label: 'Entrega' },
  { painel: 'pagamento', label: 'Pagamento' },
];

export const textoPendencias = (n: number): string => `${n} ${n === 1 ? 'alteração pendente' : 'alterações pendentes'}`;

/** The paid amount typed; undefined when empty, null when it cannot be read. */
export function lerValorPago(texto: string): number | null | undefined {
  const l = lerValor(texto);
  return l.ok ? l.valor : null;
}

/** Field errors of the pending changes, in the order they are reported. */
export function validarEdicao(edicao: EdicaoPedido, pendentes: Pendencias): ErrosEdicao {
  const erros: ErrosEdicao = {};
  if (pendentes.status && edicao.novoStatus === 'C' && edicao.observacaoStatus.trim() === '') {
    erros.observacaoStatus = 'Observação é obrigatória para cancelamento';
  }
  if (pendentes.entrega && edicao.novaForma === 'E' && !edicao.codEndereco) {
    erros.codEndereco = 'Selecione um endereço para entrega';
  }
  const s = edicao.novaSituacaoPagamento;
  if (pendentes.pagamento && (s === 'C' || s === 'I')) {
    const l = lerValor(edicao.valorPago);
    if (!l.ok) erros.valorPago = l.erro;
    else if (!(l.valor !== undefined && l.valor > 0)) erros.valorPago = 'Informe o valor pago';
  }
  return erros;
}

export interface CorposAlteracao {
  status?: AtualizarStatusPedidoRequest;
  entrega?: AtualizarFormaEntregaRequest;
  pagamento?: AtualizarPagamentoPedidoRequest;
}

/** The bodies of the pending updates; empty texts are left out. */
export function corposAlteracao(edicao: EdicaoPedido, pendentes: Pendencias): CorposAlteracao {
  const out: CorposAlteracao = {};
  if (pendentes.status) {
    out.status = { novoStatus: edicao.novoStatus };
    const obs = edicao.observacaoStatus.trim();
    if (obs) out.status.observacao = obs;
  }
  if (pendentes.entrega) {
    const forma = edicao.novaForma === 'E' ? 'E' : 'R';
    out.entrega = { novaForma: forma, codEndereco: forma === 'E' ? edicao.codEndereco : null };
    const obs = edicao.observacaoEntrega.trim();
    if (obs) out.entrega.observacao = obs;
  }
  if (pendentes.pagamento) {
    out.pagamento = { novoStatus: edicao.novaSituacaoPagamento };
    const v = lerValorPago(edicao.valorPago);
    if (typeof v === 'number') out.pagamento.valorPago = v;
    const ref = edicao.comprovante.trim();
    if (ref) out.pagamento.comprovantePagamento = ref;
  }
  return out;
}

/** Success text of a save: the one answer, or the count for several. */
export function mensagemSucessoSalvar(mensagens: string[]): string {
  if (mensagens.length === 1) return mensagens[0];
  return `${mensagens.length} alterações salvas com sucesso`;
}

export const FALHA_SALVAR_PADRAO = 'Algumas alterações não puderam ser salvas';

// Dates and amounts as the dialog shows them.

const MESES = ['jan', 'fev', 'mar', 'abr', 'mai', 'jun', 'jul', 'ago', 'set', 'out', 'nov', 'dez'];

/** "05 mar 2025, 14:30" in local time; "—" when absent or unreadable. */
export function formatarDataHoraDetalhe(iso: string | null | undefined): string {
  if (!iso) return SEM_VALOR;
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return SEM_VALOR;
  const p2 = (n: number) => String(n).padStart(2, '0');
  return `${p2(d.getDate())} ${MESES[d.getMonth()]} ${d.getFullYear()}, ${p2(d.getHours())}:${p2(d.getMinutes())}`;
}

// Timeline and history.

export const TITULOS_TIMELINE: Readonly<Record<string, string>> = {
  STATUS_PEDIDO: 'Status do Pedido',
  STATUS_PAGAMENTO: 'Situação de Pagamento',
  STATUS_FORMA_ENTREGA: 'Forma de Entrega',
  VALOR_TOTAL: 'Valor Total',
};

export function tituloTimeline(entrada: Pick<PedidoTimelineResumo, 'tipoAlteracao' | 'descricaoTipo'>): string {
  return TITULOS_TIMELINE[entrada.tipoAlteracao] ?? (entrada.descricaoTipo || entrada.tipoAlteracao);
}

/** A value of a change: codes as their labels (the code when unknown), VALOR_TOTAL as an amount. */
export function valorAlteracaoTexto(tipo: string | null | undefined, valor: string | null | undefined): string {
  if (tipo === 'VALOR_TOTAL' && valor !== null && valor !== undefined && valor !== '') {
    const n = Number(valor);
    return Number.isFinite(n) ? formatarMoeda(n) : valor;
  }
  return getValorAlteracaoLabel(tipo, valor);
}

export const textoContagemAlteracoes = (n: number): string => `${n} ${n === 1 ? 'alteração' : 'alterações'}`;

export function textoUsuariosEnvolvidos(usuarios: string[] | null | undefined): string {
  const lista = (usuarios ?? []).filter((u) => !!u);
  if (lista.length === 0) return '';
  if (lista.length === 1) return lista[0];
  const nomes = lista.slice(0, 2).join(', ') + (lista.length > 2 ? '...' : '');
  return `${lista.length} usuários envolvidos (${nomes})`;
}

/** "há menos de 1 hora", "há 5 horas", "há 1 dia"; empty when the age is unknown or negative. */
export function textoHorasDesde(horas: number | null | undefined): string {
  if (typeof horas !== 'number' || !Number.isFinite(horas) || horas < 0) return '';
  if (horas < 1) return 'há menos de 1 hora';
  if (horas < 24) {
    const h = Math.floor(horas);
    return `há ${h} ${h === 1 ? 'hora' : 'horas'}`;
  }
  const d = Math.floor(horas / 24);
  return `há ${d} ${d === 1 ? 'dia' : 'dias'}`;
}

// Addresses offered for a delivery.

export type EnderecoCliente = PedidoEndereco & { flgEnderecoPadrao?: string };

export const enderecosAtivos = (lista: EnderecoCliente[] | null | undefined): EnderecoCliente[] =>
  (lista ?? []).filter((e) => e.isActive !== 'N' && typeof e.codEndereco === 'number');

export const isEnderecoPadrao = (e: EnderecoCliente): boolean => e.flgEnderecoPadrao === 'Y' || e.flgPadrao === 'Y';

/** "★ Rua A - Centro - Recife/PE" */
export function rotuloEndereco(e: EnderecoCliente): string {
  const rua = [e.logradouro, e.numero].filter(Boolean).join(', ');
  return `${isEnderecoPadrao(e) ? '★ ' : ''}${rua} - ${e.bairro ?? ''} - ${e.cidade ?? ''}/${e.uf ?? ''}`;
}

// Labels with their fallbacks, as the header, cards and pills show them.
export const rotuloStatusPedido = (p: Pick<Pedido, 'flgSituacaoPedido' | 'desFlgSituacaoPedido'>) =>
  getSituacaoPedidoLabel(p.flgSituacaoPedido, p.desFlgSituacaoPedido);
export const rotuloPagamento = (p: Pick<Pedido, 'flgSituacaoPagamento' | 'desFlgSituacaoPagamento'>) =>
  getSituacaoPagamentoLabel(p.flgSituacaoPagamento, p.desFlgSituacaoPagamento);
export const rotuloEntrega = (e: PedidoEntrega | undefined) =>
  getFormaEntregaLabel(e?.flgTipoEntrega, e?.desFlgTipoEntrega);

/** Pending amount handed to the charge dialog for a partly paid order; none when nothing is left. */
export function pendenteParaCobranca(
  situacao: string | null | undefined,
  valorTotal: number,
  resumo: ResumoPagamentoPedido | null | undefined,
): number | undefined {
  if (situacao === 'I') return resumo && resumo.valorPendente > 0 ? resumo.valorPendente : undefined;
  return valorTotal > 0 ? valorTotal : undefined;
}

/**
 * Edit values after a reload of an order already shown. The suggested status is offered only on
 * opening: afterwards the status stays what the clerk left chosen (when the order still allows it),
 * so a correction of another panel never sends a release the clerk had taken back. Panels whose
 * save failed keep what was typed; the others show the order as it now stands.
 */
export function edicaoAposRecarga(
  atual: EdicaoPedido,
  nova: EdicaoPedido,
  falhas: Partial<Record<Painel, unknown>>,
  statusPedido: string | null | undefined,
): EdicaoPedido {
  const statusMantido =
    falhas.status || transicoesPermitidas(statusPedido).includes(atual.novoStatus) ? atual.novoStatus : '';
  return {
    ...nova,
    novoStatus: statusMantido,
    observacaoStatus: statusMantido ? atual.observacaoStatus : '',
    ...(falhas.entrega
      ? { novaForma: atual.novaForma, codEndereco: atual.codEndereco, observacaoEntrega: atual.observacaoEntrega }
      : {}),
    ...(falhas.pagamento
      ? {
          novaSituacaoPagamento: atual.novaSituacaoPagamento,
          valorPago: atual.valorPago,
          comprovante: atual.comprovante,
        }
      : {}),
  };
}
