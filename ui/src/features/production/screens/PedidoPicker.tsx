// Order picker of the production screens: a wide button with a searchable drop-down. A ROL that the
// first page of orders does not hold can still be picked by typing its number: that lookup is then
// the first row, so a ROL typed and Enter opens that order (or says it is not in stock) rather than
// another whose number contains it.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { Check, ChevronDown, Search, X } from 'lucide-react';
import { nomeClientePedido, type Pedido } from '../../orders';
import { filtrarPedidos, rolParaBusca } from '../model/painel';

export interface PedidoPickerTextos {
  carregando: string;
  vazio: string;
  busca: string;
  semResultado: string;
}

export interface PedidoPickerProps {
  pedidos: readonly Pedido[];
  carregando: boolean;
  /** Text of the button for the selected order, or null. */
  selecionado: string | null;
  rolSelecionado: number | null;
  onPick: (rol: number) => void;
  onClear?: () => void;
  textos: PedidoPickerTextos;
  /** Second line of a row (deadline). */
  detalhe: (p: Pedido) => ReactNode;
  alturaMax: number;
  testId?: string;
}

export function PedidoPicker({
  pedidos,
  carregando,
  selecionado,
  rolSelecionado,
  onPick,
  onClear,
  textos,
  detalhe,
  alturaMax,
  testId,
}: PedidoPickerProps) {
  const [aberto, setAberto] = useState(false);
  const [texto, setTexto] = useState('');
  const [destaque, setDestaque] = useState(0);
  const raiz = useRef<HTMLDivElement>(null);
  const campo = useRef<HTMLInputElement>(null);
  const lista = useRef<HTMLUListElement>(null);

  const achados = useMemo(() => filtrarPedidos(pedidos, texto), [pedidos, texto]);
  const rolBusca = useMemo(() => rolParaBusca(pedidos, texto), [pedidos, texto]);
  // Rows: the lookup by number when the list does not hold it, then the matches.
  const desvio = rolBusca ? 1 : 0;
  const total = achados.length + desvio;

  useEffect(() => setDestaque(0), [texto, aberto]);

  useEffect(() => {
    if (!aberto) return;
    campo.current?.focus();
    const fora = (e: MouseEvent) => {
      if (!raiz.current?.contains(e.target as Node)) setAberto(false);
    };
    document.addEventListener('mousedown', fora);
    return () => document.removeEventListener('mousedown', fora);
  }, [aberto]);

  useEffect(() => {
    lista.current?.querySelector<HTMLElement>(`[data-row="${destaque}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [destaque]);

  const escolher = (rol: number) => {
    setTexto('');
    setAberto(false);
    onPick(rol);
  };

  const limpar = () => {
    setTexto('');
    setAberto(false);
    onClear?.();
  };

  const teclas = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (total === 0) return;
      setDestaque((d) => (e.key === 'ArrowDown' ? Math.min(d + 1, total - 1) : Math.max(d - 1, 0)));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (rolBusca && destaque === 0) escolher(rolBusca);
      else {
        const p = achados[destaque - desvio];
        if (p) escolher(p.rol);
      }
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      setAberto(false);
    }
  };

  const rotulo = selecionado ?? (carregando ? textos.carregando : textos.vazio);

  return (
    <div ref={raiz} className="relative" data-testid={testId}>
      <div className="flex items-stretch gap-2">
        <button
          type="button"
          disabled={carregando}
          aria-expanded={aberto}
          aria-haspopup="listbox"
          onClick={() => setAberto((a) => !a)}
          className="flex h-12 min-w-0 flex-1 items-center gap-3 rounded-lg border bg-background px-4 text-left text-sm shadow-sm transition hover:bg-muted/50 focus-visible:outline-2 focus-visible:outline-ring disabled:cursor-wait disabled:opacity-60"
        >
          <Search className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden />
          <span className={`min-w-0 flex-1 truncate ${selecionado ? 'font-medium' : 'text-muted-foreground'}`}>
            {rotulo}
          </span>
          {!(selecionado && onClear) && (
            <ChevronDown
              className={`h-4 w-4 shrink-0 text-muted-foreground transition-transform ${aberto ? 'rotate-180' : ''}`}
              aria-hidden
            />
          )}
        </button>
        {selecionado && onClear ? (
          <button
            type="button"
            onClick={limpar}
            title="Limpar seleção"
            aria-label="Limpar seleção"
            className="flex w-12 items-center justify-center rounded-lg border bg-background text-muted-foreground hover:bg-muted hover:text-foreground focus-visible:outline-2 focus-visible:outline-ring"
          >
            <X className="h-4 w-4" />
          </button>
        ) : null}
      </div>
      {aberto ? (
        <div className="absolute left-0 right-0 top-full z-30 mt-1 rounded-lg border bg-popover text-popover-foreground shadow-xl">
          <div className="border-b p-2">
            <input
              ref={campo}
              value={texto}
              onChange={(e) => setTexto(e.target.value)}
              onKeyDown={teclas}
              placeholder={textos.busca}
              autoComplete="off"
              spellCheck={false}
              aria-label={textos.busca}
              className="w-full rounded-md border bg-background px-3 py-2 text-sm placeholder:text-muted-foreground focus-visible:outline-2 focus-visible:outline-ring"
            />
          </div>
          <ul ref={lista} role="listbox" className="overflow-y-auto py-1" style={{ maxHeight: alturaMax }}>
            {rolBusca ? (
              <li
                data-row={0}
                role="option"
                aria-selected={false}
                onMouseDown={(e) => e.preventDefault()}
                onMouseEnter={() => setDestaque(0)}
                onClick={() => escolher(rolBusca)}
                className={`flex cursor-pointer items-center gap-2 px-3 py-2 text-sm ${destaque === 0 ? 'bg-muted' : ''}`}
              >
                <Search className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden />
                <span>
                  Buscar o ROL #{rolBusca} no estoque <span className="text-muted-foreground">(Enter)</span>
                </span>
              </li>
            ) : null}
            {achados.map((p, i) => (
              <li
                key={p.rol}
                data-row={i + desvio}
                role="option"
                aria-selected={p.rol === rolSelecionado}
                onMouseDown={(e) => e.preventDefault()}
                onMouseEnter={() => setDestaque(i + desvio)}
                onClick={() => escolher(p.rol)}
                className={`flex cursor-pointer items-center gap-3 px-3 py-2 text-sm ${i + desvio === destaque ? 'bg-muted' : ''}`}
              >
                <div className="min-w-0 flex-1">
                  <div className="truncate font-medium">
                    ROL #{p.rol} - {nomeClientePedido(p)}
                  </div>
                  <div className="text-xs text-muted-foreground">{detalhe(p)}</div>
                </div>
                {p.rol === rolSelecionado ? <Check className="h-4 w-4 shrink-0 text-primary" aria-hidden /> : null}
              </li>
            ))}
            {total === 0 ? (
              <li className="px-3 py-6 text-center text-sm text-muted-foreground">{textos.semResultado}</li>
            ) : null}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
