// Builds labels as DOM nodes, the same for the on-screen preview and the print document. Every
// value goes in as text (textContent), never as markup.
import JsBarcode from 'jsbarcode';
import { abreviacaoServico, codigoEtiqueta, prazoCurto, tamanhoEtiqueta, type EtiquetaItem } from '../model/etiquetas';
import { formatItem, getCorNome } from '../../orders';

export const ETIQUETA_CLASSE = 'tw-etq';

/** Style of the labels of one size; `impressao` draws the solid border and breaks pages. */
export function cssEtiquetas(tamanhoKey: string, impressao: boolean): string {
  const t = tamanhoEtiqueta(tamanhoKey);
  const c = `.${ETIQUETA_CLASSE}`;
  const pagina = impressao
    ? `@page { size: ${t.larguraMm}mm ${t.alturaMm}mm; margin: 0; }
html, body { margin: 0; padding: 0; background: #fff; }
${c} { border: 1px solid #000; break-after: page; page-break-after: always; break-inside: avoid; page-break-inside: avoid; }
${c}:last-child { break-after: auto; page-break-after: auto; }`
    : `${c} { border: 1px dashed #d1d5db; }`;
  return `${pagina}
${c} { box-sizing: border-box; width: ${t.larguraMm}mm; height: ${t.alturaMm}mm; padding: ${t.margemMm}mm; overflow: hidden;
  display: flex; flex-direction: column; justify-content: space-between; background: #fff; color: #000;
  font-family: Arial, sans-serif; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
${c} * { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
${c}-head { display: flex; justify-content: space-between; align-items: center; padding-bottom: 1mm; border-bottom: 1px solid #ccc; font-size: ${t.headerPx}px; line-height: 1.2; }
${c}-rol { font-weight: 700; text-transform: uppercase; letter-spacing: 0.5px; }
${c}-item { font-weight: 700; color: #fff; background: #000; padding: 1px 4px; border-radius: 2px; }
${c}-prod { flex: 1 1 auto; min-height: 0; display: flex; flex-direction: column; justify-content: center; margin: 1mm 0; }
${c}-nome { font-weight: 600; font-size: ${t.headerPx}px; line-height: 1.2; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
${c}-info { display: flex; gap: 4px; align-items: center; font-size: ${t.infoPx}px; line-height: 1.3; color: #666; min-height: ${Math.ceil(t.infoPx * 1.3)}px; }
${c}-serv { background: #f0f0f0; padding: 0 2px; border-radius: 2px; }
${c}-code { display: flex; justify-content: center; padding-bottom: 0.5mm; }
${c}-code svg { display: block; max-width: 100%; height: auto; }
${c}-foot { display: flex; justify-content: space-between; align-items: center; gap: 4px; padding-top: 1mm; border-top: 1px solid #ccc; font-size: ${t.infoPx}px; line-height: 1.2; }
${c}-cli { color: #666; max-width: 60%; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
${c}-prazo { font-weight: 600; white-space: nowrap; }${
    impressao
      ? `
/* A pixel short of the page: print engines round the page to whole points (60 mm is 170.08 pt,
   printed as 170 pt), and a label a hair taller than its page pushes a blank page after it. */
${c} { height: calc(${t.alturaMm}mm - 1px); }`
      : ''
  }`;
}

function el(doc: Document, tag: string, classe: string, texto?: string): HTMLElement {
  const e = doc.createElement(tag);
  e.className = `${ETIQUETA_CLASSE}-${classe}`;
  if (texto !== undefined) e.textContent = texto;
  return e;
}

/** Code 128 (JsBarcode picks the code sets A, B and C itself) of the label code, no quiet zone. */
export function svgCodigo(doc: Document, codigo: string, tamanhoKey: string): SVGSVGElement {
  const t = tamanhoEtiqueta(tamanhoKey);
  const svg = doc.createElementNS('http://www.w3.org/2000/svg', 'svg');
  JsBarcode(svg, codigo, {
    format: 'CODE128',
    width: t.moduloPx,
    height: t.barraPx,
    fontSize: t.textoBarraPx,
    font: 'monospace',
    textAlign: 'center',
    textMargin: 2,
    margin: 0,
    background: 'transparent',
    lineColor: '#000',
    displayValue: true,
  });
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', codigo);
  return svg;
}

export function construirEtiqueta(doc: Document, e: EtiquetaItem, tamanhoKey: string): HTMLElement {
  const codigo = codigoEtiqueta(e.rol, e.item);
  const raiz = doc.createElement('div');
  raiz.className = ETIQUETA_CLASSE;
  raiz.dataset.codigo = codigo;

  const head = el(doc, 'div', 'head');
  head.append(el(doc, 'span', 'rol', `ROL #${e.rol}`), el(doc, 'span', 'item', `ITEM ${formatItem(e.item)}`));

  const prod = el(doc, 'div', 'prod');
  const info = el(doc, 'div', 'info');
  if (e.cor) info.append(el(doc, 'span', 'cor', `Cor: ${getCorNome(e.cor)}`));
  if (e.tipoServico) info.append(el(doc, 'span', 'serv', abreviacaoServico(e.tipoServico)));
  prod.append(el(doc, 'div', 'nome', e.nomeProduto), info);

  const code = el(doc, 'div', 'code');
  code.append(svgCodigo(doc, codigo, tamanhoKey));

  const foot = el(doc, 'div', 'foot');
  foot.append(el(doc, 'span', 'cli', e.nomeCliente));
  if (e.dataPrazo) foot.append(el(doc, 'span', 'prazo', `Prazo: ${prazoCurto(e.dataPrazo)}`));

  raiz.append(head, prod, code, foot);
  return raiz;
}

/**
 * Writes the print document: title, page size of the label with zero margins, one label per page.
 * The labels are built in this document and imported, so the target needs no script of its own.
 */
export function escreverDocumentoImpressao(
  alvo: Document,
  etiquetas: readonly EtiquetaItem[],
  tamanhoKey: string,
  rol: number,
): void {
  alvo.open();
  alvo.write('<!DOCTYPE html><html lang="pt-BR"><head><meta charset="utf-8"></head><body></body></html>');
  alvo.close();
  alvo.title = `Etiquetas - ROL #${rol}`;
  const estilo = alvo.createElement('style');
  estilo.textContent = cssEtiquetas(tamanhoKey, true);
  alvo.head.append(estilo);
  for (const e of etiquetas) alvo.body.append(alvo.importNode(construirEtiqueta(document, e, tamanhoKey), true));
}
