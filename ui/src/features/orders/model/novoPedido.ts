// Rules of the intake screen: the cart, its fields, validation, the create body and the deadline.
import { CORES, COR_OUTRA, TIPO_SERVICO_PADRAO, type CorCodigo } from './codigos';
import {
  prazoParaIso,
  type NovoPedido,
  type NovoPedidoItem,
  type Pedido,
  type PedidoItem,
  type PedidoPesagem,
} from './pedido';

export const DESCRICAO_LOTE_PESO = 'Lote de Roupas (por Peso)';

/** One piece, or one weight lot (`codProduto` 0), of the order being entered. */
export interface LinhaCarrinho {
  id: string;
  codProduto: number;
  desProduto: string;
  marca?: string;
  cor: string;
  descricaoCor: string;
  flgTipoServico: string;
  preco: number;
  precoTexto?: string;
  urlFoto?: string;
  peso?: number;
  pesoTexto?: string;
  precoKg?: number;
  precoKgTexto?: string;
  nova?: boolean;
}

export const ehLotePeso = (l: Pick<LinhaCarrinho, 'codProduto'>) => l.codProduto === 0;

/** Half up to cents, immune to binary noise (1.005 → 1.01). */
export function arredondar2(v: number): number {
  return Math.round((v + Number.EPSILON) * 100) / 100;
}

/** A typed decimal: the first comma reads as the point; only finite, non-negative values count. */
export function lerDecimal(texto: string | null | undefined): number | null {
  const t = (texto ?? '').trim().replace(',', '.');
  if (t === '') return null;
  const n = Number(t);
  return Number.isFinite(n) && n >= 0 ? n : null;
}

/** Leaving the price field: a value that does not count keeps the old price. */
export function aplicarPreco<T extends LinhaCarrinho>(l: T): T {
  if (l.precoTexto === undefined) return l;
  const v = lerDecimal(l.precoTexto);
  return { ...l, precoTexto: undefined, preco: v === null ? l.preco : arredondar2(v) };
}

/** Leaving the weight field of a lot. */
export function aplicarPeso<T extends LinhaCarrinho>(l: T): T {
  if (l.pesoTexto === undefined) return l;
  if (l.pesoTexto.trim() === '') return { ...l, pesoTexto: undefined, peso: undefined, preco: 0 };
  const v = lerDecimal(l.pesoTexto);
  if (v === null || v === 0) return { ...l, pesoTexto: undefined };
  const preco = l.precoKg && l.precoKg > 0 ? arredondar2(v * l.precoKg) : l.preco;
  return { ...l, pesoTexto: undefined, peso: v, preco };
}

/** Leaving the price-per-kilogram field of a lot (0 is allowed). */
export function aplicarPrecoKg<T extends LinhaCarrinho>(l: T): T {
  if (l.precoKgTexto === undefined) return l;
  if (l.precoKgTexto.trim() === '') return { ...l, precoKgTexto: undefined, precoKg: undefined, preco: 0 };
  const v = lerDecimal(l.precoKgTexto);
  if (v === null) return { ...l, precoKgTexto: undefined };
  const preco = l.peso && l.peso > 0 ? arredondar2(l.peso * v) : l.preco;
  return { ...l, precoKgTexto: undefined, precoKg: v, preco };
}

/** The first colour, in the fixed order, that no line of the same product uses; OUTRA when all are. */
export function corParaDuplicata(
  carrinho: readonly Pick<LinhaCarrinho, 'codProduto' | 'cor'>[],
  codProduto: number,
): CorCodigo {
  const usadas = new Set(carrinho.filter((l) => l.codProduto === codProduto).map((l) => l.cor));
  return CORES.find((c) => !usadas.has(c.codigo))?.codigo ?? COR_OUTRA;
}

export function duplicarLinha(carrinho: readonly LinhaCarrinho[], linha: LinhaCarrinho, id: string): LinhaCarrinho {
  return {
    id,
    codProduto: linha.codProduto,
    desProduto: linha.desProduto,
    marca: linha.marca,
    cor: corParaDuplicata(carrinho, linha.codProduto),
    descricaoCor: '',
    flgTipoServico: linha.flgTipoServico,
    preco: linha.preco,
    nova: true,
  };
}

export function trocarCor<T extends LinhaCarrinho>(l: T, cor: string): T {
  return { ...l, cor, descricaoCor: cor === COR_OUTRA ? l.descricaoCor : '' };
}

export function totalCarrinho(carrinho: readonly Pick<LinhaCarrinho, 'preco'>[]): number {
  return arredondar2(carrinho.reduce((s, l) => s + (l.preco || 0), 0));
}

export const plural = (n: number, um: string, varios: string) => `${n} ${n === 1 ? um : varios}`;

export interface EstadoValidacao {
  temCliente: boolean;
  flgFormaEntrega: string;
  codEndereco: number | null;
  carrinho: readonly Pick<LinhaCarrinho, 'codProduto' | 'flgTipoServico' | 'preco' | 'peso' | 'precoKg'>[];
}

/** The messages that block saving, in the order they are shown. */
export function validarPedido(e: EstadoValidacao): string[] {
  const m: string[] = [];
  if (!e.temCliente) m.push('Selecione um cliente');
  if (e.flgFormaEntrega === 'E' && !e.codEndereco) m.push('Selecione um endereço');
  if (e.carrinho.length === 0) m.push('Adicione pelo menos um produto');
  if (e.carrinho.some((l) => !l.flgTipoServico)) m.push('Selecione o tipo de serviço de todos os itens');
  if (e.carrinho.some((l) => ehLotePeso(l) && !((l.peso ?? 0) > 0 && (l.precoKg ?? 0) > 0))) {
    m.push('Preencha peso e preço/kg dos lotes por peso');
  }
  if (e.carrinho.some((l) => !ehLotePeso(l) && !((l.preco ?? 0) > 0)))
    m.push('Todos os itens devem ter preço maior que zero');
  return m;
}

export interface DadosNovoPedido {
  codCliente: number;
  codEndereco: number | null;
  codTabelacao: number | null;
  flgFormaEntrega: 'R' | 'E';
  /** The issue moment. */
  emissao: Date;
  /** YYYY-MM-DD or empty. */
  prazo: string;
  carrinho: readonly LinhaCarrinho[];
}

/** The create body: product lines numbered among themselves, weight lots apart and only when present. */
export function montarNovoPedido(d: DadosNovoPedido): NovoPedido {
  const produtos: NovoPedidoItem[] = d.carrinho
    .filter((l) => !ehLotePeso(l))
    .map((l, i) => {
      const item: NovoPedidoItem = {
        rol: 0,
        item: i + 1,
        codProduto: l.codProduto,
        cor: l.cor,
        descricaoCor: l.cor === COR_OUTRA ? l.descricaoCor : '',
        flgTipoServico: l.flgTipoServico || TIPO_SERVICO_PADRAO,
        preco: l.preco || 0,
        quantidade: 1,
        tipoPrecificacao: 'T',
      };
      if (l.marca) item.marca = l.marca;
      if (l.urlFoto) item.urlFoto = l.urlFoto;
      return item;
    });
  const pesagens: PedidoPesagem[] = d.carrinho.filter(ehLotePeso).map((l) => ({
    peso: l.peso ?? 0,
    precoKg: l.precoKg ?? 0,
    preco: l.preco || 0,
    flgTipoServico: l.flgTipoServico || TIPO_SERVICO_PADRAO,
  }));
  const body: NovoPedido = {
    codCliente: d.codCliente,
    flgSituacaoPedido: 'E',
    valorTotal: totalCarrinho(d.carrinho),
    dtaEmissao: d.emissao.toISOString(),
    flgFormaEntrega: d.flgFormaEntrega,
    flgSituacaoPagamento: 'P',
    isActive: 'Y',
    produtos,
  };
  if (d.flgFormaEntrega === 'E' && d.codEndereco) body.codEndereco = d.codEndereco;
  if (d.codTabelacao) body.codTabelacao = d.codTabelacao;
  if (d.prazo) body.dtaPrazo = prazoParaIso(d.prazo);
  if (pesagens.length > 0) body.pesagens = pesagens;
  return body;
}

/** The saved order as the confirmation and the labels dialog read it. */
export function completarPedidoSalvo(
  resposta: Partial<Pedido> & { rol: number },
  cliente: { codCliente: number; nome: string },
  carrinho: readonly LinhaCarrinho[],
): Pedido {
  const linhas: PedidoItem[] =
    resposta.lstProdutos && resposta.lstProdutos.length > 0
      ? resposta.lstProdutos
      : carrinho.map((l, i) => ({
          item: i + 1,
          codProduto: l.codProduto,
          desProduto: l.desProduto,
          nome: l.desProduto,
          marca: l.marca,
          cor: l.cor,
          descricaoCor: l.descricaoCor,
          urlFoto: l.urlFoto,
          flgTipoServico: l.flgTipoServico || TIPO_SERVICO_PADRAO,
          preco: l.preco,
          isActive: 'Y',
        }));
  return {
    ...resposta,
    rol: resposta.rol,
    codCliente: resposta.codCliente || cliente.codCliente,
    nomeCliente: resposta.nomeCliente || cliente.nome,
    valorTotal: resposta.valorTotal || totalCarrinho(carrinho),
    lstProdutos: linhas,
  };
}

/** Pieces of a saved order: each line counts its quantity, at least 1. */
export function contarPecas(linhas: readonly Pick<PedidoItem, 'quantidade'>[]): number {
  return linhas.reduce((s, l) => s + Math.max(1, l.quantidade ?? 1), 0);
}

const doisDigitos = (n: number) => String(n).padStart(2, '0');

/** A local calendar day as YYYY-MM-DD. */
export function diaLocal(d: Date): string {
  return `${d.getFullYear()}-${doisDigitos(d.getMonth() + 1)}-${doisDigitos(d.getDate())}`;
}

/** The default deadline: the local calendar day two days after `agora`'s day. */
export function prazoPadrao(agora: Date): string {
  return diaLocal(new Date(agora.getFullYear(), agora.getMonth(), agora.getDate() + 2));
}

/** A document number as shown beside a customer: CPF or CNPJ masks, else the bare digits. */
export function formatarDocumento(texto: string | null | undefined): string {
  const d = (texto ?? '').replace(/\D/g, '');
  if (d.length === 11) return d.replace(/^(\d{3})(\d{3})(\d{3})(\d{2})$/, '$1.$2.$3-$4');
  if (d.length === 14) return d.replace(/^(\d{2})(\d{3})(\d{3})(\d{4})(\d{2})$/, '$1.$2.$3/$4-$5');
  return d;
}

export function iniciais(nome: string | null | undefined): string {
  return (nome ?? '')
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((p) => p[0].toUpperCase())
    .join('');
}

export interface ProdutoBuscavel {
  codProduto: number;
  desProduto: string;
}

/** The search over the loaded price table: name contains the text, or the key is exactly it. */
export function buscarNaTabela<T extends ProdutoBuscavel>(produtos: readonly T[], texto: string): T[] {
  const t = texto.trim().toLowerCase();
  if (t === '') return [];
  return produtos.filter((p) => (p.desProduto ?? '').toLowerCase().includes(t) || String(p.codProduto) === t);
}

/** A text that reads as a finite number (the product search tries it as a key first). */
export function textoNumerico(texto: string): boolean {
  const t = texto.trim();
  return t !== '' && Number.isFinite(Number(t));
}

/** Address line of the delivery select. */
export function rotuloEndereco(e: {
  logradouro?: string;
  bairro?: string;
  cidade?: string;
  uf?: string;
  cep?: string;
  flgEnderecoPadrao?: string;
}): string {
  const partes: string[] = [];
  if (e.logradouro) partes.push(e.logradouro);
  if (e.bairro) partes.push(e.bairro);
  const cidade = [e.cidade, e.uf].filter(Boolean).join('/');
  if (cidade) partes.push(cidade);
  if (e.cep) partes.push(`CEP ${e.cep}`);
  return `${e.flgEnderecoPadrao === 'Y' ? '★ ' : ''}${partes.join(' - ')}`;
}

/** A customer kept in the per-session cache for ten minutes. */
export const CACHE_CLIENTE_MS = 600_000;
export const CHAVE_CACHE_CLIENTE = 'cliente_cache_';

export function lerCacheCliente<T extends { lstTabelacoes?: unknown }>(texto: string | null, agora: number): T | null {
  if (!texto) return null;
  try {
    const e = JSON.parse(texto) as { data?: T; timestamp?: number };
    if (!e || typeof e.timestamp !== 'number' || agora - e.timestamp >= CACHE_CLIENTE_MS) return null;
    return e.data && Array.isArray(e.data.lstTabelacoes) ? e.data : null;
  } catch {
    return null;
  }
}
