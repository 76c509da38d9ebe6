// The 80 mm service receipt: its values (pure) and its printable document, built node by node so
// that every value goes in as plain text, never as markup.
import {
  getFormaEntregaLabel,
  getSituacaoPagamentoLabel,
  getSituacaoPedidoLabel,
  getCorNome,
  getTipoServicoLabel,
  TIPO_SERVICO_LABELS_RECIBO,
  SEM_VALOR,
} from './codigos';
import { formatRolRecibo, isPesagem, precoLinha, valorTotalPedido, type Pedido, type PedidoItem } from './pedido';
import { arredondarMoeda, formatarMoeda, formatarNumero } from '../../../shared/money';
import { htmlDoDocumento, imprimirNoHost, temHost, type RespostaImpressao } from '../../../core/hostBridge';

/** The company record printed at the head (`GET /api/Config/v1/empresa`). */
export interface EmpresaRecibo {
  nome?: string;
  cnpj?: string;
  endereco?: string;
  cidade?: string;
  uf?: string;
  telefone?: string;
  email?: string;
}

const digitos = (t: string | null | undefined) => (t ?? '').replace(/\D/g, '');

/** 00.000.000/0000-00 when it has 14 digits, else as stored. */
export function formatarCnpj(cnpj: string | null | undefined): string {
  const d = digitos(cnpj);
  if (d.length !== 14) return cnpj ?? '';
  return `${d.slice(0, 2)}.${d.slice(2, 5)}.${d.slice(5, 8)}/${d.slice(8, 12)}-${d.slice(12)}`;
}

/** 000.000.000-00 when it has 11 digits, else as stored. */
export function formatarCpf(cpf: string | null | undefined): string {
  const d = digitos(cpf);
  if (d.length !== 11) return cpf ?? '';
  return `${d.slice(0, 3)}.${d.slice(3, 6)}.${d.slice(6, 9)}-${d.slice(9)}`;
}

/** The customer's document line: the CNPJ wins over the CPF; nothing when there is neither. */
export function documentoTomador(
  cliente: { cpf?: string | null; cnpj?: string | null } | null | undefined,
): string | null {
  if (cliente?.cnpj && cliente.cnpj.trim()) return `CNPJ: ${formatarCnpj(cliente.cnpj)}`;
  if (cliente?.cpf && cliente.cpf.trim()) return `CPF: ${formatarCpf(cliente.cpf)}`;
  return null;
}

/** "05/03/2025 14:30" (local time). */
export function formatarEmissaoRecibo(iso: string | null | undefined): string {
  if (!iso) return SEM_VALOR;
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return SEM_VALOR;
  const p2 = (n: number) => String(n).padStart(2, '0');
  return `${p2(d.getDate())}/${p2(d.getMonth() + 1)}/${d.getFullYear()} ${p2(d.getHours())}:${p2(d.getMinutes())}`;
}

export function formatarPrazoRecibo(iso: string | null | undefined): string {
  if (!iso) return SEM_VALOR;
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return SEM_VALOR;
  const p2 = (n: number) => String(n).padStart(2, '0');
  return `${p2(d.getDate())}/${p2(d.getMonth() + 1)}/${d.getFullYear()}`;
}

/** Service text of a line: its description or the receipt label; a weight lot shows weight and price per kg. */
const semAcentos = (t: string) =>
  t
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .trim()
    .toLowerCase();

export function servicoLinhaRecibo(linha: PedidoItem): string {
  if (isPesagem(linha)) {
    const peso = typeof linha.peso === 'number' ? `${formatarNumero(linha.peso, 3)} kg` : '?kg';
    const kg = typeof linha.precoKg === 'number' && linha.precoKg > 0 ? ` @ ${formatarMoeda(linha.precoKg)}/kg` : '';
    return peso + kg;
  }
  // The service's standard name comes without its accents ("ou Agua"): the receipt prints its own
  // spelling then; a description of the line's own is printed as it is.
  const codigo = linha.flgTipoServico ?? '';
  const proprio = Object.hasOwn(TIPO_SERVICO_LABELS_RECIBO, codigo)
    ? TIPO_SERVICO_LABELS_RECIBO[codigo as keyof typeof TIPO_SERVICO_LABELS_RECIBO]
    : null;
  if (proprio && (!linha.desFlgTipoServico || semAcentos(linha.desFlgTipoServico) === semAcentos(proprio)))
    return proprio;
  return getTipoServicoLabel(linha.flgTipoServico, linha.desFlgTipoServico, true);
}

export interface LinhaRecibo {
  posicao: number;
  descricao: string;
  detalhe: string;
  preco: number;
}

export function linhasRecibo(pedido: Pick<Pedido, 'lstProdutos'>): LinhaRecibo[] {
  return (pedido.lstProdutos ?? []).map((l, i) => ({
    posicao: i + 1,
    descricao: l.desProduto || l.nome || 'Serviço',
    detalhe: [l.cor ? getCorNome(l.cor) : '', l.marca ? `Marca: ${l.marca}` : '', servicoLinhaRecibo(l)]
      .filter(Boolean)
      .join(' • '),
    preco: precoLinha(l),
  }));
}

/** `valorTotal`, else `valor`, else the sum of the line prices. */
export function totalRecibo(pedido: Pick<Pedido, 'valorTotal' | 'valor' | 'lstProdutos'>): number {
  const t = valorTotalPedido(pedido);
  if (t) return t;
  return arredondarMoeda((pedido.lstProdutos ?? []).reduce((s, l) => s + precoLinha(l), 0));
}

export interface DadosRecibo {
  rol: string;
  empresa: { nome: string; linhas: string[] };
  emissao: string;
  prazo: string;
  tomador: { nome: string; documento: string | null; telefone: string | null };
  linhas: LinhaRecibo[];
  quantidade: number;
  total: string;
  situacao: string;
  pagamento: string;
  entrega: string;
}

/** Everything the receipt shows, already as text. `comEmail`: the printed document adds the e-mail. */
export function dadosRecibo(pedido: Pedido, empresa: EmpresaRecibo | null | undefined, comEmail = true): DadosRecibo {
  const e = empresa ?? {};
  const linhasEmpresa: string[] = [];
  if (e.cnpj) linhasEmpresa.push(`CNPJ: ${formatarCnpj(e.cnpj)}`);
  const local = [e.endereco, e.cidade, e.uf].filter((x) => !!x && x.trim()).join(' - ');
  if (local) linhasEmpresa.push(local);
  const contato = [e.telefone ? `Tel: ${e.telefone}` : '', comEmail && e.email ? e.email : '']
    .filter(Boolean)
    .join(' | ');
  if (contato) linhasEmpresa.push(contato);
  const cli = pedido.cliente;
  const fone = cli?.celular || cli?.telefone;
  const linhas = linhasRecibo(pedido);
  return {
    rol: formatRolRecibo(pedido.rol),
    empresa: { nome: (e.nome || 'LAVANDERIA').toUpperCase(), linhas: linhasEmpresa },
    emissao: formatarEmissaoRecibo(pedido.dtaEmissao),
    prazo: formatarPrazoRecibo(pedido.dtaPrazo),
    tomador: {
      nome: pedido.nomeCliente || cli?.nome || SEM_VALOR,
      documento: documentoTomador(cli),
      telefone: fone ? `Tel: ${fone}` : null,
    },
    linhas,
    quantidade: linhas.length,
    total: formatarMoeda(totalRecibo(pedido)),
    situacao: getSituacaoPedidoLabel(pedido.flgSituacaoPedido),
    pagamento: getSituacaoPagamentoLabel(pedido.flgSituacaoPagamento),
    entrega: getFormaEntregaLabel(pedido.flgFormaEntrega),
  };
}

const ESTILO_RECIBO = `
@page { size: 80mm 297mm; margin: 0; }
* { box-sizing: border-box; }
html, body { margin: 0; padding: 0; background: #fff; }
body { width: 80mm; padding: 8mm; font-family: "Courier New", Courier, monospace; font-size: 12px; line-height: 1.5; color: #000;
  -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.c { text-align: center; }
.empresa { font-weight: bold; font-size: 15px; }
.peq { font-size: 10px; color: #333; }
.titulo { text-align: center; font-weight: bold; font-size: 13px; border: 2px solid #000; letter-spacing: 1px; padding: 4px; margin: 8px 0; }
.row { display: flex; justify-content: space-between; gap: 8px; }
.row b { white-space: nowrap; }
.row span { text-align: right; }
.tracejado { border-top: 1px dashed #000; margin: 8px 0; }
.secao { font-weight: bold; font-size: 10px; }
table { width: 100%; border-collapse: collapse; font-size: inherit; }
td:first-child { padding-right: 4px; }
th { text-align: left; border-bottom: 1px solid #000; font-size: 10px; }
th.v, td.v { text-align: right; white-space: nowrap; }
td { vertical-align: top; border-bottom: 1px dotted #999; padding: 2px 0; }
.desc { font-weight: bold; }
.det { font-size: 10px; color: #555; font-weight: normal; }
.grossa { border-top: 2px solid #000; margin: 8px 0 4px; }
.total { font-weight: bold; font-size: 15px; }
.caixa { background: #f0f0f0; border: 1px solid #ccc; font-size: 11px; padding: 6px; margin-top: 8px; }
.rodape { text-align: center; font-size: 10px; color: #555; margin-top: 8px; }
`;

/**
 * Fills `doc` (an empty document, e.g. of a hidden frame) with the printable receipt. Values go in
 * through text nodes only.
 */
export function montarDocumentoRecibo(
  doc: Document,
  pedido: Pedido,
  empresa: EmpresaRecibo | null | undefined,
  agora = new Date(),
): void {
  const d = dadosRecibo(pedido, empresa, true);
  const style = doc.createElement('style');
  style.textContent = ESTILO_RECIBO;
  doc.head.replaceChildren(style);
  doc.title = `Comprovante de Serviço - ROL #${pedido.rol}`;
  const el = (tag: string, cls?: string, texto?: string, ...filhos: Node[]) => {
    const n = doc.createElement(tag);
    if (cls) n.className = cls;
    if (texto !== undefined) n.textContent = texto;
    n.append(...filhos);
    return n;
  };
  const linha = (rotulo: string, valor: string, cls = 'row') =>
    el('div', cls, undefined, el('b', undefined, rotulo), el('span', undefined, valor));

  const body = doc.body;
  body.replaceChildren();
  body.append(
    el('div', 'c empresa', d.empresa.nome),
    ...d.empresa.linhas.map((t) => el('div', 'c peq', t)),
    el('div', 'titulo', 'COMPROVANTE DE PRESTAÇÃO DE SERVIÇO'),
    linha('Nº ROL:', d.rol),
    linha('Emissão:', d.emissao),
    linha('Prazo de entrega:', d.prazo),
    el('div', 'tracejado'),
    el('div', 'secao', 'TOMADOR DOS SERVIÇOS'),
    el('div', undefined, d.tomador.nome),
  );
  if (d.tomador.documento) body.append(el('div', 'peq', d.tomador.documento));
  if (d.tomador.telefone) body.append(el('div', 'peq', d.tomador.telefone));
  body.append(el('div', 'tracejado'), el('div', 'secao', 'DESCRIÇÃO DOS SERVIÇOS'));

  const tabela = el('table');
  tabela.append(
    el(
      'thead',
      undefined,
      undefined,
      el(
        'tr',
        undefined,
        undefined,
        el('th', undefined, '#'),
        el('th', undefined, 'Item / Serviço'),
        el('th', 'v', 'Valor'),
      ),
    ),
  );
  const tbody = el('tbody');
  for (const l of d.linhas) {
    const desc = el('td', undefined, undefined, el('div', 'desc', l.descricao));
    if (l.detalhe) desc.append(el('div', 'det', l.detalhe));
    tbody.append(
      el(
        'tr',
        undefined,
        undefined,
        el('td', undefined, String(l.posicao)),
        desc,
        el('td', 'v', formatarMoeda(l.preco)),
      ),
    );
  }
  tabela.append(tbody);
  body.append(
    tabela,
    el('div', 'grossa'),
    linha('Qtd. de peças:', String(d.quantidade)),
    el('div', 'row total', undefined, el('span', undefined, 'TOTAL A PAGAR:'), el('span', undefined, d.total)),
    el(
      'div',
      'caixa',
      undefined,
      linha('Situação:', d.situacao),
      linha('Pagamento:', d.pagamento),
      linha('Entrega:', d.entrega),
    ),
    el(
      'div',
      'rodape',
      undefined,
      el('div', 'tracejado'),
      el('div', undefined, `Documento emitido em: ${formatarEmissaoRecibo(agora.toISOString())}`),
      el('div', undefined, 'Obrigado pela preferência!'),
    ),
  );
}

/**
 * A page size needs both lengths ("80mm auto" is not valid CSS), so once the receipt is laid out at
 * 80 mm its height is measured and the page is made that tall: one strip, no blank tail.
 */
export function ajustarAlturaPagina(doc: Document): number {
  const px = Math.max(doc.documentElement.scrollHeight, doc.body.scrollHeight);
  const mm = Math.ceil((px * 25.4) / 96) + 2;
  const style = doc.createElement('style');
  style.textContent = `@page { size: 80mm ${mm}mm; margin: 0; }`;
  doc.head.append(style);
  return mm;
}

export const ID_FRAME_RECIBO = 'tw-recibo-impressao';

/**
 * Lays the receipt out in a hidden frame, gives it 500 ms and opens the system print dialog. The
 * frame stays until the next print so the printed document can be inspected.
 */
export async function imprimirRecibo(
  pedido: Pedido,
  empresa: EmpresaRecibo | null | undefined,
  dialogo = false,
): Promise<RespostaImpressao | null> {
  document.getElementById(ID_FRAME_RECIBO)?.remove();
  const frame = document.createElement('iframe');
  frame.id = ID_FRAME_RECIBO;
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.cssText = 'position:fixed;right:0;bottom:0;width:80mm;height:0;border:0;visibility:hidden;';
  document.body.appendChild(frame);
  const doc = frame.contentDocument;
  const win = frame.contentWindow;
  if (!doc || !win) throw new Error('Documento de impressão indisponível');
  montarDocumentoRecibo(doc, pedido, empresa);
  await new Promise((r) => setTimeout(r, 500));
  const alturaMm = ajustarAlturaPagina(doc);
  // In the desktop host: at its own page size, to the receipt printer when one is chosen.
  if (temHost())
    return imprimirNoHost({
      documento: 'recibo',
      titulo: doc.title,
      html: htmlDoDocumento(doc),
      larguraMm: 80,
      alturaMm,
      paginas: 1,
      dialogo,
    });
  const antes = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  win.focus();
  try {
    win.print();
  } finally {
    // Keys go back to the dialog (Escape closes it), not to the hidden frame.
    window.focus();
    antes?.focus();
  }
  return null;
}
