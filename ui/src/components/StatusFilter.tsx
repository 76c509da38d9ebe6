import { CustomSelect } from './CustomSelect';

export interface StatusFilterLabels {
  label?: string;
  all?: string;
  active?: string;
  inactive?: string;
}

const HELP: Record<string, string> = {
  '': 'Exibe registros ativos e inativos',
  Y: 'Mostra somente registros ativos',
  N: 'Mostra somente registros inativos',
};

export function StatusFilter({
  value,
  onChange,
  labels = {},
}: {
  value: 'Y' | 'N' | null | undefined | string;
  onChange: (value: 'Y' | 'N' | undefined) => void;
  labels?: StatusFilterLabels;
}) {
  const current = value === 'Y' || value === 'N' ? value : '';
  return (
    <div className="min-w-40 space-y-1">
      <p className="text-[11px] font-semibold uppercase tracking-wider text-muted-foreground">
        {labels.label ?? 'Status'}
      </p>
      <CustomSelect
        compact
        aria-label={labels.label ?? 'Status'}
        value={current}
        onChange={(v) => onChange(v === 'Y' || v === 'N' ? v : undefined)}
        options={[
          { value: '', label: labels.all ?? 'Todos' },
          { value: 'Y', label: labels.active ?? 'Ativos' },
          { value: 'N', label: labels.inactive ?? 'Inativos' },
        ]}
      />
      <p className="text-xs text-muted-foreground">{HELP[current]}</p>
    </div>
  );
}

export const PAGE_SIZES = [10, 20, 50, 100];

export function PageSizeSelector({ value, onChange }: { value: number; onChange: (n: number) => void }) {
  return (
    <div className="w-40">
      <CustomSelect
        compact
        aria-label="Itens por página"
        value={String(value)}
        placeholder="Itens por página"
        options={PAGE_SIZES.map((n) => ({ value: String(n), label: `${n} por página` }))}
        onChange={(v) => onChange(Number(v))}
      />
    </div>
  );
}
