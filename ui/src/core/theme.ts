import { create } from 'zustand';

export const THEME_KEY = 'tw-theme';

function initialDark(): boolean {
  try {
    const stored = localStorage.getItem(THEME_KEY);
    if (stored !== null) return stored === 'dark';
  } catch {
    /* storage unavailable: fall back to the system preference */
  }
  return (
    typeof window !== 'undefined' &&
    typeof window.matchMedia === 'function' &&
    window.matchMedia('(prefers-color-scheme: dark)').matches
  );
}

function apply(isDark: boolean): void {
  // Absent when the login form is rendered to static markup at build time.
  if (typeof document === 'undefined') return;
  document.documentElement.classList.toggle('dark', isDark);
  document.documentElement.style.colorScheme = isDark ? 'dark' : 'light';
  try {
    localStorage.setItem(THEME_KEY, isDark ? 'dark' : 'light');
  } catch (err) {
    console.error('Erro ao salvar tema:', err);
  }
}

interface ThemeState {
  isDark: boolean;
  toggle: () => void;
}

export const useTheme = create<ThemeState>()((set, get) => {
  const isDark = initialDark();
  apply(isDark);
  return {
    isDark,
    toggle: () => {
      const next = !get().isDark;
      apply(next);
      set({ isDark: next });
    },
  };
});
