// Pure rules of the conference: the lines to check, their groups and how a read code finds one.
import {
  etapaDaLinha,
  formatItem,
  getEtapaLabel,
  getProximaEtapa,
  nomeProdutoLinha,
  servicoDaLinha,
  type Pedido,
} from '../../orders';
import { lerCodigoEtiqueta } from './etiquetas';

export interface ItemConferencia {
  item: number;
  codProduto: number;
  nome: string;
  cor?: string;
  etapaAtual: string;
  isElegivel: boolean;
  escaneado: boolean;
  sku: string;
  id: string;
}

/** "SKU-" + product code padded to four digits + "-" + first character of the colour, if any. */
export function formatSku(codProduto: number, cor?: string | null): string {
  const base = `SKU-${String(codProduto).padStart(4, '0')}`;
  return cor ? `${base}-${cor.charAt(0)}` : base;
}

export function montarItensConferencia(pedido: Pick<Pedido, 'lstProdutos'> | null | undefined): ItemConferencia[] {
  return (pedido?.lstProdutos ?? []).map((linha, i) => {
    const item = typeof linha.item === 'number' ? linha.item : i + 1;
    const codProduto = linha.codProduto ?? 0;
    const cor = linha.cor || undefined;
    const etapaAtual = etapaDaLinha(linha);
    return {
      item,
      codProduto,
      nome: nomeProdutoLinha(linha),
      cor,
      etapaAtual,
      isElegivel: etapaAtual === 'P' || getProximaEtapa(servicoDaLinha(linha), etapaAtual) === 'P',
      escaneado: etapaAtual === 'P',
      sku: formatSku(codProduto, cor),
      id: `${codProduto}_${item}_${cor ?? 'sem'}`,
    };
  });
}

export interface ProgressoConferencia {
  pendentes: ItemConferencia[];
  conferidos: ItemConferencia[];
  naProducao: ItemConferencia[];
  total: number;
  percentual: number;
  completo: boolean;
}

export function progressoConferencia(itens: readonly ItemConferencia[]): ProgressoConferencia {
  const pendentes = itens.filter((i) => i.isElegivel && !i.escaneado);
  const conferidos = itens.filter((i) => i.isElegivel && i.escaneado);
  const naProducao = itens.filter((i) => !i.isElegivel);
  const total = pendentes.length + conferidos.length;
  return {
    pendentes,
    conferidos,
    naProducao,
    total,
    percentual: total > 0 ? Math.round((conferidos.length / total) * 100) : 0,
    completo: total > 0 && conferidos.length >= total,
  };
}

const porNumero = (i: ItemConferencia, codigo: string) =>
  i.item.toString().padStart(2, '0') === codigo.padStart(2, '0');
const porProduto = (i: ItemConferencia, codigo: string) => String(i.codProduto) === codigo;
// A part of an SKU counts only when it can name a product: three characters or more, a digit among
// them. A stray "0" or the bare prefix "SKU" matches every line and must check none.
const porSku = (i: ItemConferencia, codigo: string) =>
  codigo.length >= 3 && /\d/.test(codigo) && i.sku.toLowerCase().includes(codigo.toLowerCase());
/** The ways a reading names a line, strongest first; each is tried on every line before the next. */
const REGRAS = [porNumero, porProduto, porSku];
const primeira = (
  itens: readonly ItemConferencia[],
  filtro: (i: ItemConferencia) => boolean,
  regras: readonly ((i: ItemConferencia, c: string) => boolean)[],
  codigo: string,
) => {
  for (const regra of regras) {
    const achado = itens.find((i) => filtro(i) && regra(i, codigo));
    if (achado) return achado;
  }
  return undefined;
};

export type ResultadoLeitura =
  | { tipo: 'vazio' }
  | { tipo: 'conferir'; item: ItemConferencia }
  | { tipo: 'ja-conferido' }
  | { tipo: 'em-producao'; item: ItemConferencia }
  | { tipo: 'outro-pedido'; rol: number }
  | { tipo: 'nao-encontrado' };

/**
 * What a read code does to the loaded order. The printed label code (ROL-item) names exactly one
 * line and is tried first; a label of another order touches nothing. Then, each over all pending
 * lines before the next: the exact item number (both padded to two digits), the exact product code,
 * and a part of the SKU text (at least three characters with a digit). `ocupados` are lines whose
 * check is already on its way: they are not pending.
 */
export function interpretarLeitura(
  texto: string,
  rol: number,
  itens: readonly ItemConferencia[],
  ocupados: ReadonlySet<string> = new Set(),
): ResultadoLeitura {
  const codigo = texto.trim();
  if (!codigo) return { tipo: 'vazio' };
  const pendente = (i: ItemConferencia) => i.isElegivel && !i.escaneado && !ocupados.has(i.id);
  const conferido = (i: ItemConferencia) => i.isElegivel && (i.escaneado || ocupados.has(i.id));

  const etiqueta = lerCodigoEtiqueta(codigo);
  if (etiqueta) {
    if (etiqueta.rol !== rol) return { tipo: 'outro-pedido', rol: etiqueta.rol };
    const linha = itens.find((i) => i.item === etiqueta.item);
    if (!linha) return { tipo: 'nao-encontrado' };
    if (pendente(linha)) return { tipo: 'conferir', item: linha };
    if (conferido(linha)) return { tipo: 'ja-conferido' };
    return { tipo: 'em-producao', item: linha };
  }

  const achado = primeira(itens, pendente, REGRAS, codigo);
  if (achado) return { tipo: 'conferir', item: achado };
  if (primeira(itens, conferido, [porNumero, porProduto], codigo)) return { tipo: 'ja-conferido' };
  const naProducao = primeira(itens, (i) => !i.isElegivel, [porNumero, porProduto], codigo);
  if (naProducao) return { tipo: 'em-producao', item: naProducao };
  return { tipo: 'nao-encontrado' };
}

export function rotuloItem(i: Pick<ItemConferencia, 'item'>): string {
  return formatItem(i.item);
}

/** The question before finishing with pieces still in production: "2 peças ainda na produção: 03 Calça (Lavando), …". */
export function textoFinalizarComPecas(naProducao: readonly ItemConferencia[]): string {
  const n = naProducao.length;
  const lista = naProducao.map((i) => `${formatItem(i.item)} ${i.nome} (${getEtapaLabel(i.etapaAtual)})`).join(', ');
  return `${n} ${n === 1 ? 'peça' : 'peças'} ainda na produção: ${lista}.`;
}
