// Small pieces shared by the administration dialogs and tabs.
import type { ReactNode } from 'react';
import { AlertCircle } from 'lucide-react';

export function Caption({ text }: { text: string }) {
  return (
    <span aria-hidden className="mb-0.5 block text-[11px] font-semibold uppercase tracking-wider text-primary">
      {text}
    </span>
  );
}

export function Field({
  label,
  htmlFor,
  children,
  note,
}: {
  label: ReactNode;
  htmlFor: string;
  children: ReactNode;
  note?: ReactNode;
}) {
  return (
    <div className="space-y-1.5">
      <label htmlFor={htmlFor} className="block text-sm font-medium">
        {label}
      </label>
      {children}
      {note && <p className="text-xs text-muted-foreground">{note}</p>}
    </div>
  );
}

export function ErrorBand({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <div
      role="alert"
      className="mb-4 flex items-center gap-2 rounded-lg border border-red-500/30 bg-red-500/10 px-3 py-2 text-sm text-red-700 dark:text-red-300"
    >
      <AlertCircle aria-hidden className="h-4 w-4 shrink-0" />
      {message}
    </div>
  );
}
