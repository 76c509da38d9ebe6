// Code sets of the order domain. Codes are upper-case and compared exactly; the arrays give the
// order in which screens list them (filters, selects, badges).
import { formatarMoeda } from '../../../shared/money';

export interface CodigoOpcao<C extends string = string> {
  codigo: C;
  label: string;
}

export const SEM_VALOR = '—';

/** Label of a code: missing → "—", unknown → the service's description when given, else the code. */
export function labelCodigo(
  labels: Readonly<Record<string, string>>,
  codigo: string | null | undefined,
  descricao?: string | null,
): string {
  if (codigo === null || codigo === undefined || codigo === '') return descricao || SEM_VALOR;
  const known = Object.prototype.hasOwnProperty.call(labels, codigo) ? labels[codigo] : undefined;
  return known ?? (descricao || codigo);
}

function opcoes<C extends string>(ordem: readonly C[], labels: Readonly<Record<C, string>>): CodigoOpcao<C>[] {
  return ordem.map((codigo) => ({ codigo, label: labels[codigo] }));
}

// Order status.
export type SituacaoPedido = 'E' | 'S' | 'C';
export const SITUACAO_PEDIDO_ORDEM: readonly SituacaoPedido[] = ['E', 'S', 'C'];
export const SITUACAO_PEDIDO_LABELS: Readonly<Record<SituacaoPedido, string>> = {
  E: 'Estoque',
  S: 'Saída',
  C: 'Cancelado',
};
export const SITUACAO_PEDIDO_OPCOES = opcoes(SITUACAO_PEDIDO_ORDEM, SITUACAO_PEDIDO_LABELS);
export const getSituacaoPedidoLabel = (codigo?: string | null, descricao?: string | null) =>
  labelCodigo(SITUACAO_PEDIDO_LABELS, codigo, descricao);
/** S and C are final: no transition leaves them. */
export const isSituacaoPedidoFinal = (codigo?: string | null) => codigo === 'S' || codigo === 'C';

// Payment situation.
export type SituacaoPagamento = 'P' | 'C' | 'I';
export const SITUACAO_PAGAMENTO_ORDEM: readonly SituacaoPagamento[] = ['P', 'C', 'I'];
export const SITUACAO_PAGAMENTO_LABELS: Readonly<Record<SituacaoPagamento, string>> = {
  P: 'Pendente',
  C: 'Concluído',
  I: 'Incompleto',
};
export const SITUACAO_PAGAMENTO_OPCOES = opcoes(SITUACAO_PAGAMENTO_ORDEM, SITUACAO_PAGAMENTO_LABELS);
export const getSituacaoPagamentoLabel = (codigo?: string | null, descricao?: string | null) =>
  labelCodigo(SITUACAO_PAGAMENTO_LABELS, codigo, descricao);

// Delivery form (order `flgFormaEntrega`, delivery record `flgTipoEntrega`). N is a filter and a
// label only; screens never set it.
export type FormaEntrega = 'R' | 'E' | 'N';
export const FORMA_ENTREGA_ORDEM: readonly FormaEntrega[] = ['R', 'E', 'N'];
export const FORMA_ENTREGA_LABELS: Readonly<Record<FormaEntrega, string>> = {
  R: 'Retirada',
  E: 'Entrega',
  N: 'Não se aplica',
};
export const FORMA_ENTREGA_OPCOES = opcoes(FORMA_ENTREGA_ORDEM, FORMA_ENTREGA_LABELS);
export const getFormaEntregaLabel = (codigo?: string | null, descricao?: string | null) =>
  labelCodigo(FORMA_ENTREGA_LABELS, codigo, descricao);

// Service type of a line; LS wherever a line has none.
export type TipoServico = 'LS' | 'SE' | 'AP' | 'LP';
export const TIPO_SERVICO_PADRAO: TipoServico = 'LS';
export const TIPO_SERVICO_ORDEM: readonly TipoServico[] = ['LS', 'SE', 'AP', 'LP'];
export const TIPO_SERVICO_LABELS: Readonly<Record<TipoServico, string>> = {
  LS: 'Lavagem Simples (ou Agua)',
  SE: 'Lavagem a Seco',
  AP: 'Apenas Passadoria',
  LP: 'Lavagem + Passadoria',
};
/** The service receipt spells the first one with its accent. */
export const TIPO_SERVICO_LABELS_RECIBO: Readonly<Record<TipoServico, string>> = {
  LS: 'Lavagem Simples (ou Água)',
  SE: 'Lavagem a Seco',
  AP: 'Apenas Passadoria',
  LP: 'Lavagem + Passadoria',
};
export const TIPO_SERVICO_OPCOES = opcoes(TIPO_SERVICO_ORDEM, TIPO_SERVICO_LABELS);
/** The line's own description `desFlgTipoServico` wins over the table label. */
export function getTipoServicoLabel(codigo?: string | null, descricao?: string | null, recibo = false): string {
  if (descricao) return descricao;
  return labelCodigo(recibo ? TIPO_SERVICO_LABELS_RECIBO : TIPO_SERVICO_LABELS, codigo);
}

// Colour of a line. The order matters: duplicating a line in the intake walks it.
export type CorCodigo =
  | 'BRANCO'
  | 'PRETO'
  | 'AZUL_MARINHO'
  | 'AZUL_CLARO'
  | 'VERMELHO'
  | 'VERDE'
  | 'AMARELO'
  | 'ROSA'
  | 'CINZA'
  | 'MARROM'
  | 'BEGE'
  | 'LARANJA'
  | 'ROXO'
  | 'OUTRA';

export interface CorInfo {
  codigo: CorCodigo;
  nome: string;
  swatch: string;
}

export const CORES: readonly CorInfo[] = [
  { codigo: 'BRANCO', nome: 'Branco', swatch: '#F5F5F5' },
  { codigo: 'PRETO', nome: 'Preto', swatch: '#1F2933' },
  { codigo: 'AZUL_MARINHO', nome: 'Azul Marinho', swatch: '#1D2A4A' },
  { codigo: 'AZUL_CLARO', nome: 'Azul Claro', swatch: '#7FB3FF' },
  { codigo: 'VERMELHO', nome: 'Vermelho', swatch: '#E53935' },
  { codigo: 'VERDE', nome: 'Verde', swatch: '#43A047' },
  { codigo: 'AMARELO', nome: 'Amarelo', swatch: '#F4D03F' },
  { codigo: 'ROSA', nome: 'Rosa', swatch: '#F06292' },
  { codigo: 'CINZA', nome: 'Cinza', swatch: '#9E9E9E' },
  { codigo: 'MARROM', nome: 'Marrom', swatch: '#8D6E63' },
  { codigo: 'BEGE', nome: 'Bege', swatch: '#D7CCC8' },
  { codigo: 'LARANJA', nome: 'Laranja', swatch: '#F57C00' },
  { codigo: 'ROXO', nome: 'Roxo', swatch: '#7E57C2' },
  { codigo: 'OUTRA', nome: 'Outra', swatch: '#CCCCCC' },
];
export const COR_OUTRA: CorCodigo = 'OUTRA';
export const COR_SWATCH_DESCONHECIDA = '#999';

export function getCorInfo(codigo?: string | null): CorInfo | undefined {
  return CORES.find((c) => c.codigo === codigo);
}
export function getCorNome(codigo?: string | null): string {
  if (!codigo) return SEM_VALOR;
  return getCorInfo(codigo)?.nome ?? codigo;
}
export function getCorSwatch(codigo?: string | null): string {
  return getCorInfo(codigo)?.swatch ?? COR_SWATCH_DESCONHECIDA;
}
/** The colour after `codigo` in the fixed order (wraps; unknown codes start at the first). */
export function getProximaCor(codigo?: string | null): CorCodigo {
  const i = CORES.findIndex((c) => c.codigo === codigo);
  return CORES[(i + 1) % CORES.length].codigo;
}
/** Only OUTRA carries a free description; every other colour sends it empty. */
export function descricaoCorPara(codigo: string | null | undefined, descricao: string | null | undefined): string {
  return codigo === COR_OUTRA ? (descricao ?? '') : '';
}

// Change types of the timeline and the history.
export type TipoAlteracao = 'STATUS_PEDIDO' | 'STATUS_PAGAMENTO' | 'STATUS_FORMA_ENTREGA' | 'VALOR_TOTAL';
export const TIPO_ALTERACAO_ORDEM: readonly TipoAlteracao[] = [
  'STATUS_PEDIDO',
  'STATUS_PAGAMENTO',
  'STATUS_FORMA_ENTREGA',
  'VALOR_TOTAL',
];
export const TIPO_ALTERACAO_LABELS: Readonly<Record<TipoAlteracao, string>> = {
  STATUS_PEDIDO: 'Status do pedido',
  STATUS_PAGAMENTO: 'Situação de pagamento',
  STATUS_FORMA_ENTREGA: 'Forma de entrega',
  VALOR_TOTAL: 'Valor total',
};
/** Other change types may come from the service: shown by the description it sends. */
export function getTipoAlteracaoLabel(codigo?: string | null, descricao?: string | null): string {
  if (descricao) return descricao;
  return labelCodigo(TIPO_ALTERACAO_LABELS, codigo);
}
/** A history value is a code of the change type's own code set, or an amount (VALOR_TOTAL). */
export function getValorAlteracaoLabel(tipo: string | null | undefined, valor: string | null | undefined): string {
  if (valor === null || valor === undefined || valor === '') return SEM_VALOR;
  switch (tipo) {
    case 'STATUS_PEDIDO':
      return getSituacaoPedidoLabel(valor);
    case 'STATUS_PAGAMENTO':
      return getSituacaoPagamentoLabel(valor);
    case 'STATUS_FORMA_ENTREGA':
      return getFormaEntregaLabel(valor);
    case 'VALOR_TOTAL': {
      const n = Number(valor);
      return Number.isFinite(n) ? formatarMoeda(n) : valor;
    }
    default:
      return valor;
  }
}
