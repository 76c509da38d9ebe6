import { useState, type ComponentType, type ReactNode } from 'react';
import {
  AlertTriangle,
  Building2,
  CheckCircle2,
  Clock,
  Coins,
  CreditCard,
  Loader2,
  Package,
  Store,
  Tag,
  Trash2,
  Truck,
  User,
  XCircle,
} from 'lucide-react';
import { Dialog, buttonClass } from './Dialog';

export type BadgeVariant = 'success' | 'danger' | 'warning' | 'info' | 'purple' | 'orange' | 'neutral';

// Fixed colours in both themes; the dark theme tints the background at 10 % and lightens the text.
const VARIANT_CLASS: Record<BadgeVariant, { tag: string; dot: string; icon: string }> = {
  success: {
    tag: 'bg-[#ecfdf5] text-[#047857] ring-[#059669]/20 dark:bg-[#10b981]/10 dark:text-[#34d399] dark:ring-[#10b981]/20',
    dot: 'bg-[#10b981]',
    icon: 'text-[#10b981]',
  },
  danger: {
    tag: 'bg-[#fff1f2] text-[#be123c] ring-[#e11d48]/20 dark:bg-[#f43f5e]/10 dark:text-[#fb7185] dark:ring-[#f43f5e]/20',
    dot: 'bg-[#f43f5e]',
    icon: 'text-[#f43f5e]',
  },
  warning: {
    tag: 'bg-[#fffbeb] text-[#b45309] ring-[#d97706]/20 dark:bg-[#f59e0b]/10 dark:text-[#fbbf24] dark:ring-[#f59e0b]/20',
    dot: 'bg-[#f59e0b]',
    icon: 'text-[#f59e0b]',
  },
  info: {
    tag: 'bg-[#f0f9ff] text-[#0369a1] ring-[#0284c7]/20 dark:bg-[#0ea5e9]/10 dark:text-[#38bdf8] dark:ring-[#0ea5e9]/20',
    dot: 'bg-[#0ea5e9]',
    icon: 'text-[#0ea5e9]',
  },
  purple: {
    tag: 'bg-[#f5f3ff] text-[#6d28d9] ring-[#7c3aed]/20 dark:bg-[#8b5cf6]/10 dark:text-[#a78bfa] dark:ring-[#8b5cf6]/20',
    dot: 'bg-[#8b5cf6]',
    icon: 'text-[#8b5cf6]',
  },
  orange: {
    tag: 'bg-[#fff7ed] text-[#c2410c] ring-[#ea580c]/20 dark:bg-[#f97316]/10 dark:text-[#fb923c] dark:ring-[#f97316]/20',
    dot: 'bg-[#f97316]',
    icon: 'text-[#f97316]',
  },
  neutral: {
    tag: 'bg-[#f8fafc] text-[#475569] ring-[#64748b]/20 dark:bg-[#64748b]/10 dark:text-[#94a3b8] dark:ring-[#64748b]/20',
    dot: 'bg-[#94a3b8]',
    icon: 'text-[#94a3b8]',
  },
};

type Icon = ComponentType<{ className?: string; 'aria-hidden'?: boolean }>;

export interface StatusTagProps {
  label: string;
  variant?: BadgeVariant;
  icon?: Icon;
  className?: string;
}

/** A small rounded tag for a record's state in a table cell. */
export function StatusTag({ label, variant = 'neutral', icon: IconC, className = '' }: StatusTagProps) {
  const look = VARIANT_CLASS[variant];
  return (
    <span
      data-variant={variant}
      className={`inline-flex items-center gap-1.5 whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-medium ring-1 ring-inset ${look.tag} ${className}`}
    >
      {IconC ? (
        <IconC aria-hidden className={`h-3.5 w-3.5 shrink-0 ${look.icon}`} />
      ) : (
        <span aria-hidden className={`h-1.5 w-1.5 shrink-0 rounded-full ${look.dot}`} />
      )}
      {label}
    </span>
  );
}

export interface BadgeLook {
  label: string;
  variant: BadgeVariant;
  icon?: Icon;
}

type CodeTable = Record<string, BadgeLook>;

/** The look of a code; an unknown code is shown as itself, neutral and without icon. */
export function badgeLook(table: CodeTable, code: string | null | undefined): BadgeLook {
  const key = code ?? '';
  return table[key] ?? { label: key, variant: 'neutral' };
}

export const SITUACAO_PEDIDO_BADGES: CodeTable = {
  E: { label: 'Estoque', variant: 'warning', icon: Package },
  S: { label: 'Saída', variant: 'success', icon: CheckCircle2 },
  C: { label: 'Cancelado', variant: 'danger', icon: XCircle },
};

export const SITUACAO_PAGAMENTO_BADGES: CodeTable = {
  P: { label: 'Pendente', variant: 'warning', icon: Clock },
  C: { label: 'Concluído', variant: 'success', icon: CreditCard },
  I: { label: 'Incompleto', variant: 'orange', icon: Clock },
};

export const FORMA_ENTREGA_BADGES: CodeTable = {
  R: { label: 'Retirada', variant: 'info', icon: Store },
  E: { label: 'Entrega', variant: 'purple', icon: Truck },
};

export const TIPO_CLIENTE_BADGES: CodeTable = {
  F: { label: 'Pessoa Física', variant: 'info', icon: User },
  J: { label: 'Pessoa Jurídica', variant: 'purple', icon: Building2 },
};

export const TIPO_TABELA_BADGES: CodeTable = {
  A: { label: 'Avulso', variant: 'info', icon: Tag },
  C: { label: 'Crédito', variant: 'purple', icon: Coins },
};

function CodeBadge({ table, code }: { table: CodeTable; code: string | null | undefined }) {
  return <StatusTag {...badgeLook(table, code)} />;
}

export function ActiveBadge({ isActive }: { isActive: string | null | undefined }) {
  return isActive === 'Y' ? (
    <StatusTag label="Ativo" variant="success" icon={CheckCircle2} />
  ) : (
    <StatusTag label="Inativo" variant="danger" icon={XCircle} />
  );
}

export function SituacaoPedidoBadge({ flgSituacaoPedido }: { flgSituacaoPedido: string | null | undefined }) {
  return <CodeBadge table={SITUACAO_PEDIDO_BADGES} code={flgSituacaoPedido} />;
}

export function SituacaoPagamentoBadge({ flgSituacaoPagamento }: { flgSituacaoPagamento: string | null | undefined }) {
  return <CodeBadge table={SITUACAO_PAGAMENTO_BADGES} code={flgSituacaoPagamento} />;
}

export function FormaEntregaBadge({ flgFormaEntrega }: { flgFormaEntrega: string | null | undefined }) {
  if (!flgFormaEntrega) return <span className="text-muted-foreground">—</span>;
  return <CodeBadge table={FORMA_ENTREGA_BADGES} code={flgFormaEntrega} />;
}

export function TipoClienteBadge({ flgTipoCliente }: { flgTipoCliente: string | null | undefined }) {
  return <CodeBadge table={TIPO_CLIENTE_BADGES} code={flgTipoCliente} />;
}

export function TipoTabelaBadge({ flgTipo }: { flgTipo: string | null | undefined }) {
  return <CodeBadge table={TIPO_TABELA_BADGES} code={flgTipo} />;
}

const SIZE = {
  sm: { pad: 'p-1', icon: 'h-4 w-4' },
  md: { pad: 'p-2', icon: 'h-5 w-5' },
  lg: { pad: 'p-3', icon: 'h-6 w-6' },
} as const;

const LOOK = {
  default: 'text-red-600 hover:text-red-700 dark:text-red-400',
  ghost: 'text-red-600 hover:bg-red-500/10 dark:text-red-400',
  outline: 'border border-red-500 text-red-600 hover:bg-red-600 hover:text-white dark:text-red-400',
} as const;

export interface DeleteConfirmProps<T> {
  item: T;
  onDelete: (item: T) => Promise<unknown>;
  getItemName: (item: T) => ReactNode;
  title?: string;
  description?: string;
  tooltip?: string;
  size?: keyof typeof SIZE;
  variant?: keyof typeof LOOK;
  onSuccess?: () => void;
  onError?: (error: Error) => void;
}

/** The trash button and its confirmation dialog, through which every list deletes a record. */
export function DeleteConfirm<T>({
  item,
  onDelete,
  getItemName,
  title = 'Excluir Item',
  description = 'Você está prestes a excluir permanentemente este item:',
  tooltip = 'Excluir',
  size = 'md',
  variant = 'default',
  onSuccess,
  onError,
}: DeleteConfirmProps<T>) {
  const [busy, setBusy] = useState(false);
  // Open while it holds the record it was opened for: a list row shows another record once the
  // list reloads (rows are kept by position), and the dialog must keep naming and deleting the
  // one confirmed.
  const [alvo, setAlvo] = useState<{ item: T } | null>(null);
  const atual = alvo ? alvo.item : item;

  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await onDelete(atual);
      onSuccess?.();
    } catch (err) {
      onError?.(err instanceof Error ? err : new Error('Erro desconhecido'));
    } finally {
      setBusy(false);
      setAlvo(null);
    }
  };

  return (
    <>
      <button
        type="button"
        title={tooltip}
        aria-label={tooltip}
        onClick={(e) => {
          e.stopPropagation();
          setAlvo({ item });
        }}
        className={`inline-flex items-center justify-center rounded-lg transition-colors focus-visible:outline-2 focus-visible:outline-red-500 ${SIZE[size].pad} ${LOOK[variant]}`}
      >
        <Trash2 aria-hidden className={SIZE[size].icon} />
      </button>
      <Dialog
        open={alvo !== null}
        onClose={() => setAlvo(null)}
        busy={busy}
        size="sm"
        title={title}
        description="Esta ação não pode ser desfeita."
        icon={
          <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-red-500/10 text-red-600 dark:text-red-400">
            <AlertTriangle aria-hidden className="h-5 w-5" />
          </span>
        }
        footer={
          <>
            <button type="button" className={buttonClass.secondary} disabled={busy} onClick={() => setAlvo(null)}>
              Cancelar
            </button>
            <button type="button" className={buttonClass.danger} disabled={busy} onClick={confirm}>
              {busy ? (
                <>
                  <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
                  Excluindo...
                </>
              ) : (
                'Sim, excluir'
              )}
            </button>
          </>
        }
      >
        <div
          role="alert"
          className="rounded-lg border border-red-500/30 bg-red-500/10 p-3 text-sm text-red-800 dark:text-red-200"
        >
          <p>{description}</p>
          <p className="mt-1 font-semibold">&quot;{getItemName(atual)}&quot;</p>
        </div>
        <p className="mt-3 text-sm text-muted-foreground">
          Tem certeza que deseja continuar? Esta ação irá remover permanentemente o item selecionado e todos os dados
          associados.
        </p>
      </Dialog>
    </>
  );
}

export default StatusTag;
