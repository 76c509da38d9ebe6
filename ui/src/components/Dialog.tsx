import type { ReactNode } from 'react';
import * as RD from '@radix-ui/react-dialog';
import { X } from 'lucide-react';

export type DialogSize = 'sm' | 'narrow' | 'md' | 'lg' | 'xl' | '2xl' | 'full';

const WIDTH: Record<DialogSize, string> = {
  sm: 'max-w-sm',
  narrow: 'max-w-md',
  md: 'max-w-lg',
  lg: 'max-w-2xl',
  xl: 'max-w-4xl',
  '2xl': 'max-w-6xl',
  full: 'max-w-[calc(100vw-2rem)]',
};

export interface DialogProps {
  open: boolean;
  /** Called for Escape, a click outside and the close control, unless `busy`. */
  onClose: () => void;
  title: ReactNode;
  description?: ReactNode;
  /** Shown before the title, e.g. an icon in a tinted circle. */
  icon?: ReactNode;
  size?: DialogSize;
  /**
   * While a request the dialog started is in flight, closing waits: Escape, the backdrop and the
   * close control do nothing, so a retry can never send the same write twice.
   */
  busy?: boolean;
  /** False: a click outside does not close (Escape and the close control still do). */
  dismissOnOutside?: boolean;
  footer?: ReactNode;
  children?: ReactNode;
  /** Extra classes for the body (scroll area). */
  bodyClassName?: string;
  /** Focus target on open; by default the first focusable control. */
  onOpenAutoFocus?: (event: Event) => void;
  hideClose?: boolean;
  testId?: string;
}

/**
 * The one dialog of the application: a centred card on a dimmed backdrop, header with title and
 * close control, a scrolling body and a footer row of actions aligned right.
 */
export function Dialog({
  open,
  onClose,
  title,
  description,
  icon,
  size = 'md',
  busy = false,
  dismissOnOutside = true,
  footer,
  children,
  bodyClassName = '',
  onOpenAutoFocus,
  hideClose = false,
  testId,
}: DialogProps) {
  // Escape in an open drop-down list closes that list, not the dialog around it.
  const guardEscape = (event: KeyboardEvent) => {
    const target = event.target instanceof Element ? event.target : null;
    if (busy || target?.closest('[aria-expanded="true"]')) event.preventDefault();
  };
  const guardOutside = (event: Event) => {
    if (busy || !dismissOnOutside) event.preventDefault();
  };
  return (
    <RD.Root
      open={open}
      onOpenChange={(next) => {
        if (!next && !busy) onClose();
      }}
    >
      <RD.Portal>
        <RD.Overlay className="tw-fade-in fixed inset-0 z-50 bg-black/50" />
        <RD.Content
          data-testid={testId}
          aria-busy={busy || undefined}
          onEscapeKeyDown={guardEscape}
          onPointerDownOutside={guardOutside}
          onInteractOutside={guardOutside}
          onOpenAutoFocus={onOpenAutoFocus}
          {...(description ? {} : { 'aria-describedby': undefined })}
          className={`tw-fade-in fixed left-1/2 top-1/2 z-50 flex max-h-[calc(100vh-2rem)] w-[calc(100vw-2rem)] ${WIDTH[size]} -translate-x-1/2 -translate-y-1/2 flex-col rounded-lg border bg-popover text-popover-foreground shadow-xl outline-none`}
        >
          <div className="flex items-start gap-3 border-b px-6 py-4">
            {icon}
            <div className="min-w-0 flex-1">
              <RD.Title className="text-lg font-semibold leading-tight">{title}</RD.Title>
              {description ? (
                <RD.Description className="mt-1 text-sm text-muted-foreground">{description}</RD.Description>
              ) : null}
            </div>
            {hideClose ? null : (
              <RD.Close
                aria-label="Fechar"
                title="Fechar (Esc)"
                disabled={busy}
                className="rounded-md p-1 text-muted-foreground hover:bg-muted hover:text-foreground focus-visible:outline-2 focus-visible:outline-ring disabled:opacity-40"
              >
                <X className="h-5 w-5" />
              </RD.Close>
            )}
          </div>
          <div className={`min-h-0 flex-1 overflow-y-auto px-6 py-4 ${bodyClassName}`}>{children}</div>
          {footer ? (
            <div className="flex flex-wrap items-center justify-end gap-2 border-t px-6 py-3">{footer}</div>
          ) : null}
        </RD.Content>
      </RD.Portal>
    </RD.Root>
  );
}

/** Button looks shared by dialogs and screens. */
export const buttonClass = {
  primary:
    'inline-flex items-center justify-center gap-2 rounded-lg bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:opacity-90 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring disabled:pointer-events-none disabled:opacity-50',
  secondary:
    'inline-flex items-center justify-center gap-2 rounded-lg border bg-card px-4 py-2 text-sm font-medium hover:bg-muted focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring disabled:pointer-events-none disabled:opacity-50',
  danger:
    'inline-flex items-center justify-center gap-2 rounded-lg bg-red-600 px-4 py-2 text-sm font-medium text-white hover:bg-red-700 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-red-500 disabled:pointer-events-none disabled:opacity-50',
  ghost:
    'inline-flex items-center justify-center gap-2 rounded-lg px-3 py-2 text-sm font-medium hover:bg-muted focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring disabled:pointer-events-none disabled:opacity-50',
} as const;

export const inputClass =
  'w-full rounded-lg border bg-background px-3 py-2 text-sm placeholder:text-muted-foreground focus-visible:outline-2 focus-visible:outline-offset-0 focus-visible:outline-ring disabled:opacity-60 aria-[invalid=true]:border-red-500';

export default Dialog;
