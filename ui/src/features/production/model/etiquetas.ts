// Labels: one per order line, coded ROL-item, at one of three fixed sizes.
import { formatItem, nomeClientePedido, type Pedido } from '../../orders';

export interface EtiquetaItem {
  rol: number;
  item: number;
  codProduto: number;
  nomeProduto: string;
  cor?: string;
  tipoServico?: string;
  nomeCliente: string;
  dataPrazo?: string;
}

export type TamanhoEtiquetaKey = 'small' | 'medium' | 'large';

export interface TamanhoEtiqueta {
  key: TamanhoEtiquetaKey;
  botao: string;
  descricao: string;
  larguraMm: number;
  alturaMm: number;
  margemMm: number;
  headerPx: number;
  infoPx: number;
  moduloPx: number;
  barraPx: number;
  textoBarraPx: number;
}

export const TAMANHOS_ETIQUETA: Readonly<Record<TamanhoEtiquetaKey, TamanhoEtiqueta>> = {
  small: {
    key: 'small',
    botao: 'Pequena',
    descricao: '50x25mm',
    larguraMm: 50,
    alturaMm: 25,
    margemMm: 1,
    headerPx: 7,
    infoPx: 6,
    moduloPx: 1,
    barraPx: 20,
    textoBarraPx: 8,
  },
  medium: {
    key: 'medium',
    botao: 'Média',
    descricao: '60x30mm',
    larguraMm: 60,
    alturaMm: 30,
    margemMm: 1.5,
    headerPx: 8,
    infoPx: 7,
    moduloPx: 1.2,
    barraPx: 25,
    textoBarraPx: 10,
  },
  large: {
    key: 'large',
    botao: 'Grande',
    descricao: '80x40mm',
    larguraMm: 80,
    alturaMm: 40,
    margemMm: 2,
    headerPx: 10,
    infoPx: 8,
    moduloPx: 1.5,
    barraPx: 35,
    textoBarraPx: 12,
  },
};
export const TAMANHO_PADRAO: TamanhoEtiquetaKey = 'medium';
export const TAMANHOS_ORDEM: readonly TamanhoEtiquetaKey[] = ['small', 'medium', 'large'];

/** An unrecognised key prints like "medium". */
export function tamanhoEtiqueta(key: string): TamanhoEtiqueta {
  return Object.prototype.hasOwnProperty.call(TAMANHOS_ETIQUETA, key)
    ? TAMANHOS_ETIQUETA[key as TamanhoEtiquetaKey]
    : TAMANHOS_ETIQUETA.medium;
}

/** CSS page size of a label: "60mm 30mm". */
export function paginaEtiqueta(key: string): string {
  const t = tamanhoEtiqueta(key);
  return `${t.larguraMm}mm ${t.alturaMm}mm`;
}

const ABREVIACOES: Readonly<Record<string, string>> = { LS: 'LAVAGEM', SE: 'A SECO', AP: 'PASSADORIA', LP: 'LAV+PASS' };

export function abreviacaoServico(codigo: string): string {
  return Object.prototype.hasOwnProperty.call(ABREVIACOES, codigo) ? ABREVIACOES[codigo] : codigo;
}

/** ROL, hyphen, item padded to at least two digits (never cut): 1523-03, 1523-105. */
export function codigoEtiqueta(rol: number, item: number): string {
  return `${rol}-${formatItem(item)}`;
}

/** Reads a label code back (as a scanner types it); null when the text is not one. */
export function lerCodigoEtiqueta(texto: string): { rol: number; item: number } | null {
  const m = /^(\d{1,9})-(\d{2,9})$/.exec(texto.trim());
  if (!m) return null;
  const rol = Number(m[1]);
  const item = Number(m[2]);
  return rol > 0 && item > 0 ? { rol, item } : null;
}

/** One label per line of `lstProdutos`, in list order; quantities are not expanded. */
export function montarEtiquetas(pedido: Pedido | null | undefined): EtiquetaItem[] {
  if (!pedido?.lstProdutos) return [];
  const nomeCliente = nomeClientePedido(pedido, 'Cliente');
  return pedido.lstProdutos.map((linha, i) => ({
    rol: pedido.rol,
    item: typeof linha.item === 'number' && linha.item > 0 ? linha.item : i + 1,
    codProduto: linha.codProduto ?? 0,
    nomeProduto: linha.desProduto || linha.nome || `Produto ${linha.codProduto ?? 0}`,
    cor: linha.cor || undefined,
    tipoServico: linha.flgTipoServico || undefined,
    nomeCliente,
    dataPrazo: pedido.dtaPrazo || undefined,
  }));
}

/** Short deadline: two-digit day and month (10/05), in local time. */
export function prazoCurto(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}`;
}

export function contagemEtiquetas(n: number): string {
  return `${n} etiqueta${n === 1 ? '' : 's'}`;
}
