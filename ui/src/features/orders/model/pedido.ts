// The order as the client reads and writes it. Amounts are decimal reais; dates ISO-8601 texts.
import type { FormaEntrega, SituacaoPagamento, SituacaoPedido, TipoAlteracao } from './codigos';
import type { Etapa } from './etapas';

export type FlagYN = 'Y' | 'N';

/** Address as embedded in customers and delivery records. */
export interface PedidoEndereco {
  codEndereco?: number;
  logradouro?: string;
  numero?: string;
  bairro?: string;
  cidade?: string;
  uf?: string;
  cep?: string;
  complemento?: string;
  flgPadrao?: string;
  isActive?: string;
}

/** The part of the customer record the order screens read. */
export interface PedidoCliente {
  codCliente: number;
  nome?: string;
  email?: string;
  telefone?: string;
  celular?: string;
  cpf?: string;
  cnpj?: string;
  creditos?: number;
  lstEnderecos?: PedidoEndereco[];
}

export interface PedidoItem {
  rol?: number;
  /** Line number from 1; when absent, screens use the line's 1-based position. */
  item?: number;
  /** 0 or absent for a weight lot. */
  codProduto?: number;
  desProduto?: string;
  nome?: string;
  marca?: string;
  cor?: string;
  descricaoCor?: string;
  urlFoto?: string;
  urlImagem?: string;
  flgTipoServico?: string;
  desFlgTipoServico?: string;
  preco?: number;
  precoPadrao?: number;
  quantidade?: number;
  peso?: number | null;
  precoKg?: number | null;
  flgEtapa?: string;
  desFlgEtapa?: string;
  isActive?: FlagYN | string;
}

export interface Pedido {
  rol: number;
  codCliente: number;
  nomeCliente?: string;
  cliente?: PedidoCliente | null;
  valorTotal?: number;
  valor?: number;
  dtaEmissao?: string;
  dtaPrazo?: string | null;
  dtaConclusao?: string | null;
  flgSituacaoPedido?: SituacaoPedido | string;
  desFlgSituacaoPedido?: string;
  flgSituacaoPagamento?: SituacaoPagamento | string;
  desFlgSituacaoPagamento?: string;
  flgFormaEntrega?: FormaEntrega | string;
  desFlgFormaEntrega?: string;
  codEndereco?: number | null;
  codTabelacao?: number | null;
  observacao?: string | null;
  lstProdutos?: PedidoItem[];
  isActive?: FlagYN | string;
  createdAt?: string;
  updatedAt?: string;
  updatedBy?: string;
}

/** A product line of the create body: one line is one piece. */
export interface NovoPedidoItem {
  rol: 0;
  item: number;
  codProduto: number;
  marca?: string;
  cor: string;
  descricaoCor: string;
  urlFoto?: string;
  flgTipoServico: string;
  preco: number;
  quantidade: 1;
  tipoPrecificacao: 'T';
}

/** A weight lot of the create body. */
export interface PedidoPesagem {
  peso: number;
  precoKg: number;
  preco: number;
  flgTipoServico: string;
}

export interface NovoPedido {
  codCliente: number;
  codEndereco?: number;
  codTabelacao?: number;
  flgSituacaoPedido: 'E';
  valorTotal: number;
  dtaEmissao: string;
  dtaPrazo?: string;
  flgFormaEntrega: 'R' | 'E';
  flgSituacaoPagamento: 'P';
  isActive: 'Y';
  produtos: NovoPedidoItem[];
  pesagens?: PedidoPesagem[];
}

export interface PedidoEntrega {
  flgTipoEntrega?: FormaEntrega | string;
  desFlgTipoEntrega?: string;
  codEndereco?: number | null;
  observacao?: string | null;
  endereco?: Pick<PedidoEndereco, 'logradouro' | 'bairro' | 'cidade' | 'uf' | 'cep' | 'complemento'> | null;
  dataAlteracao?: string;
  usuario?: string;
}

export interface PedidoTimelineResumo {
  tipoAlteracao: TipoAlteracao | string;
  descricaoTipo?: string;
  valorAtual?: string | null;
  ultimaAlteracao: string;
  totalAlteracoes: number;
  usuariosEnvolvidos: string[];
}

export interface PedidoHistorico {
  rol: number;
  tipoAlteracao?: TipoAlteracao | string;
  descricaoTipo?: string;
  dataAlteracao: string;
  dataFormatada?: string;
  horasDesdeAlteracao: number;
  usuario?: string;
  valorAnterior?: string | null;
  valorNovo?: string | null;
  observacao?: string | null;
}

export interface AtualizarStatusPedidoRequest {
  novoStatus: SituacaoPedido | string;
  observacao?: string;
}

export interface AtualizarFormaEntregaRequest {
  novaForma: 'R' | 'E';
  codEndereco: number | null;
  observacao?: string;
}

export interface AtualizarPagamentoPedidoRequest {
  novoStatus: SituacaoPagamento | string;
  valorPago?: number;
  comprovantePagamento?: string;
}

export interface AtualizarEtapaRequest {
  novaEtapa: Etapa | string;
  observacao?: string;
}

export interface AtualizarEtapaPedidoRequest {
  novaEtapa: Etapa | string;
  /** Items to move; all lines when absent. */
  itens?: number[];
  observacao?: string;
}

export interface AtualizarEtapaPedidoResposta {
  rol: number;
  novaEtapa: string;
  itensAlterados: number[];
}

/** Changes an existing order accepts through PUT. */
export interface AtualizarPedidoRequest {
  dtaPrazo?: string | null;
  observacao?: string | null;
}

/** One stage change of a line, as the stage history answers it. */
export interface EtapaHistorico {
  id?: number;
  rol: number;
  item: number;
  desProduto?: string;
  flgTipoServico?: string;
  etapaAnterior?: string;
  desEtapaAnterior?: string;
  etapaNova: string;
  desEtapaNova?: string;
  usuario?: string;
  dataAlteracao: string;
  dataFormatada?: string;
  horasDesdeAlteracao?: number;
  observacao?: string | null;
}

export interface EtapaConfigItem {
  codigo: string;
  descricao: string;
  ordem?: number;
}

export interface EtapasConfig {
  idioma: string;
  etapasPorServico: Record<string, EtapaConfigItem[]>;
  todasEtapas: EtapaConfigItem[];
  servicos?: { codigo: string; descricao: string }[];
  etapaInicial?: string;
  servicoPadrao?: string;
}

export interface PedidoDraftProduto {
  /** 0 for a weight lot. */
  codProduto: number;
  desProduto?: string;
  marca?: string;
  preco?: number;
  cor?: string;
  descricaoCor?: string;
  urlFoto?: string;
  flgTipoServico?: string;
  peso?: number;
  precoKg?: number;
}

/** Snapshot of an unfinished intake. `dtaPrazo`: the day at 00:00 UTC; readers take its first ten characters. */
export interface PedidoDraft {
  codCliente?: number;
  codEndereco?: number;
  codTabelacao?: number;
  flgSituacaoPedido?: string;
  flgFormaEntrega?: string;
  flgSituacaoPagamento?: string;
  dtaPrazo?: string;
  produtos: PedidoDraftProduto[];
  /** When the client took this copy (ISO-8601): the newer of the server and local copies is offered. */
  salvoEm?: string;
  /** The server's own moment of the last write, read when `salvoEm` is missing. */
  updatedAt?: string;
}

/** A created draft with the key the service gave it (null when none was numeric). */
export type PedidoDraftCriado = PedidoDraft & { draftId: number | null };

// Helpers every order screen shares.

export const CLIENTE_SEM_NOME = '—';

/** Customer name as the screens show it: stored name, embedded customer, else a fallback. */
export function nomeClientePedido(
  pedido: Pick<Pedido, 'nomeCliente' | 'cliente'>,
  fallback = CLIENTE_SEM_NOME,
): string {
  return pedido.nomeCliente || pedido.cliente?.nome || fallback;
}

/** `valor` is read only when `valorTotal` is missing or 0. */
export function valorTotalPedido(pedido: Pick<Pedido, 'valorTotal' | 'valor'>): number {
  return pedido.valorTotal || pedido.valor || 0;
}

/** A line's number: its `item`, else its 1-based position in the list it came from. */
export function numeroItem(linha: Pick<PedidoItem, 'item'>, indice: number): number {
  return typeof linha.item === 'number' && linha.item > 0 ? linha.item : indice + 1;
}

/** Item number as printed and shown: at least two digits, never cut. */
export function formatItem(item: number): string {
  return String(item).padStart(2, '0');
}

/** Product name of a line as the lists show it. */
export function nomeProdutoLinha(
  linha: Pick<PedidoItem, 'desProduto' | 'nome' | 'codProduto'>,
  fallback?: string,
): string {
  return linha.desProduto || linha.nome || (fallback ?? `Produto ${linha.codProduto ?? 0}`);
}

export function precoLinha(linha: Pick<PedidoItem, 'preco' | 'precoPadrao'>): number {
  return linha.preco || linha.precoPadrao || 0;
}

export function fotoLinha(linha: Pick<PedidoItem, 'urlFoto' | 'urlImagem'>): string | undefined {
  return linha.urlFoto || linha.urlImagem || undefined;
}

export function isPesagem(linha: Pick<PedidoItem, 'codProduto'>): boolean {
  return !linha.codProduto;
}

/** "#1523" on screens. */
export function formatRol(rol: number): string {
  return `#${rol}`;
}

/** "#001523" on the service receipt. */
export function formatRolRecibo(rol: number): string {
  return `#${String(rol).padStart(6, '0')}`;
}

/** Day first (dd/mm/yyyy) in local time; "—" when there is no date. */
export function formatData(iso: string | null | undefined, vazio = '—'): string {
  if (!iso) return vazio;
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return vazio;
  const dd = String(d.getDate()).padStart(2, '0');
  const mm = String(d.getMonth() + 1).padStart(2, '0');
  return `${dd}/${mm}/${d.getFullYear()}`;
}

/** A deadline day goes on the wire as that local day's midnight in UTC. */
export function prazoParaIso(dia: string): string {
  const [y, m, d] = dia.split('-').map(Number);
  return new Date(y, m - 1, d, 0, 0, 0, 0).toISOString();
}
