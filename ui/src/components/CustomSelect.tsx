import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Check, ChevronDown } from 'lucide-react';

export interface SelectOption {
  value: string;
  label: string;
  icon?: ReactNode;
  description?: string;
}

export interface Rect {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

export interface Placement {
  top: number;
  left: number;
  width: number;
  height: number;
  upwards: boolean;
}

export const OPTION_HEIGHT = 40;
export const MAX_LIST_HEIGHT = 240;
const GAP = 4;
const WINDOW_MARGIN = 8;

/**
 * Where the floating list goes: below the button unless it does not fit there and there is
 * more room above; never wider than the bounding area and kept inside it (or the window).
 */
export function computeListPlacement(
  button: Rect,
  optionCount: number,
  viewport: { width: number; height: number },
  bounds?: { left: number; width: number },
): Placement {
  const height = Math.min(optionCount * OPTION_HEIGHT, MAX_LIST_HEIGHT);
  const below = viewport.height - button.bottom;
  const above = button.top;
  const upwards = below < height && above > below;
  const top = upwards ? button.top - GAP - height : button.bottom + GAP;
  const areaWidth = bounds ? bounds.width : viewport.width;
  const width = Math.min(button.width, areaWidth);
  let left = button.left;
  if (bounds) {
    left = Math.min(left, bounds.left + bounds.width - width);
    left = Math.max(left, bounds.left);
  } else {
    left = Math.min(left, viewport.width - WINDOW_MARGIN - width);
    left = Math.max(left, WINDOW_MARGIN);
  }
  return { top, left, width, height, upwards };
}

export interface CustomSelectProps {
  id?: string;
  value: string | null | undefined;
  onChange: (value: string) => void;
  options: SelectOption[];
  placeholder?: string;
  disabled?: boolean;
  required?: boolean;
  compact?: boolean;
  boundary?: React.RefObject<HTMLElement | null>;
  className?: string;
  'aria-label'?: string;
}

export function CustomSelect({
  id,
  value,
  onChange,
  options,
  placeholder = 'Selecione uma opção',
  disabled = false,
  required = false,
  compact = false,
  boundary,
  className = '',
  ...aria
}: CustomSelectProps) {
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<Placement | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const selectedIndex = options.findIndex((o) => o.value === value);
  const selected = selectedIndex >= 0 ? options[selectedIndex] : undefined;

  // Inside a modal dialog the list must live in the dialog: the page behind it takes no clicks.
  // The dialog is positioned with a transform, so its box is the origin of the list's fixed position.
  const [host, setHost] = useState<HTMLElement | null>(null);

  const place = useCallback(() => {
    if (!button.current) return;
    const r = button.current.getBoundingClientRect();
    const b = boundary?.current?.getBoundingClientRect();
    const dialog = button.current.closest<HTMLElement>('[role="dialog"]');
    const origin = dialog?.getBoundingClientRect();
    const p = computeListPlacement(
      { top: r.top, bottom: r.bottom, left: r.left, width: r.width },
      options.length,
      { width: window.innerWidth, height: window.innerHeight },
      b ? { left: b.left, width: b.width } : undefined,
    );
    setHost(dialog);
    setPlacement(origin ? { ...p, top: p.top - origin.top, left: p.left - origin.left } : p);
  }, [boundary, options.length]);

  useLayoutEffect(() => {
    if (open) place();
  }, [open, place]);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      const t = e.target as Node;
      if (button.current?.contains(t) || list.current?.contains(t)) return;
      setOpen(false);
    };
    const onEsc = (e: globalThis.KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        setOpen(false);
        button.current?.focus();
      }
    };
    document.addEventListener('mousedown', onDown);
    document.addEventListener('keydown', onEsc, true);
    window.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    return () => {
      document.removeEventListener('mousedown', onDown);
      document.removeEventListener('keydown', onEsc, true);
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
    };
  }, [open, place]);

  const choose = (v: string) => {
    onChange(v);
    setOpen(false);
    button.current?.focus();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (disabled || options.length === 0) return;
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    e.stopPropagation();
    if (selectedIndex < 0) return onChange(options[0].value);
    const next =
      e.key === 'ArrowDown' ? Math.min(selectedIndex + 1, options.length - 1) : Math.max(selectedIndex - 1, 0);
    if (next !== selectedIndex) onChange(options[next].value);
  };

  return (
    <>
      <button
        ref={button}
        id={id}
        type="button"
        role="combobox"
        aria-expanded={open}
        aria-haspopup="listbox"
        aria-required={required}
        aria-label={aria['aria-label']}
        disabled={disabled}
        onClick={() => setOpen((o) => !o)}
        onKeyDown={onKeyDown}
        className={`flex w-full items-center justify-between gap-2 rounded-lg border border-input bg-background px-3 text-left text-sm text-foreground transition focus:outline-none focus:ring-2 focus:ring-ring/40 disabled:cursor-not-allowed disabled:opacity-60 ${
          compact ? 'h-8' : 'h-11'
        } ${className}`}
      >
        <span className={`flex min-w-0 items-center gap-2 truncate ${selected ? '' : 'text-muted-foreground'}`}>
          {selected?.icon}
          {selected ? selected.label : placeholder}
        </span>
        <ChevronDown
          className={`h-4 w-4 shrink-0 text-muted-foreground transition-transform ${open ? 'rotate-180' : ''}`}
        />
      </button>
      {open &&
        placement &&
        createPortal(
          <ul
            ref={list}
            role="listbox"
            style={{ top: placement.top, left: placement.left, width: placement.width, maxHeight: MAX_LIST_HEIGHT }}
            className="fixed z-[100] overflow-y-auto rounded-lg border bg-popover py-1 text-sm text-popover-foreground shadow-xl"
          >
            {options.map((o) => (
              <li
                key={o.value}
                role="option"
                aria-selected={o.value === value}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => choose(o.value)}
                className={`flex h-10 cursor-pointer items-center gap-2 px-3 ${
                  o.value === value ? 'bg-accent font-medium text-accent-foreground' : 'hover:bg-muted'
                }`}
              >
                {o.icon}
                <span className="flex-1 truncate">{o.label}</span>
                {o.value === value && <Check className="h-4 w-4" />}
              </li>
            ))}
          </ul>,
          host ?? document.body,
        )}
    </>
  );
}

export default CustomSelect;
