import { CustomSelect, type SelectOption } from './CustomSelect';

export interface TableFilterPillsProps {
  label: string;
  value: string | null | undefined;
  options: SelectOption[];
  onChange: (value: string | undefined) => void;
  showAllOption?: boolean;
  allLabel?: string;
}

export function TableFilterPills({
  label,
  value,
  options,
  onChange,
  showAllOption = true,
  allLabel = 'Todos',
}: TableFilterPillsProps) {
  const all = showAllOption ? [{ value: '', label: allLabel }, ...options] : options;
  const chosen = options.find((o) => o.value === value);
  return (
    <div className="min-w-44 space-y-1">
      <p className="text-[11px] font-semibold uppercase tracking-wider text-muted-foreground">{label}</p>
      <CustomSelect
        value={value ?? ''}
        options={all}
        placeholder={allLabel}
        compact
        aria-label={label}
        onChange={(v) => onChange(v === '' ? undefined : v)}
      />
      {chosen && (chosen.icon || chosen.description) && (
        <p className="flex items-center gap-1 text-xs text-muted-foreground">
          {chosen.icon}
          {chosen.description}
        </p>
      )}
    </div>
  );
}

export default TableFilterPills;
