export interface StatusTagProps {
  label: string;
  className?: string;
}

export function StatusTag({ label, className = 'bg-muted text-muted-foreground' }: StatusTagProps) {
  return <span className={`inline-flex items-center rounded-full px-2.5 py-0.5 text-xs font-medium ${className}`}>{label}</span>;
}

export default StatusTag;
