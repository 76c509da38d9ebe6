// The dashboard's summary and how its parts are worded.

export interface PedidoRecente {
  rol: number;
  nomeCliente?: string | null;
  dtaPrazo?: string | null;
  valorTotal?: number | null;
  flgSituacaoPagamento?: string | null;
  desFlgSituacaoPagamento?: string | null;
  flgSituacaoPedido?: string | null;
  desFlgSituacaoPedido?: string | null;
  dtaEmissao?: string | null;
}

/** One day of the month: revenue in reais and orders issued, in the company's time zone. */
export interface DiaSerie {
  dia: string;
  faturamento: number;
  pedidos: number;
}

export interface DashboardResumo {
  refMes: string;
  kpis?: {
    pedidosEmAndamento?: number | null;
    faturamentoMensal?: number | null;
    clientesAtivos?: number | null;
  } | null;
  pedidosRecentes?: PedidoRecente[] | null;
  serieDiaria?: DiaSerie[] | null;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** "2025-03" for the month `agora` falls in, in local time. */
export function refMesDe(agora: Date): string {
  return `${agora.getFullYear()}-${pad(agora.getMonth() + 1)}`;
}

export function saudacao(hora: number, userName: string | null | undefined): string {
  const periodo = hora < 12 ? 'Bom dia' : hora < 18 ? 'Boa tarde' : 'Boa noite';
  const primeiro = (userName ?? '').trim().split(/\s+/)[0] || 'Usuário';
  return `${periodo}, ${primeiro}! 👋`;
}

export function tempoDesde(segundos: number): string {
  const s = Math.max(0, Math.floor(segundos));
  if (s < 60) return 'agora';
  if (s < 3600) return `${Math.floor(s / 60)} min atrás`;
  if (s < 86400) return `${Math.floor(s / 3600)}h atrás`;
  return 'mais de 1 dia';
}

const MESES = [
  'janeiro',
  'fevereiro',
  'março',
  'abril',
  'maio',
  'junho',
  'julho',
  'agosto',
  'setembro',
  'outubro',
  'novembro',
  'dezembro',
];

/** "JANEIRO DE 2025". */
export function mesPorExtenso(data: Date): string {
  return `${MESES[data.getMonth()]} de ${data.getFullYear()}`.toUpperCase();
}

/**
 * dd/mm of a date text in local time; "—" for a missing or unreadable date, and for the
 * placeholder year 1 some services send in place of none.
 */
export function diaMes(texto: string | null | undefined): string {
  if (!texto) return '—';
  const d = new Date(texto);
  if (Number.isNaN(d.getTime()) || d.getFullYear() <= 1) return '—';
  return `${pad(d.getDate())}/${pad(d.getMonth() + 1)}`;
}

export type Tom = 'amber' | 'green' | 'orange' | 'red' | 'grey';

const ROTULO_PAGAMENTO: Record<string, string> = { P: 'Pendente', C: 'Concluído', I: 'Incompleto' };
const TOM_PAGAMENTO: Record<string, Tom> = { P: 'amber', C: 'green', I: 'orange' };
const ROTULO_PEDIDO: Record<string, string> = { E: 'Estoque', S: 'Saída', C: 'Cancelado' };
const TOM_PEDIDO: Record<string, Tom> = { E: 'amber', S: 'green', C: 'red' };

export function situacaoPagamento(p: PedidoRecente): { label: string; tom: Tom } {
  const code = p.flgSituacaoPagamento ?? '';
  return { label: ROTULO_PAGAMENTO[code] ?? p.desFlgSituacaoPagamento ?? code, tom: TOM_PAGAMENTO[code] ?? 'grey' };
}

export function situacaoPedido(p: PedidoRecente): { label: string; tom: Tom } {
  const code = p.flgSituacaoPedido ?? '';
  return { label: ROTULO_PEDIDO[code] ?? p.desFlgSituacaoPedido ?? code, tom: TOM_PEDIDO[code] ?? 'grey' };
}

/** The daily series as the chart draws it; null when the service sent none. */
export function serieParaGrafico(resumo: DashboardResumo | null | undefined) {
  const serie = resumo?.serieDiaria;
  if (!Array.isArray(serie) || serie.length === 0) return null;
  return {
    rotulos: serie.map((d) => d.dia.slice(8, 10)),
    faturamento: serie.map((d) => Number(d.faturamento) || 0),
    pedidos: serie.map((d) => Number(d.pedidos) || 0),
    vazio: serie.every((d) => !Number(d.faturamento) && !Number(d.pedidos)),
  };
}
