// The intake's customer picker: a searchable select over the customer filter, with creation from
// the typed text. Typing on the closed select opens it with that text, so the counter never needs
// the mouse to reach a customer. Arrows and Enter pressed before the answer of the text typed so
// far act on that answer when it arrives (the keys after them wait too), so typing ahead never
// takes the wrong customer or opens "Novo Cliente" on a half-typed name.
import {
  forwardRef,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
} from 'react';
import { ChevronDown, Plus, Search, X } from 'lucide-react';
import { clienteService, type OpcaoFiltro } from '../../catalog';
import { adiarTecla, segurarTeclas } from '../../../components/filaTeclas';
import { Kbd } from '../../../components/Kbd';
import { formatarDocumento } from '../model/novoPedido';
import { AVISO_LIMITE_BUSCA, LIMITE_BUSCA } from '../../../shared/limites';

const MIN_CARACTERES = 1;
const PAUSA_MS = 350;

interface Opcao {
  value: number;
  label: string;
  detalhe: string;
}

function opcoesDe(lista: readonly OpcaoFiltro[]): Opcao[] {
  const r: Opcao[] = [];
  for (const o of lista) {
    const valor = o.recordId || Number(o.code);
    if (!valor || !Number.isFinite(valor)) continue;
    const partes: string[] = [];
    if (o.code) partes.push(`Código: ${o.code}`);
    if (o.details) partes.push(`Doc: ${formatarDocumento(o.details)}`);
    r.push({ value: valor, label: o.description, detalhe: partes.join(' • ') });
  }
  return r;
}

export interface BuscaClienteSelectHandle {
  focus: () => void;
}

export interface BuscaClienteSelectProps {
  cliente: { codCliente: number; nome: string } | null;
  disabled?: boolean;
  onEscolher: (codCliente: number) => void;
  onCriar: (nome: string) => void;
  onLimpar: () => void;
}

export const BuscaClienteSelect = forwardRef<BuscaClienteSelectHandle, BuscaClienteSelectProps>(
  function BuscaClienteSelect({ cliente, disabled = false, onEscolher, onCriar, onLimpar }, ref) {
    const [aberto, setAberto] = useState(false);
    const [texto, setTexto] = useState('');
    const [opcoes, setOpcoes] = useState<Opcao[]>([]);
    const [buscando, setBuscando] = useState(false);
    const [destaque, setDestaque] = useState(-1);
    const caixa = useRef<HTMLDivElement>(null);
    const gatilho = useRef<HTMLButtonElement>(null);
    const campo = useRef<HTMLInputElement>(null);
    const lista = useRef<HTMLUListElement>(null);
    const consulta = useRef(0);
    // The typed text has no answer yet (pausing or asking); keys that depend on it are held.
    const pendente = useRef(false);
    const soltarTeclas = useRef<(() => void) | null>(null);
    const liberarTeclas = () => {
      soltarTeclas.current?.();
      soltarTeclas.current = null;
    };

    useImperativeHandle(ref, () => ({ focus: () => gatilho.current?.focus() }), []);

    const abrir = (inicial = '') => {
      if (disabled) return;
      setTexto(inicial);
      setOpcoes([]);
      setDestaque(-1);
      setAberto(true);
    };
    const fechar = (devolverFoco = true) => {
      setAberto(false);
      consulta.current++;
      pendente.current = false;
      liberarTeclas();
      setBuscando(false);
      if (devolverFoco) gatilho.current?.focus();
    };

    // The search field takes the focus at once, so keys typed right after the first one land in it.
    useLayoutEffect(() => {
      if (aberto) campo.current?.focus();
    }, [aberto]);

    useEffect(() => {
      if (!aberto) return;
      const fora = (e: MouseEvent) => {
        if (!caixa.current?.contains(e.target as Node)) fechar(false);
      };
      document.addEventListener('mousedown', fora);
      return () => document.removeEventListener('mousedown', fora);
    }, [aberto]);

    useEffect(() => {
      if (!aberto) return;
      const t = texto.trim();
      const minha = ++consulta.current;
      if (t.length < MIN_CARACTERES) {
        pendente.current = false;
        setOpcoes([]);
        setBuscando(false);
        return;
      }
      pendente.current = true;
      setBuscando(true);
      const timer = setTimeout(async () => {
        try {
          const r = await clienteService.queryForFilter(t, 1, 30, 'description asc');
          if (consulta.current === minha) setOpcoes(opcoesDe(r));
        } catch {
          if (consulta.current === minha) setOpcoes([]);
        } finally {
          if (consulta.current === minha) {
            pendente.current = false;
            setBuscando(false);
          }
        }
      }, PAUSA_MS);
      return () => clearTimeout(timer);
    }, [texto, aberto]);

    // The held keys go on once the answer is on screen, so they act on it.
    useEffect(() => {
      if (!buscando && !pendente.current) liberarTeclas();
    }, [buscando, opcoes]);
    useEffect(() => liberarTeclas, []);

    useEffect(() => {
      if (destaque >= 0) lista.current?.children[destaque]?.scrollIntoView({ block: 'nearest' });
    }, [destaque]);

    const escolher = (o: Opcao) => {
      // The focus stays on the select (never on the page) while the chosen customer loads.
      fechar();
      onEscolher(o.value);
    };
    const criar = () => {
      const nome = texto.trim();
      fechar(false);
      onCriar(nome);
    };

    const teclaGatilho = (e: KeyboardEvent<HTMLButtonElement>) => {
      if (disabled || e.ctrlKey || e.altKey || e.metaKey) return;
      if (e.key.length === 1 && e.key !== ' ') {
        e.preventDefault();
        abrir(e.key);
      } else if (e.key === 'ArrowDown') {
        e.preventDefault();
        abrir();
      }
    };

    const teclaCampo = (e: KeyboardEvent<HTMLInputElement>) => {
      const navega = e.key === 'ArrowDown' || e.key === 'ArrowUp' || (e.key === 'Enter' && !e.ctrlKey);
      if (navega && pendente.current) {
        e.stopPropagation();
        // Enter on a name already listed exactly needs no answer.
        const exato =
          e.key === 'Enter' && destaque < 0
            ? opcoes.find((o) => o.label.trim().toLocaleLowerCase('pt-BR') === texto.trim().toLocaleLowerCase('pt-BR'))
            : undefined;
        if (exato) {
          e.preventDefault();
          escolher(exato);
          return;
        }
        if (!soltarTeclas.current) soltarTeclas.current = segurarTeclas();
        adiarTecla(e);
        return;
      }
      if (e.key === 'ArrowDown') {
        e.preventDefault();
        setDestaque((i) => Math.min(i + 1, opcoes.length - 1));
      } else if (e.key === 'ArrowUp') {
        e.preventDefault();
        setDestaque((i) => Math.max(i - 1, 0));
      } else if (e.key === 'Enter' && !e.ctrlKey) {
        e.preventDefault();
        e.stopPropagation();
        if (destaque >= 0 && opcoes[destaque]) escolher(opcoes[destaque]);
        else if (texto.trim()) criar();
      } else if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        fechar();
      }
    };

    const t = texto.trim();
    const status =
      texto.length >= LIMITE_BUSCA
        ? AVISO_LIMITE_BUSCA
        : t.length < MIN_CARACTERES
          ? `Digite pelo menos ${MIN_CARACTERES} caracteres`
          : buscando
            ? 'Buscando...'
            : opcoes.length === 0
              ? 'Nenhum resultado'
              : `${opcoes.length} resultado(s)`;

    return (
      <div ref={caixa} className="relative min-w-0 flex-1">
        <div className="relative">
          <button
            ref={gatilho}
            id="novo-pedido-cliente"
            type="button"
            role="combobox"
            aria-expanded={aberto}
            aria-haspopup="listbox"
            aria-label="Cliente"
            disabled={disabled}
            onClick={() => (aberto ? fechar() : abrir())}
            onKeyDown={teclaGatilho}
            className="flex h-11 w-full items-center justify-between gap-2 rounded-lg border border-input bg-background px-3 text-left text-sm focus:outline-none focus:ring-2 focus:ring-ring/40 disabled:cursor-not-allowed disabled:opacity-60"
          >
            <span className={`truncate ${cliente ? 'font-medium' : 'text-muted-foreground'}`}>
              {cliente ? cliente.nome : 'Buscar cliente por nome, CPF ou telefone...'}
            </span>
            <span className="flex shrink-0 items-center gap-2">
              {!cliente && !disabled && (
                <span className="hidden text-xs text-muted-foreground sm:inline">digite para buscar</span>
              )}
              {cliente && <span className="w-6" aria-hidden />}
              <ChevronDown
                className={`h-4 w-4 text-muted-foreground transition-transform ${aberto ? 'rotate-180' : ''}`}
              />
            </span>
          </button>
          {cliente && (
            <span
              role="button"
              tabIndex={0}
              title="Limpar seleção"
              aria-label="Limpar seleção"
              onClick={onLimpar}
              onKeyDown={(e) => {
                if (e.key === 'Enter' || e.key === ' ') {
                  e.preventDefault();
                  onLimpar();
                }
              }}
              className="absolute right-9 top-1/2 -translate-y-1/2 rounded p-1 text-muted-foreground hover:bg-muted hover:text-foreground focus-visible:outline-2 focus-visible:outline-ring"
            >
              <X className="h-4 w-4" />
            </span>
          )}
        </div>
        {aberto && (
          <div
            className="absolute left-0 right-0 top-full z-50 mt-1 overflow-hidden rounded-lg border bg-popover text-popover-foreground shadow-xl"
            data-testid="busca-cliente"
          >
            <div className="flex items-center gap-2 border-b px-3">
              <Search className="h-4 w-4 text-muted-foreground" />
              <input
                ref={campo}
                value={texto}
                onChange={(e) => {
                  setTexto(e.target.value);
                  pendente.current = e.target.value.trim().length >= MIN_CARACTERES;
                  setDestaque(-1);
                }}
                onKeyDown={teclaCampo}
                placeholder="Buscar por nome, código ou documento..."
                maxLength={LIMITE_BUSCA}
                aria-label="Buscar cliente"
                className="h-10 w-full bg-transparent text-sm outline-none placeholder:text-muted-foreground"
              />
            </div>
            <p className="px-3 py-1.5 text-xs text-muted-foreground" aria-live="polite">
              {status}
            </p>
            {opcoes.length > 0 && (
              <ul ref={lista} role="listbox" className="max-h-64 overflow-y-auto py-1">
                {opcoes.map((o, i) => (
                  <li
                    key={o.value}
                    role="option"
                    aria-selected={i === destaque}
                    onMouseDown={(e) => e.preventDefault()}
                    onMouseEnter={() => setDestaque(i)}
                    onClick={() => escolher(o)}
                    className={`cursor-pointer px-3 py-2 ${i === destaque ? 'bg-accent text-accent-foreground' : 'hover:bg-muted'}`}
                  >
                    <div className="flex items-center justify-between gap-2">
                      <span className="truncate text-sm font-medium">{o.label}</span>
                      {i === destaque && <Kbd>Enter</Kbd>}
                    </div>
                    {o.detalhe && <div className="truncate text-xs text-muted-foreground">{o.detalhe}</div>}
                  </li>
                ))}
              </ul>
            )}
            {t && (
              <div className="flex items-center justify-between gap-2 border-t bg-muted/40 px-3 py-2 text-sm">
                <span className="min-w-0 truncate">
                  <Plus className="mr-1 inline h-4 w-4" />
                  Criar “{t}”
                </span>
                <span className="flex shrink-0 items-center gap-2">
                  {destaque < 0 && <Kbd>Enter</Kbd>}
                  <button
                    type="button"
                    onMouseDown={(e) => e.preventDefault()}
                    onClick={criar}
                    className="rounded-md bg-primary px-2.5 py-1 text-xs font-medium text-primary-foreground hover:opacity-90"
                  >
                    Criar
                  </button>
                </span>
              </div>
            )}
          </div>
        )}
      </div>
    );
  },
);
