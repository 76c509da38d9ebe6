// The one field for amounts, prices, percentages and weights. A text field with a decimal
// keyboard, never type=number: WebKitGTK and Chromium read a comma in a number field differently
// (one drops the value, the other the comma), so "12,50" could become nothing or 1.250,00.
import { useEffect, useRef, useState, type InputHTMLAttributes } from 'react';
import { AlertTriangle } from 'lucide-react';
import { lerValor, valorParaCampo } from '../shared/money';
import { inputClass } from './Dialog';

type Valor = number | null | undefined;

export interface CampoValorProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'type' | 'inputMode' | 'prefix'
> {
  /** The value the form holds: a number, none (empty field) or null (what was typed cannot be read). */
  value: Valor;
  /**
   * Every keystroke: the value read from the text, undefined for an empty field, or null when the
   * text cannot be read (the field then shows why; the form must not send anything).
   */
  onChange: (valor: Valor, texto: string) => void;
  /** Decimals kept: 2 for money (default), 3 for kilograms. */
  casas?: number;
  negativo?: boolean;
  /** Shown inside the field on the left ("R$") or on the right ("%"). */
  prefixo?: string;
  sufixo?: string;
  /** Shows the value 0 as an empty field. */
  zeroVazio?: boolean;
  /** A message of the form's own rules, shown when the text itself reads well. */
  erro?: string;
  /** Classes of the box around the field and its message. */
  classeCaixa?: string;
  /** In a tight row of fields: the message floats under the field instead of pushing the row apart. */
  compacto?: boolean;
}

const igual = (a: Valor, b: Valor) => a === b || (Number.isNaN(a) && Number.isNaN(b));

export function CampoValor({
  value,
  onChange,
  casas = 2,
  negativo = false,
  prefixo,
  sufixo,
  zeroVazio = false,
  erro,
  classeCaixa,
  compacto = false,
  className = '',
  id,
  onBlur,
  ...rest
}: CampoValorProps) {
  // What the clerk is typing; null shows the value as the form holds it.
  const [texto, setTexto] = useState<string | null>(null);
  const informado = useRef<Valor>(value);

  // A value set from outside (a suggestion, a reset, a step button) replaces the typed text.
  useEffect(() => {
    if (igual(value, informado.current)) return;
    informado.current = value;
    setTexto(null);
  }, [value]);

  const mostrado =
    texto ?? (typeof value === 'number' && !(zeroVazio && value === 0) ? valorParaCampo(value, casas) : '');
  const leitura = texto === null ? null : lerValor(texto, { casas, negativo });
  const mensagem = leitura && !leitura.ok ? leitura.erro : erro;
  const idErro = id ? `${id}-erro` : undefined;

  return (
    <div className={`${compacto ? 'relative' : ''} ${classeCaixa ?? ''}`}>
      <div className="relative">
        {prefixo && (
          <span className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-sm text-muted-foreground">
            {prefixo}
          </span>
        )}
        <input
          {...rest}
          id={id}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          value={mostrado}
          aria-invalid={mensagem ? true : undefined}
          aria-describedby={mensagem ? idErro : undefined}
          onChange={(e) => {
            const t = e.target.value;
            const l = lerValor(t, { casas, negativo });
            const v = l.ok ? l.valor : null;
            setTexto(t);
            informado.current = v;
            onChange(v, t);
          }}
          onBlur={(e) => {
            // A text that reads is shown again as the value it became ("18,9" → "18,90").
            if (texto !== null && lerValor(texto, { casas, negativo }).ok) setTexto(null);
            onBlur?.(e);
          }}
          className={`${inputClass} ${prefixo && !/\bpl-/.test(className) ? 'pl-10' : ''} ${sufixo ? 'pr-8' : ''} ${className}`}
        />
        {sufixo && (
          <span className="pointer-events-none absolute right-3 top-1/2 -translate-y-1/2 text-sm text-muted-foreground">
            {sufixo}
          </span>
        )}
      </div>
      {mensagem && (
        <p
          id={idErro}
          data-testid={id ? `${id}-erro` : undefined}
          className={`flex items-center gap-1 text-xs text-red-600 dark:text-red-400 ${
            compacto
              ? 'absolute right-0 top-full z-10 mt-1 whitespace-nowrap rounded-md border bg-popover px-2 py-1 shadow-md'
              : 'mt-1'
          }`}
        >
          <AlertTriangle className="h-3.5 w-3.5 shrink-0" aria-hidden />
          {mensagem}
        </p>
      )}
    </div>
  );
}

export default CampoValor;
