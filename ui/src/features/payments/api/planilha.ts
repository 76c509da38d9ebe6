import type { Celula } from '../model/transacoes';

export interface Planilha {
  nomeArquivo: string;
  aba: string;
  linhas: Celula[][];
  larguras: number[];
}

/** Writes the workbook (the writer is loaded only now) and hands it to the browser's download. */
export async function salvarPlanilha(p: Planilha): Promise<Blob> {
  const { default: writeXlsxFile } = await import('write-excel-file/browser');
  const blob = await writeXlsxFile(p.linhas, {
    sheet: p.aba,
    columns: p.larguras.map((width) => ({ width })),
  }).toBlob();
  const href = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = href;
  link.download = p.nomeArquivo;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(href), 1000);
  return blob;
}
