import { useEffect, useRef, useState } from 'react';
import { Keyboard, X } from 'lucide-react';
import { Kbd } from '../components/Kbd';

const ROWS: [string, string, boolean?][] = [
  ['Trocar Abas', 'Ctrl + Tab'],
  ['Navegar Menu', 'Ctrl + 1..9'],
  ['Navegar Listas', '↑ ↓'],
  ['Visualizar / Ação', 'Enter'],
  ['Formulário Novo', 'Alt + N'],
  ['Cobrança Rápida', 'F2', true],
];

export function QuickGuide() {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);

  return (
    <div ref={box} className="fixed bottom-5 right-5 z-40 flex flex-col items-end gap-2">
      {open && (
        <div
          className="tw-fade-in w-64 rounded-lg border bg-popover p-4 text-popover-foreground shadow-xl"
          role="dialog"
          aria-label="Guia Rápido"
        >
          <div className="mb-3 flex items-center justify-between">
            <h3 className="text-sm font-semibold">Guia Rápido</h3>
            <button
              type="button"
              onClick={() => setOpen(false)}
              aria-label="Fechar"
              className="rounded p-0.5 hover:bg-accent"
            >
              <X className="h-4 w-4" />
            </button>
          </div>
          <ul className="space-y-2 text-sm">
            {ROWS.map(([title, keys, hl]) => (
              <li
                key={title}
                className={`flex items-center justify-between ${hl ? 'rounded bg-accent px-1 font-medium text-accent-foreground' : ''}`}
              >
                <span>{title}</span>
                <Kbd>{keys}</Kbd>
              </li>
            ))}
          </ul>
          <p className="mt-3 border-t pt-2 text-xs text-muted-foreground">
            Pressione <Kbd>Shift</Kbd> + <Kbd>?</Kbd> para ver o guia completo.
          </p>
        </div>
      )}
      <button
        type="button"
        onClick={() => setOpen((o) => !o)}
        title="Atalhos de Teclado"
        aria-label="Atalhos de Teclado"
        className="flex h-12 w-12 items-center justify-center rounded-full bg-primary text-primary-foreground shadow-lg transition hover:opacity-90"
      >
        <Keyboard className="h-5 w-5" />
      </button>
    </div>
  );
}
