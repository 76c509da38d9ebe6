// "Impressoras": this computer's label and receipt printers, kept by the desktop host (not on the
// server), chosen from the printers the system knows, and whether to print straight away.
import { useEffect, useState } from 'react';
import { Loader2, Printer } from 'lucide-react';
import { Dialog, buttonClass } from '../components/Dialog';
import { lerConfiguracoesEstacao, salvarImpressoras, type ConfiguracoesEstacao } from '../core/hostBridge';
import { API_CONFIG } from '../core/config';

const NENHUMA = '';

function SeletorImpressora(props: {
  id: string;
  rotulo: string;
  valor: string;
  config: ConfiguracoesEstacao;
  onChange: (v: string) => void;
}) {
  const { id, rotulo, valor, config, onChange } = props;
  const conhecida = valor === NENHUMA || config.impressoras.some((i) => i.nome === valor);
  return (
    <div className="space-y-1.5">
      <label htmlFor={id} className="block text-sm font-medium">
        {rotulo}
      </label>
      <select
        id={id}
        value={valor}
        onChange={(e) => onChange(e.target.value)}
        className="h-10 w-full rounded-lg border border-input bg-background px-3 text-sm"
      >
        <option value={NENHUMA}>Nenhuma (abrir o diálogo de impressão)</option>
        {config.impressoras.map((i) => (
          <option key={i.nome} value={i.nome}>
            {i.nome}
            {i.parada ? ' (parada)' : !i.aceitaTrabalhos ? ' (não aceita trabalhos)' : ''}
          </option>
        ))}
        {!conhecida && <option value={valor}>{valor} (não encontrada)</option>}
      </select>
    </div>
  );
}

export function ImpressorasModal({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [config, setConfig] = useState<ConfiguracoesEstacao | null>(null);
  const [erro, setErro] = useState<string | null>(null);
  const [salvando, setSalvando] = useState(false);

  useEffect(() => {
    if (!open) return;
    let vivo = true;
    setConfig(null);
    setErro(null);
    lerConfiguracoesEstacao()
      .then((c) => vivo && setConfig(c))
      .catch((e: unknown) => {
        console.error('Erro ao buscar impressoras:', e);
        if (vivo) setErro('Não foi possível listar as impressoras deste computador.');
      });
    return () => {
      vivo = false;
    };
  }, [open]);

  const salvar = async () => {
    if (!config || salvando) return;
    setSalvando(true);
    setErro(null);
    try {
      await salvarImpressoras(config);
      onClose();
    } catch (e) {
      console.error('Erro ao salvar impressoras:', e);
      setErro(e instanceof Error && e.message ? e.message : 'Não foi possível salvar as impressoras.');
    } finally {
      setSalvando(false);
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={salvando}
      size="narrow"
      testId="impressoras-modal"
      icon={
        <span className="rounded-full bg-primary/10 p-2 text-primary">
          <Printer className="h-5 w-5" aria-hidden />
        </span>
      }
      title="Impressoras"
      description="Deste computador: as etiquetas e os recibos saem nestas impressoras."
      footer={
        <>
          <button type="button" className={buttonClass.secondary} onClick={onClose} disabled={salvando}>
            Cancelar
          </button>
          <button
            type="button"
            className={buttonClass.primary}
            onClick={() => void salvar()}
            disabled={!config || salvando}
          >
            {salvando ? 'Salvando...' : 'Salvar'}
          </button>
        </>
      }
    >
      {!config && !erro ? (
        <p className="flex items-center gap-2 py-6 text-sm text-muted-foreground">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> Carregando impressoras...
        </p>
      ) : null}
      {config && (
        <div className="space-y-4">
          {config.impressoras.length === 0 && (
            <p className="text-sm text-muted-foreground">
              Nenhuma impressora instalada no sistema (CUPS). Instale a impressora e abra esta janela de novo.
            </p>
          )}
          <SeletorImpressora
            id="impressora-etiquetas"
            rotulo="Impressora de etiquetas"
            valor={config.impressoraEtiquetas}
            config={config}
            onChange={(v) => setConfig({ ...config, impressoraEtiquetas: v })}
          />
          <SeletorImpressora
            id="impressora-recibos"
            rotulo="Impressora de recibos"
            valor={config.impressoraRecibos}
            config={config}
            onChange={(v) => setConfig({ ...config, impressoraRecibos: v })}
          />
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={config.imprimirDireto}
              onChange={(e) => setConfig({ ...config, imprimirDireto: e.target.checked })}
            />
            Imprimir direto, sem abrir o diálogo de impressão
          </label>
          <p className="text-xs text-muted-foreground">
            Servidor: {API_CONFIG.BASE_URL} (muda-se em "Servidor", na tela de login)
          </p>
        </div>
      )}
      {erro && (
        <p className="text-sm text-red-600 dark:text-red-400" role="alert">
          {erro}
        </p>
      )}
    </Dialog>
  );
}
