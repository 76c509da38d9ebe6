// Deadline urgency of an order, shared by the panel and the conference.

export type Urgencia = 'atrasado' | 'hoje' | 'breve' | 'futuro' | 'sem-prazo';

const DIA_MS = 86_400_000;

/** Whole days left: the ceiling of (deadline − now) in days; null without a valid deadline. */
export function diasRestantes(prazo: string | null | undefined, agora: number = Date.now()): number | null {
  if (!prazo) return null;
  const t = new Date(prazo).getTime();
  if (Number.isNaN(t)) return null;
  const dias = Math.ceil((t - agora) / DIA_MS);
  return dias === 0 ? 0 : dias; // no -0
}

export function urgenciaPrazo(prazo: string | null | undefined, agora: number = Date.now()): Urgencia {
  const dias = diasRestantes(prazo, agora);
  if (dias === null) return 'sem-prazo';
  if (dias < 0) return 'atrasado';
  if (dias === 0) return 'hoje';
  if (dias <= 2) return 'breve';
  return 'futuro';
}

/** Tag colours (queue cards) in both themes. */
export const URGENCIA_TAG_CLASS: Record<Urgencia, string> = {
  atrasado: 'bg-red-100 text-red-700 dark:bg-red-500/15 dark:text-red-300',
  hoje: 'bg-orange-100 text-orange-700 dark:bg-orange-500/15 dark:text-orange-300',
  breve: 'bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300',
  futuro: 'bg-green-100 text-green-700 dark:bg-green-500/15 dark:text-green-300',
  'sem-prazo': 'bg-muted text-muted-foreground',
};

/** Text colour of a deadline (conference): only the three urgent levels are coloured. */
export const URGENCIA_TEXT_CLASS: Record<Urgencia, string> = {
  atrasado: 'text-red-600 dark:text-red-400',
  hoje: 'text-orange-600 dark:text-orange-400',
  breve: 'text-amber-600 dark:text-amber-400',
  futuro: '',
  'sem-prazo': '',
};
