// Pure rules of the production panel.
import {
  etapaDaLinha,
  getProximaEtapa,
  getSituacaoPedidoLabel,
  nomeClientePedido,
  servicoDaLinha,
  type Pedido,
  type PedidoItem,
} from '../../orders';

export type FiltroEtapa = 'TODAS' | 'R' | 'L' | 'S' | 'A' | 'P';
export const FILTROS_ETAPA: readonly FiltroEtapa[] = ['TODAS', 'R', 'L', 'S', 'A', 'P'];

export interface CardLinha {
  linha: PedidoItem;
  /** Item number sent to the service: `item`, else the 1-based position in the sorted list. */
  item: number;
  /** In-flight key: ROL, hyphen, `item` (or the 0-based sorted index when the line has none). */
  chave: string;
}

/** The order's lines by `item` ascending (missing sorts as 0); the sort is stable. */
export function montarCards(pedido: Pick<Pedido, 'rol' | 'lstProdutos'> | null | undefined): CardLinha[] {
  if (!pedido?.lstProdutos) return [];
  const ordenadas = pedido.lstProdutos
    .map((linha, i) => ({ linha, i }))
    .sort((a, b) => (a.linha.item ?? 0) - (b.linha.item ?? 0) || a.i - b.i);
  return ordenadas.map(({ linha }, i) => ({
    linha,
    item: typeof linha.item === 'number' ? linha.item : i + 1,
    chave: `${pedido.rol}-${typeof linha.item === 'number' ? linha.item : i}`,
  }));
}

export type ContagemEtapas = Record<FiltroEtapa, number>;

/** "R" also counts lines without a stage; the other stages count exact codes only. */
export function contarEtapas(cards: readonly CardLinha[]): ContagemEtapas {
  const c: ContagemEtapas = { TODAS: cards.length, R: 0, L: 0, S: 0, A: 0, P: 0 };
  for (const { linha } of cards) {
    if (etapaDaLinha(linha) === 'R') c.R++;
    else if (linha.flgEtapa === 'L' || linha.flgEtapa === 'S' || linha.flgEtapa === 'A' || linha.flgEtapa === 'P')
      c[linha.flgEtapa]++;
  }
  return c;
}

export function cardsVisiveis(cards: readonly CardLinha[], filtro: FiltroEtapa): CardLinha[] {
  return filtro === 'TODAS' ? cards.slice() : cards.filter((c) => etapaDaLinha(c.linha) === filtro);
}

/** Keeps the focused card inside the visible list. */
export function limitarFoco(foco: number, total: number): number {
  if (total <= 0) return 0;
  return Math.min(Math.max(foco, 0), total - 1);
}

/**
 * Picker match: ROL containing the text, or customer name containing it (any case). Blank shows
 * all. The order whose ROL is exactly the text comes first, ahead of the list's urgency order: a
 * ROL typed and Enter must open that order, never one whose number merely contains it (8 → 48).
 */
export function filtrarPedidos<T extends Pick<Pedido, 'rol' | 'nomeCliente'>>(
  pedidos: readonly T[],
  texto: string,
): T[] {
  const busca = texto.trim().toLowerCase();
  if (!busca) return pedidos.slice();
  const rol = busca.replace(/^#/, '');
  const achados = pedidos.filter(
    (p) => (rol !== '' && String(p.rol).includes(rol)) || (p.nomeCliente ?? '').toLowerCase().includes(busca),
  );
  const exato = achados.findIndex((p) => String(p.rol) === rol);
  if (exato > 0) achados.unshift(...achados.splice(exato, 1));
  return achados;
}

/** A ROL typed in the picker that the first page does not hold: looked up by its number. */
export function rolParaBusca(pedidos: readonly Pick<Pedido, 'rol'>[], texto: string): number | null {
  const t = texto.trim().replace(/^#/, '');
  if (!/^\d{1,9}$/.test(t)) return null;
  const rol = Number(t);
  if (rol <= 0 || pedidos.some((p) => p.rol === rol)) return null;
  return rol;
}

export function rotuloPedido(p: Pick<Pedido, 'rol' | 'nomeCliente' | 'cliente'>): string {
  return `ROL #${p.rol} - ${nomeClientePedido(p)}`;
}

/** Alt+1..6 → filter; uses the physical key so that layouts and Alt-composed characters agree. */
export function filtroDaTecla(
  e: Pick<KeyboardEvent, 'altKey' | 'ctrlKey' | 'metaKey' | 'key' | 'code'>,
): FiltroEtapa | null {
  if (!e.altKey || e.ctrlKey || e.metaKey) return null;
  const m = /^(?:Digit|Numpad)([1-6])$/.exec(e.code) ?? /^([1-6])$/.exec(e.key);
  return m ? FILTROS_ETAPA[Number(m[1]) - 1] : null;
}

/** Lines of an order that have not reached the end of their service's flow. */
export function pecasPorFinalizar(p: Pick<Pedido, 'lstProdutos'> | null | undefined): PedidoItem[] {
  return (p?.lstProdutos ?? []).filter((l) => getProximaEtapa(servicoDaLinha(l), etapaDaLinha(l)) !== null);
}

/** "2 peças ainda na produção" */
export function textoPecasNaProducao(n: number): string {
  return `${n} ${n === 1 ? 'peça' : 'peças'} ainda na produção`;
}

/**
 * An order out of stock ("Saída") that still has pieces in production: a conference may finish
 * with such pieces, and the panel must still reach them.
 */
export const saidaComPecas = (p: Pick<Pedido, 'flgSituacaoPedido' | 'lstProdutos'> | null | undefined): boolean =>
  p?.flgSituacaoPedido === 'S' && pecasPorFinalizar(p).length > 0;

/**
 * A ROL picked by its number may name an order that is no longer in stock: refused with this text.
 * The panel (`comPecasNaSaida`) still takes an order out of stock whose pieces are not finished.
 */
export function foraDoEstoque(
  p: Pick<Pedido, 'rol' | 'flgSituacaoPedido' | 'desFlgSituacaoPedido' | 'lstProdutos'>,
  comPecasNaSaida = false,
): string | null {
  if (!p.flgSituacaoPedido || p.flgSituacaoPedido === 'E') return null;
  if (comPecasNaSaida && saidaComPecas(p)) return null;
  return `O pedido ROL #${p.rol} não está em estoque (situação: ${getSituacaoPedidoLabel(p.flgSituacaoPedido, p.desFlgSituacaoPedido)}).`;
}

/** Height of a card and the gap under it, in pixels: every card has the same height. */
export const CARD_ALTURA = 96;
export const CARD_PASSO = CARD_ALTURA + 12;
/** Cards drawn above and below the visible band, so a key press never lands on an empty slot. */
export const CARD_MARGEM = 8;

export interface Janela {
  de: number;
  ate: number;
}

/**
 * The cards to draw: those crossing the visible band plus a margin, as [de, ate). `topoLista` is
 * the list's top and `topoVisivel`/`alturaVisivel` the band, all in the same coordinates. Nothing
 * measured yet (a height of 0) draws the first cards of a screen's worth.
 */
export function janelaVisivel(
  total: number,
  topoLista: number,
  topoVisivel: number,
  alturaVisivel: number,
  passo = CARD_PASSO,
  margem = CARD_MARGEM,
): Janela {
  if (total <= 0) return { de: 0, ate: 0 };
  const altura = alturaVisivel > 0 ? alturaVisivel : 1080;
  const y0 = topoVisivel - topoLista;
  const de = Math.max(0, Math.floor(y0 / passo) - margem);
  const ate = Math.min(total, Math.max(de, Math.ceil((y0 + altura) / passo) + margem));
  return { de: Math.min(de, total), ate };
}

/** How far to scroll so that card `i` is fully inside the band (nearest edge); 0 when it is. */
export function rolagemAteCard(
  i: number,
  topoLista: number,
  topoVisivel: number,
  alturaVisivel: number,
  passo = CARD_PASSO,
  altura = CARD_ALTURA,
): number {
  const topo = topoLista + i * passo;
  const fim = topo + altura;
  if (topo < topoVisivel) return topo - topoVisivel;
  if (fim > topoVisivel + alturaVisivel) return Math.min(topo - topoVisivel, fim - topoVisivel - alturaVisivel);
  return 0;
}
