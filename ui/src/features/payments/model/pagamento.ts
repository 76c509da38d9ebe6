import type { BadgeVariant } from '../../../components/StatusTag';
import { arredondarMoeda, formatarMoeda } from '../../../shared/money';

// ---------------------------------------------------------------------------------------------
// Code sets

export type FormaPagamento = 'CREDITO' | 'DEBITO' | 'PIX' | 'DINHEIRO' | 'SALDO';

export const FORMAS_PAGAMENTO: Record<FormaPagamento, { label: string; curto: string }> = {
  CREDITO: { label: 'Cartão de Crédito', curto: 'Crédito' },
  DEBITO: { label: 'Cartão de Débito', curto: 'Débito' },
  PIX: { label: 'PIX', curto: 'PIX' },
  DINHEIRO: { label: 'Dinheiro', curto: 'Dinheiro' },
  SALDO: { label: 'Saldo/Crédito', curto: 'Saldo/Crédito' },
};

/** Full label of a method code; a code outside the table has none. */
export function labelFormaPagamento(codigo: string | null | undefined): string | undefined {
  return codigo && Object.hasOwn(FORMAS_PAGAMENTO, codigo)
    ? FORMAS_PAGAMENTO[codigo as FormaPagamento].label
    : undefined;
}

export type StatusTransacao =
  'PENDENTE' | 'PROCESSANDO' | 'APROVADO' | 'CANCELADO' | 'ESTORNADO' | 'ESTORNO_PENDENTE' | 'TIMEOUT' | 'ERRO';

export const STATUS_TRANSACAO: Record<StatusTransacao, { label: string; variant: BadgeVariant; final: boolean }> = {
  PENDENTE: { label: 'Aguardando', variant: 'warning', final: false },
  PROCESSANDO: { label: 'Processando', variant: 'info', final: false },
  APROVADO: { label: 'Aprovado', variant: 'success', final: true },
  CANCELADO: { label: 'Cancelado', variant: 'danger', final: true },
  ESTORNADO: { label: 'Estornado', variant: 'orange', final: true },
  // Money that arrived for an order that no longer owed it: to be given back, never revenue.
  ESTORNO_PENDENTE: { label: 'Estorno pendente', variant: 'purple', final: true },
  TIMEOUT: { label: 'Tempo Esgotado', variant: 'neutral', final: true },
  ERRO: { label: 'Erro', variant: 'danger', final: true },
};

export function labelStatusTransacao(codigo: string | null | undefined): string | undefined {
  return codigo && Object.hasOwn(STATUS_TRANSACAO, codigo)
    ? STATUS_TRANSACAO[codigo as StatusTransacao].label
    : undefined;
}

export function isStatusFinal(codigo: string | null | undefined): boolean {
  return !!codigo && Object.hasOwn(STATUS_TRANSACAO, codigo) && STATUS_TRANSACAO[codigo as StatusTransacao].final;
}

export function isAprovado(codigo: string | null | undefined): boolean {
  return codigo === 'APROVADO';
}

export type Bandeira = 'VISA' | 'MASTERCARD' | 'ELO' | 'AMEX' | 'HIPERCARD' | 'OUTRO';

export const BANDEIRAS: { value: Bandeira; label: string }[] = [
  { value: 'VISA', label: 'Visa' },
  { value: 'MASTERCARD', label: 'Mastercard' },
  { value: 'ELO', label: 'Elo' },
  { value: 'AMEX', label: 'American Express' },
  { value: 'HIPERCARD', label: 'Hipercard' },
  { value: 'OUTRO', label: 'Outra' },
];

// ---------------------------------------------------------------------------------------------
// Records on the wire

export interface CobrancaRequest {
  pedidoRol: number;
  valor: number;
  formaPagamento: 'PIX';
  parcelas: 1;
}

export interface CobrancaResposta {
  transacaoId: string;
  status: string;
  qrCode?: string | null;
  qrCodeTexto?: string | null;
  valor?: number;
}

export interface RegistroManualRequest {
  pedidoRol: number;
  valor: number;
  formaPagamento: FormaPagamento;
  parcelas: number;
  bandeira?: string;
  observacao?: string;
}

export interface TransacaoResultado {
  transacaoId: string;
  status: string;
  valorPago: number;
  formaPagamento: string;
  bandeira?: string | null;
  nsuTransacao?: string | null;
  codigoAutorizacao?: string | null;
  dtaTransacao: string;
  dtaConfirmacao?: string | null;
  mensagem?: string | null;
}

export interface ResumoPagamentoPedido {
  valorTotal: number;
  valorPago: number;
  valorPendente: number;
}

export interface TransacaoPagamento {
  id: string;
  rol?: number | null;
  valorPago: number;
  formaPagamento: string;
  desFormaPagamento?: string | null;
  bandeira?: string | null;
  parcelas?: number | null;
  status: string;
  desStatus?: string | null;
  dtaTransacao?: string | null;
  dtaConfirmacao?: string | null;
  nsuTransacao?: string | null;
  codigoAutorizacao?: string | null;
  idTransacaoExterna?: string | null;
  updatedBy?: string | null;
  metadados?: string | null;
}

export interface AdicionarSaldoRequest {
  valor: number;
  formaPagamento: 'DINHEIRO' | 'PIX' | 'CREDITO' | 'DEBITO';
}

export interface AtualizarPagamentoPedidoRequest {
  novoStatus: 'P' | 'C' | 'I';
  valorPago?: number;
  comprovantePagamento?: string;
}

/** The answer itself, or the `data` of a response envelope (whatever its `success` says). */
export function unwrapResposta<T>(resposta: unknown): T {
  if (
    resposta !== null &&
    typeof resposta === 'object' &&
    !Array.isArray(resposta) &&
    'data' in resposta &&
    'success' in resposta
  ) {
    return (resposta as { data: T }).data;
  }
  return resposta as T;
}

// ---------------------------------------------------------------------------------------------
// Charge rules

export const MAX_PARCELAS = 12;

/** "3x de R$ 33,33"; the single instalment reads "1x de R$ 100,00 (à vista)". */
export function labelParcela(n: number, valor: number): string {
  const texto = `${n}x de ${formatarMoeda(arredondarMoeda(valor / n))}`;
  return n === 1 ? `${texto} (à vista)` : texto;
}

export function opcoesParcelas(valor: number): { value: string; label: string }[] {
  return Array.from({ length: MAX_PARCELAS }, (_, i) => ({ value: String(i + 1), label: labelParcela(i + 1, valor) }));
}

/** What a SALDO payment takes: never more than the balance holds. */
export function valorSaldo(valor: number, saldo: number): number {
  return arredondarMoeda(Math.max(0, Math.min(valor, saldo)));
}

/** Cash handed over above what is pending comes back as change; otherwise none. */
export function calcularTroco(valorEntregue: number, pendente: number | null | undefined): number {
  if (pendente === null || pendente === undefined) return 0;
  const troco = arredondarMoeda(valorEntregue - pendente);
  return troco > 0 ? troco : 0;
}

/** What the server records for a payment of the given method and amount. */
export function valorRegistrado(
  forma: FormaPagamento,
  valor: number,
  pendente: number | null | undefined,
  saldo: number,
): number {
  if (forma === 'SALDO') return valorSaldo(valor, saldo);
  if (forma === 'DINHEIRO' && pendente !== null && pendente !== undefined && pendente > 0) {
    return arredondarMoeda(Math.min(valor, pendente));
  }
  return arredondarMoeda(valor);
}

export interface DadosRegistro {
  rol: number;
  forma: FormaPagamento;
  valor: number;
  saldo: number;
  parcelas: number;
  bandeira: string;
  observacao: string;
}

/** The registration body: cards carry their brand, only credit its instalments, SALDO the balance at most. */
export function montarRegistroManual(d: DadosRegistro): RegistroManualRequest {
  const cartao = d.forma === 'CREDITO' || d.forma === 'DEBITO';
  const body: RegistroManualRequest = {
    pedidoRol: d.rol,
    valor: d.forma === 'SALDO' ? valorSaldo(d.valor, d.saldo) : arredondarMoeda(d.valor),
    formaPagamento: d.forma,
    parcelas: d.forma === 'CREDITO' ? Math.min(MAX_PARCELAS, Math.max(1, Math.trunc(d.parcelas) || 1)) : 1,
  };
  if (cartao && d.bandeira) body.bandeira = d.bandeira;
  const nota = d.observacao.trim();
  if (nota) body.observacao = nota;
  return body;
}

/** The time-out record that ends a status wait which never saw a final status. */
export function registroTimeout(transacaoId: string, agora: Date): TransacaoResultado {
  return {
    transacaoId,
    status: 'TIMEOUT',
    valorPago: 0,
    formaPagamento: 'DINHEIRO',
    dtaTransacao: agora.toISOString(),
    mensagem: 'Tempo limite excedido aguardando pagamento',
  };
}

/** What the charge dialog tells its caller about an approved payment. */
export interface PagamentoRealizado {
  valorPago: number;
  troco?: number;
  formaPagamento: string;
  transacaoId?: string;
  resultado?: TransacaoResultado;
}

/** The caller's success text: the amount recorded, and the change beside it when there is one. */
export function mensagemPagamentoAprovado(r: Pick<PagamentoRealizado, 'valorPago' | 'troco'>): string {
  const base = `Pagamento de ${formatarMoeda(r.valorPago)} aprovado!`;
  return r.troco && r.troco > 0 ? `${base} Troco: ${formatarMoeda(r.troco)}` : base;
}
