// The intake draft: built from the screen, read back into it, and which stored copy to offer.
import { COR_OUTRA, TIPO_SERVICO_PADRAO } from './codigos';
import type { PedidoDraft, PedidoDraftProduto } from './pedido';
import type { LinhaCarrinho } from './novoPedido';

export interface EstadoRascunho {
  codCliente: number | null;
  codEndereco: number | null;
  codTabelacao: number | null;
  flgSituacaoPedido: string;
  flgFormaEntrega: string;
  flgSituacaoPagamento: string;
  /** YYYY-MM-DD or empty. */
  prazo: string;
  carrinho: readonly LinhaCarrinho[];
}

/**
 * The draft of the screen's state, or null when there is nothing to keep. Texts still being typed
 * are left out. `salvoEm` is the moment this copy was taken, so that two copies can be compared.
 */
export function montarRascunho(e: EstadoRascunho, salvoEm: Date): PedidoDraft | null {
  if (!e.codCliente && e.carrinho.length === 0) return null;
  const d: PedidoDraft = {
    flgSituacaoPedido: e.flgSituacaoPedido,
    flgFormaEntrega: e.flgFormaEntrega,
    flgSituacaoPagamento: e.flgSituacaoPagamento,
    produtos: e.carrinho.map((l) => {
      const p: PedidoDraftProduto = {
        codProduto: l.codProduto,
        desProduto: l.desProduto,
        marca: l.marca,
        preco: l.preco,
        cor: l.cor,
        descricaoCor: l.descricaoCor,
        urlFoto: l.urlFoto,
        flgTipoServico: l.flgTipoServico,
      };
      if (l.codProduto === 0) {
        p.peso = l.peso;
        p.precoKg = l.precoKg;
      }
      return p;
    }),
    salvoEm: salvoEm.toISOString(),
  };
  if (e.codCliente) d.codCliente = e.codCliente;
  if (e.flgFormaEntrega === 'E' && e.codEndereco) d.codEndereco = Number(e.codEndereco);
  if (e.codTabelacao) d.codTabelacao = e.codTabelacao;
  // The chosen day at 00:00 UTC, so that it reads back as the same day in any time zone.
  if (e.prazo) d.dtaPrazo = `${e.prazo}T00:00:00.000Z`;
  return d;
}

/** A draft worth offering: it has a customer or at least one line. */
export function rascunhoTemConteudo(d: unknown): d is PedidoDraft {
  if (!d || typeof d !== 'object') return false;
  const r = d as PedidoDraft;
  return (typeof r.codCliente === 'number' && r.codCliente > 0) || (Array.isArray(r.produtos) && r.produtos.length > 0);
}

/** The local payload as stored text; null when it cannot be read or holds nothing. */
export function lerPayloadLocal(texto: string | null): PedidoDraft | null {
  if (!texto) return null;
  try {
    const d: unknown = JSON.parse(texto);
    return rascunhoTemConteudo(d) ? d : null;
  } catch {
    return null;
  }
}

/** The draft key: the cookie copy first, else the local one; a value that is not a number is none. */
export function chaveRascunho(cookie: string | null | undefined, local: string | null | undefined): number | null {
  for (const v of [cookie, local]) {
    if (v === null || v === undefined || v.trim() === '') continue;
    const n = Number(v.trim());
    return Number.isSafeInteger(n) && n > 0 ? n : null;
  }
  return null;
}

function momento(d: PedidoDraft & { updatedAt?: string }): number {
  const t = Date.parse(d.salvoEm ?? d.updatedAt ?? '');
  return Number.isNaN(t) ? -Infinity : t;
}

export type OrigemRascunho = 'servidor' | 'local';

/**
 * Which stored copy to offer. The local payload is written when the server could not take an
 * edit, so it may be newer than the server's copy: the copy saved last wins, and the server's on a
 * tie or when neither carries a moment. Copies without content never win.
 */
export function escolherRascunho(
  servidor: PedidoDraft | null,
  local: PedidoDraft | null,
): { rascunho: PedidoDraft; origem: OrigemRascunho } | null {
  const s = rascunhoTemConteudo(servidor) ? servidor : null;
  const l = rascunhoTemConteudo(local) ? local : null;
  if (s && l) return momento(l) > momento(s) ? { rascunho: l, origem: 'local' } : { rascunho: s, origem: 'servidor' };
  if (s) return { rascunho: s, origem: 'servidor' };
  if (l) return { rascunho: l, origem: 'local' };
  return null;
}

/** The cart rebuilt from a draft, with new ids; prices as stored. */
export function linhasDoRascunho(produtos: readonly PedidoDraftProduto[], novoId: () => string): LinhaCarrinho[] {
  return produtos.map((p) => {
    const cor = p.cor || 'BRANCO';
    const l: LinhaCarrinho = {
      id: novoId(),
      codProduto: Number(p.codProduto) || 0,
      desProduto: p.desProduto ?? '',
      marca: p.marca,
      cor,
      descricaoCor: cor === COR_OUTRA ? (p.descricaoCor ?? '') : '',
      flgTipoServico: p.flgTipoServico || TIPO_SERVICO_PADRAO,
      preco: typeof p.preco === 'number' ? p.preco : 0,
      urlFoto: p.urlFoto,
    };
    if (typeof p.peso === 'number') l.peso = p.peso;
    if (typeof p.precoKg === 'number') l.precoKg = p.precoKg;
    return l;
  });
}
