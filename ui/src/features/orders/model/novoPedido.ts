// Rules of the intake screen: the cart, its fields, validation, the create body and the deadline.
import { arredondarMoeda } from '../../../shared/money';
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
  /** What was typed in a field and cannot be read: kept on the line, it blocks saving. */
  precoTexto?: string;
  urlFoto?: string;
  peso?: number;
  pesoTexto?: string;
  precoKg?: number;
  precoKgTexto?: string;
  nova?: boolean;
}

export const ehLotePeso = (l: Pick<LinhaCarrinho, 'codProduto'>) => l.codProduto === 0;

/**
 * What the amount field of a line reports: a value (already read the Brazilian way and within its
 * decimals), undefined for an emptied field, or null with the text that could not be read.
 */
export type ValorDigitado = number | null | undefined;

/** The price field: the value applies as typed; an emptied field is 0 (and must be raised to save). */
export function aplicarPreco<T extends LinhaCarrinho>(l: T, v: ValorDigitado, texto = ''): T {
  if (v === null) return { ...l, precoTexto: texto };
  return { ...l, precoTexto: undefined, preco: v ?? 0 };
}

/** The weight of a lot: the price follows weight × price per kilogram when that is known. */
export function aplicarPeso<T extends LinhaCarrinho>(l: T, v: ValorDigitado, texto = ''): T {
  if (v === null) return { ...l, pesoTexto: texto };
  if (v === undefined) return { ...l, pesoTexto: undefined, peso: undefined, preco: 0 };
  const preco = l.precoKg && l.precoKg > 0 ? arredondarMoeda(v * l.precoKg) : l.preco;
  return { ...l, pesoTexto: undefined, peso: v, preco };
}

/** The price per kilogram of a lot (0 is allowed). */
export function aplicarPrecoKg<T extends LinhaCarrinho>(l: T, v: ValorDigitado, texto = ''): T {
  if (v === null) return { ...l, precoKgTexto: texto };
  if (v === undefined) return { ...l, precoKgTexto: undefined, precoKg: undefined, preco: 0 };
  const preco = l.peso && l.peso > 0 ? arredondarMoeda(l.peso * v) : l.preco;
  return { ...l, precoKgTexto: undefined, precoKg: v, preco };
}

/** A field of the line holds text that could not be read. */
export const temValorIlegivel = (l: Pick<LinhaCarrinho, 'precoTexto' | 'pesoTexto' | 'precoKgTexto'>): boolean =>
  l.precoTexto !== undefined || l.pesoTexto !== undefined || l.precoKgTexto !== undefined;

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
  return arredondarMoeda(carrinho.reduce((s, l) => s + (l.preco || 0), 0));
}

export const plural = (n: number, um: string, varios: string) => `${n} ${n === 1 ? um : varios}`;

export interface EstadoValidacao {
  temCliente: boolean;
  flgFormaEntrega: string;
  codEndereco: number | null;
  carrinho: readonly Pick<
    LinhaCarrinho,
    'codProduto' | 'flgTipoServico' | 'preco' | 'peso' | 'precoKg' | 'precoTexto' | 'pesoTexto' | 'precoKgTexto'
  >[];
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
  if (e.carrinho.some(temValorIlegivel)) m.push('Corrija os valores inválidos dos itens');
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
