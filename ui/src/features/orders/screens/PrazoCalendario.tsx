// The deadline field: a day in the UI locale and a month calendar under it. Any day may be chosen,
// or none.
import { useEffect, useRef, useState } from 'react';
import { CalendarDays, ChevronLeft, ChevronRight } from 'lucide-react';
import { diaLocal } from '../model/novoPedido';

const LOCALE = 'pt-BR';
const SEMANA = ['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sáb'];

function deDia(dia: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dia);
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
}

/** "DD/MM/YYYY" for pt-BR: the locale's own order of day, month and year. */
function padraoLocale(): string {
  return new Intl.DateTimeFormat(LOCALE, { day: '2-digit', month: '2-digit', year: 'numeric' })
    .formatToParts(new Date(2001, 10, 22))
    .map((p) => (p.type === 'day' ? 'DD' : p.type === 'month' ? 'MM' : p.type === 'year' ? 'YYYY' : p.value))
    .join('');
}

export interface PrazoCalendarioProps {
  id: string;
  valor: string;
  onChange: (dia: string) => void;
  disabled?: boolean;
}

export default function PrazoCalendario({ id, valor, onChange, disabled }: PrazoCalendarioProps) {
  const [aberto, setAberto] = useState(false);
  const escolhido = deDia(valor);
  const [mes, setMes] = useState(() => escolhido ?? new Date());
  const caixa = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!aberto) return;
    const fora = (e: MouseEvent) => {
      if (!caixa.current?.contains(e.target as Node)) setAberto(false);
    };
    const esc = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        setAberto(false);
      }
    };
    document.addEventListener('mousedown', fora);
    document.addEventListener('keydown', esc, true);
    return () => {
      document.removeEventListener('mousedown', fora);
      document.removeEventListener('keydown', esc, true);
    };
  }, [aberto]);

  const abrir = () => {
    const base = escolhido ?? new Date();
    setMes(new Date(base.getFullYear(), base.getMonth(), 1));
    setAberto((a) => !a);
  };
  const escolher = (d: Date) => {
    onChange(diaLocal(d));
    setAberto(false);
  };

  const inicio = new Date(mes.getFullYear(), mes.getMonth(), 1);
  const primeiro = new Date(inicio.getFullYear(), inicio.getMonth(), 1 - inicio.getDay());
  const dias = Array.from(
    { length: 42 },
    (_, i) => new Date(primeiro.getFullYear(), primeiro.getMonth(), primeiro.getDate() + i),
  );
  const hoje = diaLocal(new Date());

  return (
    <div ref={caixa} className="relative">
      <button
        id={id}
        type="button"
        disabled={disabled}
        onClick={abrir}
        aria-haspopup="dialog"
        aria-expanded={aberto}
        className="flex h-10 w-full items-center justify-between rounded-lg border bg-background px-3 text-sm focus-visible:outline-2 focus-visible:outline-ring disabled:opacity-60"
      >
        <span className={escolhido ? '' : 'text-muted-foreground'}>
          {escolhido
            ? escolhido.toLocaleDateString(LOCALE, { day: '2-digit', month: '2-digit', year: 'numeric' })
            : `Selecione (${padraoLocale()})`}
        </span>
        <CalendarDays className="h-4 w-4 text-muted-foreground" />
      </button>
      {aberto && (
        <div
          className="absolute right-0 top-full z-50 mt-1 w-[280px] rounded-lg border bg-popover p-3 text-popover-foreground shadow-xl"
          data-testid="calendario-prazo"
        >
          <div className="mb-2 flex items-center justify-between">
            <button
              type="button"
              aria-label="Mês anterior"
              onClick={() => setMes(new Date(mes.getFullYear(), mes.getMonth() - 1, 1))}
              className="rounded p-1 hover:bg-muted"
            >
              <ChevronLeft className="h-4 w-4" />
            </button>
            <span className="text-sm font-medium capitalize">
              {inicio.toLocaleDateString(LOCALE, { month: 'long', year: 'numeric' })}
            </span>
            <button
              type="button"
              aria-label="Próximo mês"
              onClick={() => setMes(new Date(mes.getFullYear(), mes.getMonth() + 1, 1))}
              className="rounded p-1 hover:bg-muted"
            >
              <ChevronRight className="h-4 w-4" />
            </button>
          </div>
          <div className="grid grid-cols-7 gap-0.5 text-center text-xs">
            {SEMANA.map((s) => (
              <span key={s} className="py-1 text-muted-foreground">
                {s}
              </span>
            ))}
            {dias.map((d) => {
              const chave = diaLocal(d);
              const fora = d.getMonth() !== inicio.getMonth();
              const sel = chave === valor;
              return (
                <button
                  key={chave}
                  type="button"
                  onClick={() => escolher(d)}
                  aria-label={d.toLocaleDateString(LOCALE)}
                  aria-pressed={sel}
                  className={`h-8 rounded-md ${sel ? 'bg-primary text-primary-foreground' : 'hover:bg-muted'} ${chave === hoje && !sel ? 'ring-1 ring-primary' : ''} ${
                    fora ? 'text-muted-foreground/60' : ''
                  }`}
                >
                  {d.getDate()}
                </button>
              );
            })}
          </div>
          <div className="mt-2 flex justify-between">
            <button
              type="button"
              onClick={() => {
                onChange('');
                setAberto(false);
              }}
              className="rounded px-2 py-1 text-xs hover:bg-muted"
            >
              Limpar
            </button>
            <button
              type="button"
              onClick={() => escolher(new Date())}
              className="rounded px-2 py-1 text-xs font-medium text-primary hover:bg-muted"
            >
              Hoje
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
