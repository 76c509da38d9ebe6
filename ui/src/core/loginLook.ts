// The classes of the login form's states, shared by the live screen and the script that drives
// the painted form before it, so a field error or the server's message looks the same in both.
export const INPUT_CLASS =
  'h-11 w-full rounded-lg border bg-background px-3 text-sm text-foreground outline-none transition placeholder:text-muted-foreground focus:ring-2 focus:ring-ring/40 disabled:opacity-60';
export const INPUT_ERROR_CLASS = 'border-red-500 focus:ring-red-500/30';
export const INPUT_OK_CLASS = 'border-input';
export const FIELD_ERROR_CLASS = 'text-xs text-red-600 dark:text-red-400';
export const ALERT_CLASS =
  'flex items-start gap-2 rounded-lg border border-red-300 bg-red-50 p-3 text-sm text-red-700 dark:border-red-800 dark:bg-red-950/50 dark:text-red-300';
export const BUSY_TEXT = 'Entrando...';
export const SUBMIT_TEXT = 'Entrar';
