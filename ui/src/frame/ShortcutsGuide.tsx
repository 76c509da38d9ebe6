import { useEffect, type ReactNode } from 'react';
import { Keyboard, X } from 'lucide-react';
import { Kbd } from '../components/Kbd';

function Row({ title, text, keys, highlight }: { title: string; text?: string; keys: ReactNode; highlight?: boolean }) {
  return (
    <div
      className={`flex items-center justify-between gap-4 rounded-lg px-3 py-2 ${
        highlight ? 'border border-primary/30 bg-accent' : ''
      }`}
    >
      <div>
        <p className="text-sm font-medium">{title}</p>
        {text && <p className="text-xs text-muted-foreground">{text}</p>}
      </div>
      <div className="flex shrink-0 items-center gap-1 text-xs text-muted-foreground">{keys}</div>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-1">
      <h3 className="px-3 text-xs font-semibold uppercase tracking-wider text-muted-foreground">{title}</h3>
      {children}
    </section>
  );
}

export function ShortcutsGuide({ open, onClose, labels }: { open: boolean; onClose: () => void; labels: string[] }) {
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, onClose]);

  if (!open) return null;
  return (
    <div className="fixed inset-0 z-[60] flex items-center justify-center bg-black/50 p-4" onMouseDown={onClose}>
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="shortcuts-title"
        className="tw-fade-in max-h-[90vh] w-full max-w-2xl overflow-y-auto rounded-lg border bg-popover p-6 text-popover-foreground shadow-xl"
        onMouseDown={(e) => e.stopPropagation()}
      >
        <div className="mb-4 flex items-start justify-between gap-4">
          <div className="flex items-center gap-3">
            <Keyboard className="h-6 w-6 text-primary" />
            <div>
              <h2 id="shortcuts-title" className="text-lg font-semibold">
                Atalhos de Teclado
              </h2>
              <p className="text-sm text-muted-foreground">Aumente sua produtividade usando os atalhos do Tidewell.</p>
            </div>
          </div>
          <button
            type="button"
            onClick={onClose}
            aria-label="Fechar"
            title="Fechar"
            className="rounded p-1 hover:bg-accent"
          >
            <X className="h-5 w-5" />
          </button>
        </div>
        <div className="space-y-5">
          <Section title="Navegação Global">
            {labels.slice(0, 9).map((label, i) => (
              <Row key={label} title={label} keys={<Kbd>Ctrl + {i + 1}</Kbd>} />
            ))}
            <Row
              title="Configurações"
              keys={
                <>
                  <Kbd>Ctrl</Kbd>+<Kbd>I</Kbd>
                </>
              }
            />
          </Section>
          <Section title="Ações em Listas (Tabelas)">
            <Row
              title="Navegar Registros"
              text="Move o foco para a linha de cima e de baixo"
              keys={
                <>
                  <Kbd>↑</Kbd>
                  <Kbd>↓</Kbd>
                </>
              }
            />
            <Row
              title="Visualizar / Editar Registro"
              text="Abre os detalhes do registro focado"
              keys={<Kbd>Enter</Kbd>}
            />
            <Row
              title="Cadastrar Novo (Clientes, Pedidos...)"
              keys={
                <>
                  <Kbd>Alt</Kbd>+<Kbd>N</Kbd>
                </>
              }
            />
            <Row
              highlight
              title="Cobrança Rápida (Pedidos)"
              text="Ao navegar nos pedidos ou nos detalhes, o F2 abre a cobrança. Na janela de cobrança, F3 (Crédito), F4 (Débito), F5 (Pix), F6 (Dinheiro) e Enter encadeiam o pagamento ultra rápido."
              keys={<Kbd>F2 a F6</Kbd>}
            />
            <Row title="Excluir Registro Focado" keys={<Kbd>Delete</Kbd>} />
          </Section>
          <Section title="Painel de Produção (Modo Foco)">
            <Row
              title="Avançar Etapa do Produto"
              keys={
                <>
                  <Kbd>Espaço</Kbd>ou<Kbd>Enter</Kbd>
                </>
              }
            />
            <Row
              title="Trocar Filtro de Fluxo"
              keys={
                <>
                  <Kbd>Alt</Kbd>+<Kbd>1..6</Kbd>
                </>
              }
            />
          </Section>
        </div>
        <p className="mt-6 border-t pt-4 text-center text-xs text-muted-foreground">
          Pressione <Kbd>Shift</Kbd> + <Kbd>?</Kbd> novamente ou a tecla <Kbd>Esc</Kbd> para fechar este guia.
        </p>
      </div>
    </div>
  );
}
