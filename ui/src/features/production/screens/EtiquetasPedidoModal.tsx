// Labels dialog: one adhesive label per order line, previewed at true size and printed one per page.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { AlertCircle, CheckCircle2, Loader2, Printer, Settings, Tag } from 'lucide-react';
import { usePedido, type Pedido } from '../../orders';
import { Dialog, buttonClass } from '../../../components/Dialog';
import {
  contagemEtiquetas,
  montarEtiquetas,
  TAMANHO_PADRAO,
  TAMANHOS_ETIQUETA,
  TAMANHOS_ORDEM,
  tamanhoEtiqueta,
  type EtiquetaItem,
  type TamanhoEtiquetaKey,
} from '../model/etiquetas';
import { construirEtiqueta, cssEtiquetas, escreverDocumentoImpressao } from '../print/etiquetaDocumento';
import { htmlDoDocumento, imprimirNoHost, temHost } from '../../../core/hostBridge';

export interface EtiquetasPedidoModalProps {
  open: boolean;
  onClose: () => void;
  rol?: number | null;
  pedido?: Pedido | null;
}

type StatusImpressao = 'idle' | 'printing' | 'success' | 'error';

const ATRASO_IMPRESSAO_MS = 500;
const SUCESSO_MS = 3000;

function Previa({ etiquetas, tamanho }: { etiquetas: readonly EtiquetaItem[]; tamanho: string }) {
  const alvo = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const div = alvo.current;
    if (!div) return;
    div.replaceChildren(...etiquetas.map((e) => construirEtiqueta(document, e, tamanho)));
  }, [etiquetas, tamanho]);
  return (
    <>
      <style>{cssEtiquetas(tamanho, false)}</style>
      <div ref={alvo} data-testid="previa-etiquetas" className="flex flex-wrap justify-center gap-4" />
    </>
  );
}

export default function EtiquetasPedidoModal({ open, onClose, rol, pedido }: EtiquetasPedidoModalProps) {
  const [tamanho, setTamanho] = useState<TamanhoEtiquetaKey>(TAMANHO_PADRAO);
  const [ajustes, setAjustes] = useState(false);
  const [status, setStatus] = useState<StatusImpressao>('idle');
  // The desktop host's own words: where the labels went, or why they did not (and whether the
  // system dialog is worth offering).
  const [aviso, setAviso] = useState<{ texto: string; dialogo: boolean } | null>(null);
  const emCurso = useRef(false);
  const iframe = useRef<HTMLIFrameElement>(null);
  const timers = useRef<number[]>([]);

  const carregado = usePedido(pedido ? null : rol, { enabled: open && !pedido, freshOnMount: true });
  const ordem: Pedido | null = pedido ?? (open && carregado.data && carregado.data.rol === rol ? carregado.data : null);
  const carregando = !pedido && open && !!rol && carregado.isFetching && !ordem;
  const etiquetas = useMemo(() => montarEtiquetas(ordem), [ordem]);

  useEffect(() => {
    if (carregado.isError) console.error('Erro ao carregar pedido:', carregado.error);
  }, [carregado.isError, carregado.error]);

  useEffect(() => {
    if (open) return;
    setAjustes(false);
    setStatus('idle');
    setAviso(null);
    timers.current.forEach((t) => window.clearTimeout(t));
    timers.current = [];
  }, [open]);

  useEffect(() => () => timers.current.forEach((t) => window.clearTimeout(t)), []);

  const depois = (ms: number, f: () => void) => {
    timers.current.push(window.setTimeout(f, ms));
  };

  const imprimirNoHostEtiquetas = async (doc: Document, quantas: number, dialogo: boolean) => {
    const medida = tamanhoEtiqueta(tamanho);
    try {
      const r = await imprimirNoHost({
        documento: 'etiquetas',
        titulo: doc.title,
        html: htmlDoDocumento(doc),
        larguraMm: medida.larguraMm,
        alturaMm: medida.alturaMm,
        paginas: quantas,
        dialogo,
      });
      if (r?.situacao === 'falha') {
        console.error('Erro ao imprimir:', r.mensagem);
        setAviso({ texto: r.mensagem, dialogo: r.oferecerDialogo });
        setStatus('error');
      } else if (r?.situacao === 'cancelado') {
        setStatus('idle');
      } else {
        setAviso(r?.situacao === 'impresso' ? { texto: r.mensagem, dialogo: false } : null);
        setStatus('success');
        depois(SUCESSO_MS, () => setStatus((s) => (s === 'success' ? 'idle' : s)));
      }
    } catch (err) {
      console.error('Erro ao imprimir:', err);
      setStatus('error');
    } finally {
      emCurso.current = false;
    }
  };

  const imprimir = (dialogo = false) => {
    // The ref, not only the disabled button: a double press must never print twice.
    if (!ordem || etiquetas.length === 0 || status === 'printing' || emCurso.current) return;
    emCurso.current = true;
    setStatus('printing');
    setAviso(null);
    let janela: Window;
    try {
      const frame = iframe.current;
      if (!frame) throw new Error('Iframe não encontrado');
      const doc = frame.contentDocument ?? frame.contentWindow?.document;
      if (!doc || !frame.contentWindow) throw new Error('Não foi possível acessar o documento do iframe');
      escreverDocumentoImpressao(doc, etiquetas, tamanho, ordem.rol);
      janela = frame.contentWindow;
    } catch (err) {
      console.error('Erro ao preparar impressão:', err);
      emCurso.current = false;
      setStatus('error');
      return;
    }
    const quantas = etiquetas.length;
    depois(ATRASO_IMPRESSAO_MS, () => {
      if (temHost()) {
        void imprimirNoHostEtiquetas(janela.document, quantas, dialogo);
        return;
      }
      emCurso.current = false;
      try {
        janela.focus();
        janela.print();
        setStatus('success');
        depois(SUCESSO_MS, () => setStatus((s) => (s === 'success' ? 'idle' : s)));
      } catch (err) {
        console.error('Erro ao imprimir:', err);
        setStatus('error');
      }
    });
  };

  const descricao = ordem ? `ROL #${ordem.rol} - ${contagemEtiquetas(etiquetas.length)}` : 'Carregando...';
  const t = tamanhoEtiqueta(tamanho);

  return (
    <>
      <Dialog
        open={open}
        onClose={onClose}
        size="xl"
        testId="etiquetas-modal"
        icon={
          <span className="rounded-full bg-primary/10 p-2 text-primary">
            <Tag className="h-5 w-5" aria-hidden />
          </span>
        }
        title={
          <span className="flex items-center justify-between gap-2">
            <span>Etiquetas do Pedido</span>
            <button
              type="button"
              title="Configurações"
              aria-label="Configurações"
              aria-pressed={ajustes}
              onClick={() => setAjustes((a) => !a)}
              className={`rounded-md p-1.5 text-muted-foreground hover:bg-muted hover:text-foreground ${ajustes ? 'bg-primary/10 text-primary' : ''}`}
            >
              <Settings className="h-5 w-5" />
            </button>
          </span>
        }
        description={descricao}
        bodyClassName="max-h-[calc(90vh-10rem)]"
        footer={
          !carregando && etiquetas.length > 0 ? (
            <>
              <div className="mr-auto flex flex-wrap items-center gap-3 text-sm text-muted-foreground">
                <span>
                  {contagemEtiquetas(etiquetas.length)} • Tamanho: {t.descricao}
                </span>
                {status === 'success' ? (
                  <span
                    className="inline-flex items-center gap-1 font-medium text-green-600 dark:text-green-400"
                    role="status"
                  >
                    <CheckCircle2 className="h-4 w-4" aria-hidden /> {aviso?.texto ?? 'Enviado para impressão!'}
                  </span>
                ) : status === 'error' ? (
                  <span
                    className="inline-flex items-center gap-1 font-medium text-red-600 dark:text-red-400"
                    role="alert"
                  >
                    <AlertCircle className="h-4 w-4" aria-hidden />{' '}
                    {aviso?.texto ?? 'Erro ao imprimir. Tente novamente.'}
                  </span>
                ) : null}
                {status === 'error' && aviso?.dialogo ? (
                  <button type="button" className={buttonClass.secondary} onClick={() => imprimir(true)}>
                    Imprimir pelo diálogo
                  </button>
                ) : null}
              </div>
              <button
                type="button"
                className={buttonClass.primary}
                onClick={() => imprimir()}
                disabled={status === 'printing'}
              >
                {status === 'printing' ? (
                  <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
                ) : (
                  <Printer className="h-4 w-4" aria-hidden />
                )}
                {status === 'printing' ? 'Preparando...' : 'Imprimir Etiquetas'}
              </button>
            </>
          ) : null
        }
      >
        {ajustes ? (
          <div
            className="mb-4 flex flex-wrap items-center gap-2 rounded-lg border bg-muted/40 p-3 text-sm"
            data-testid="ajustes-etiqueta"
          >
            <span className="font-medium">Tamanho da etiqueta:</span>
            {TAMANHOS_ORDEM.map((k) => (
              <button
                key={k}
                type="button"
                aria-pressed={tamanho === k}
                onClick={() => setTamanho(k)}
                className={`rounded-lg border px-3 py-1.5 ${tamanho === k ? 'border-primary bg-primary text-primary-foreground' : 'bg-card hover:bg-muted'}`}
              >
                {TAMANHOS_ETIQUETA[k].botao} ({TAMANHOS_ETIQUETA[k].descricao})
              </button>
            ))}
          </div>
        ) : null}
        {carregando ? (
          <div className="flex flex-col items-center gap-3 py-12 text-muted-foreground">
            <Loader2 className="h-8 w-8 animate-spin text-primary" aria-hidden />
            <p className="text-sm">Carregando pedido...</p>
          </div>
        ) : etiquetas.length === 0 ? (
          <div className="flex flex-col items-center gap-1 py-12 text-center">
            <p className="font-semibold">Nenhum produto encontrado</p>
            <p className="text-sm text-muted-foreground">Este pedido não possui produtos para gerar etiquetas.</p>
          </div>
        ) : (
          <Previa etiquetas={etiquetas} tamanho={tamanho} />
        )}
      </Dialog>
      {/* Off-screen print surface; lives with the dialog object. */}
      <iframe
        ref={iframe}
        title="Impressão de etiquetas"
        aria-hidden
        tabIndex={-1}
        data-testid="iframe-etiquetas"
        style={{ position: 'fixed', right: 0, bottom: 0, width: 0, height: 0, border: 0 }}
      />
    </>
  );
}
