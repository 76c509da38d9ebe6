import { Moon, Sun } from 'lucide-react';
import { useTheme } from './theme';

interface Props {
  /** Tooltip texts for the dark and the light state. */
  titles?: { dark: string; light: string };
  className?: string;
}

export function ThemeToggle({
  titles = { dark: 'Mudar para modo claro', light: 'Mudar para modo escuro' },
  className = '',
}: Props) {
  const { isDark, toggle } = useTheme();
  const title = isDark ? titles.dark : titles.light;
  return (
    <button
      type="button"
      onClick={toggle}
      title={title}
      aria-label={title}
      data-testid="theme-toggle"
      className={`inline-flex h-9 w-9 items-center justify-center rounded-lg text-muted-foreground transition-colors hover:bg-accent hover:text-accent-foreground ${className}`}
    >
      {/* Picked by the page's theme class, so the markup painted before the script runs is right too. */}
      <Sun className="hidden h-5 w-5 dark:block" aria-hidden="true" />
      <Moon className="h-5 w-5 dark:hidden" aria-hidden="true" />
    </button>
  );
}
