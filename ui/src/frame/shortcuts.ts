import { useEffect, useRef } from 'react';

export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target.isContentEditable;
}

export type ShortcutAction = { kind: 'navigate'; page: string } | null;

/** What a key press means for the frame's navigation; null when it is not ours. */
export function resolveNavigationShortcut(
  e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>,
  labels: string[],
  currentPage: string,
): ShortcutAction {
  if (!(e.ctrlKey || e.metaKey)) return null;
  if (/^[1-9]$/.test(e.key)) {
    const label = labels[Number(e.key) - 1];
    return label ? { kind: 'navigate', page: label } : null;
  }
  if (e.key === 'i' || e.key === 'I') return { kind: 'navigate', page: 'Configurações' };
  if (e.key === 'Tab') {
    const idx = labels.indexOf(currentPage);
    if (idx < 0 || labels.length === 0) return null;
    const next = e.shiftKey ? (idx - 1 + labels.length) % labels.length : (idx + 1) % labels.length;
    return { kind: 'navigate', page: labels[next] };
  }
  return null;
}

const RESERVED_FUNCTION_KEYS = new Set(['F3', 'F4', 'F5', 'F6']);

export function useGlobalShortcuts(labels: string[], currentPage: string, navigate: (page: string) => void) {
  const latest = useRef({ labels, currentPage, navigate });
  latest.current = { labels, currentPage, navigate };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      // The browser's own F3..F6 (search, address bar, reload) never run; screens still see the keys.
      if (RESERVED_FUNCTION_KEYS.has(e.key)) {
        e.preventDefault();
        return;
      }
      if (isTypingTarget(e.target)) return;
      const { labels: l, currentPage: c, navigate: nav } = latest.current;
      const action = resolveNavigationShortcut(e, l, c);
      if (action) {
        e.preventDefault();
        nav(action.page);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
