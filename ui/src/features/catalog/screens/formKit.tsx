// Form pieces shared by the catalogue's dialogs.
import { AlertTriangle } from 'lucide-react';

export function FieldError({ message }: { message?: string }) {
  if (!message) return null;
  return (
    <p className="mt-1 flex items-center gap-1 text-sm text-red-600 dark:text-red-400">
      <AlertTriangle className="h-3.5 w-3.5" aria-hidden />
      {message}
    </p>
  );
}

export function StatusSwitch({ value, onChange }: { value: string; onChange: (v: string) => void }) {
  const on = value === 'Y';
  return (
    <label className="flex items-center gap-3 text-sm">
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label="Status"
        onClick={() => onChange(on ? 'N' : 'Y')}
        className={`relative h-6 w-11 rounded-full transition ${on ? 'bg-primary' : 'bg-muted-foreground/40'}`}
      >
        <span
          className={`absolute top-0.5 h-5 w-5 rounded-full bg-white shadow transition ${on ? 'left-[22px]' : 'left-0.5'}`}
        />
      </button>
      {on ? 'Ativo' : 'Inativo'}
    </label>
  );
}
