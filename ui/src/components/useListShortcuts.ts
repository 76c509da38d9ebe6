import { useEffect, useRef } from 'react';

export interface ListShortcutOptions {
  itemCount: number;
  focusedIndex: number;
  setFocusedIndex: (index: number) => void;
  onEnter?: (index: number) => void;
  onNew?: () => void;
  onEdit?: (index: number) => void;
  onDelete?: (index: number) => void;
  onF2?: (index: number) => void;
  isActive?: boolean;
}

function typingInto(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT';
}

// Anything that acts on Enter or Space by itself: the list must leave those keys to it.
const CONTROL_SELECTOR =
  'button, a[href], input, textarea, select, summary, [contenteditable=""], [contenteditable="true"], ' +
  '[role="button"], [role="combobox"], [role="option"], [role="checkbox"], [role="radio"], [role="switch"], ' +
  '[role="tab"], [role="menuitem"], [role="link"], [role="slider"], [role="spinbutton"]';

/** True when a control (not the page or a plain container) holds the keyboard focus. */
export function controlHasFocus(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target === document.body || target === document.documentElement) return false;
  return target.closest(CONTROL_SELECTOR) !== null;
}

/** Applies one key press to the list; returns true when it was handled (default suppressed). */
export function handleListKey(e: KeyboardEvent, o: ListShortcutOptions): boolean {
  const last = Math.max(0, o.itemCount - 1);
  const clamped = Math.min(o.focusedIndex, last);
  const hasRows = o.itemCount > 0;
  const key = e.key;
  if (key === 'ArrowDown') {
    o.setFocusedIndex(Math.min(o.focusedIndex + 1, last));
    return true;
  }
  if (key === 'ArrowUp') {
    o.setFocusedIndex(Math.max(o.focusedIndex - 1, 0));
    return true;
  }
  if (key === 'Enter' || key === ' ') {
    if (controlHasFocus(e.target)) return false;
    if (hasRows) o.onEnter?.(clamped);
    return true;
  }
  if (e.altKey && (key === 'n' || key === 'N')) {
    if (!o.onNew) return false;
    o.onNew();
    return true;
  }
  if (e.altKey && (key === 'e' || key === 'E')) {
    if (!o.onEdit || !hasRows) return false;
    o.onEdit(clamped);
    return true;
  }
  if (key === 'Delete') {
    if (!o.onDelete || !hasRows) return false;
    o.onDelete(clamped);
    return true;
  }
  if (key === 'F2') {
    if (!o.onF2 || !hasRows) return false;
    o.onF2(clamped);
    return true;
  }
  return false;
}

export function useListShortcuts(options: ListShortcutOptions): void {
  const latest = useRef(options);
  latest.current = options;
  const active = options.isActive ?? true;

  useEffect(() => {
    if (!active) return;
    const onKey = (e: KeyboardEvent) => {
      if (typingInto(e.target)) return;
      if (handleListKey(e, latest.current)) e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}

export default useListShortcuts;
