// The desktop host's side of the page: settings it hands over before the page's script runs
// (the shop server's address) and the one print message (document, size, printer) with its
// answer. In a plain browser there is no host: every caller falls back to what the browser has.

interface HostApi {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  config?: { servidor?: string };
}

function host(): HostApi | null {
  if (typeof window === 'undefined') return null;
  const h = (window as { __TIDEWELL__?: HostApi }).__TIDEWELL__;
  return h && typeof h.invoke === 'function' ? h : null;
}

/** Whether the page runs inside the desktop host. */
export function temHost(): boolean {
  return host() !== null;
}

/** The server address set on this computer (`tidewell --servidor`, "Servidor"), or null. */
export function servidorDoHost(): string | null {
  const s = host()?.config?.servidor;
  return typeof s === 'string' && /^https?:\/\/\S+$/.test(s) ? s.replace(/\/+$/, '') : null;
}

export interface DocumentoImpressao {
  documento: 'etiquetas' | 'recibo';
  titulo: string;
  /** The whole document as markup; the host lays it out with no script. */
  html: string;
  larguraMm: number;
  alturaMm: number;
  /** Labels: one a page. */
  paginas: number;
  /** Through the system print dialog even with a printer chosen. */
  dialogo?: boolean;
}

export type RespostaImpressao =
  | { situacao: 'impresso'; impressora: string; mensagem: string }
  | { situacao: 'dialogo' }
  | { situacao: 'cancelado' }
  | { situacao: 'falha'; mensagem: string; oferecerDialogo: boolean };

function comoResposta(v: unknown): RespostaImpressao {
  const r = (v ?? {}) as Record<string, unknown>;
  switch (r.situacao) {
    case 'impresso':
      return { situacao: 'impresso', impressora: String(r.impressora ?? ''), mensagem: String(r.mensagem ?? '') };
    case 'dialogo':
    case 'cancelado':
      return { situacao: r.situacao };
    default:
      return {
        situacao: 'falha',
        mensagem: typeof r.mensagem === 'string' && r.mensagem ? r.mensagem : 'Erro ao imprimir. Tente novamente.',
        oferecerDialogo: r.oferecerDialogo === true,
      };
  }
}

/**
 * Prints through the host at the document's own page size: straight to the station's printer
 * when one is chosen, else through the system dialog. Null when there is no host (the caller
 * uses the browser's print). A refusal by the host (a print already running) rejects.
 */
export async function imprimirNoHost(doc: DocumentoImpressao): Promise<RespostaImpressao | null> {
  const h = host();
  if (!h) return null;
  return comoResposta(await h.invoke('imprimir', doc));
}

/**
 * The markup of a document laid out in a frame, for the host, in the same rendering mode: a
 * frame's blank document is in quirks mode, whose line boxes are shorter, and the page measured
 * there must come out the same height.
 */
export function htmlDoDocumento(doc: Document): string {
  const doctype = doc.compatMode === 'BackCompat' ? '' : '<!DOCTYPE html>\n';
  return `${doctype}${doc.documentElement.outerHTML}`;
}

export interface Impressora {
  nome: string;
  padrao: boolean;
  parada: boolean;
  aceitaTrabalhos: boolean;
}

export interface ConfiguracoesEstacao {
  servidor: string;
  impressoraEtiquetas: string;
  impressoraRecibos: string;
  imprimirDireto: boolean;
  impressoras: Impressora[];
}

function exigirHost(): HostApi {
  const h = host();
  if (!h) throw new Error('Disponível apenas no aplicativo Tidewell para computador.');
  return h;
}

/** This computer's settings and the printers the system knows. */
export async function lerConfiguracoesEstacao(): Promise<ConfiguracoesEstacao> {
  const r = (await exigirHost().invoke('configuracoes')) as Partial<ConfiguracoesEstacao> | null;
  return {
    servidor: r?.servidor ?? '',
    impressoraEtiquetas: r?.impressoraEtiquetas ?? '',
    impressoraRecibos: r?.impressoraRecibos ?? '',
    imprimirDireto: r?.imprimirDireto ?? true,
    impressoras: Array.isArray(r?.impressoras) ? r.impressoras : [],
  };
}

export async function salvarImpressoras(
  c: Pick<ConfiguracoesEstacao, 'impressoraEtiquetas' | 'impressoraRecibos' | 'imprimirDireto'>,
): Promise<void> {
  await exigirHost().invoke('salvarImpressoras', {
    impressoraEtiquetas: c.impressoraEtiquetas,
    impressoraRecibos: c.impressoraRecibos,
    imprimirDireto: c.imprimirDireto,
  });
}

/** Saves the server address; the host then starts the page again with it. */
export async function salvarServidor(servidor: string): Promise<string> {
  const r = (await exigirHost().invoke('salvarServidor', { servidor })) as { servidor?: string } | null;
  return r?.servidor ?? servidor;
}
