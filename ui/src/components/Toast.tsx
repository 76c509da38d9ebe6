import { useCallback, useEffect, useRef, useState } from 'react';
import { AlertCircle, CheckCircle2, Info, X } from 'lucide-react';
import { randomId } from '../core/ids';
import { useNotificationStore, type NotificationType } from '../core/notificationStore';

export type ToastType = NotificationType;

export interface ToastItem {
  id: string;
  message: string;
  type: ToastType;
}

const LOOK: Record<ToastType, { icon: typeof Info; className: string }> = {
  success: {
    icon: CheckCircle2,
    className: 'border-green-500/40 bg-green-50 text-green-800 dark:bg-green-950 dark:text-green-200',
  },
  error: { icon: AlertCircle, className: 'border-red-500/40 bg-red-50 text-red-800 dark:bg-red-950 dark:text-red-200' },
  info: { icon: Info, className: 'border-blue-500/40 bg-blue-50 text-blue-800 dark:bg-blue-950 dark:text-blue-200' },
};

export function Toast({
  message,
  type = 'info',
  duration = 3000,
  onClose,
  lugar = 0,
}: {
  message: string;
  type?: ToastType;
  duration?: number;
  onClose?: () => void;
  /** Place in a `ToastContainer`'s stack, from the top: each one sits below the one before. */
  lugar?: number;
}) {
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    if (!duration) return;
    const t = setTimeout(() => close.current?.(), duration);
    return () => clearTimeout(t);
  }, [duration]);
  const { icon: Icon, className } = LOOK[type] ?? LOOK.info;
  return (
    <div
      role={type === 'error' ? 'alert' : 'status'}
      style={lugar ? { top: `${1 + lugar * 5}rem` } : undefined}
      className={`tw-fade-in fixed right-4 top-4 z-[200] flex max-w-sm items-start gap-3 rounded-lg border p-4 shadow-lg ${className}`}
    >
      <Icon className="mt-0.5 h-5 w-5 shrink-0" />
      <p className="flex-1 text-sm">{message}</p>
      <button
        type="button"
        onClick={onClose}
        aria-label="Fechar"
        className="rounded p-0.5 opacity-70 hover:opacity-100"
      >
        <X className="h-4 w-4" />
      </button>
    </div>
  );
}

/** A screen's toast queue; every toast is also kept in the notification panel. */
export function useToast() {
  const [toasts, setToasts] = useState<ToastItem[]>([]);
  const addToast = useCallback((message: string, type: ToastType = 'info') => {
    const id = randomId();
    setToasts((list) => [...list, { id, message, type }]);
    useNotificationStore.getState().addNotification(message, type);
    return id;
  }, []);
  const removeToast = useCallback((id: string) => setToasts((list) => list.filter((t) => t.id !== id)), []);
  return {
    toasts,
    addToast,
    removeToast,
    success: useCallback((m: string) => addToast(m, 'success'), [addToast]),
    error: useCallback((m: string) => addToast(m, 'error'), [addToast]),
    info: useCallback((m: string) => addToast(m, 'info'), [addToast]),
  };
}

/** The screen's toasts at the top right, stacked newest lowest, so none hides another. */
export function ToastContainer({ toasts, removeToast }: { toasts: ToastItem[]; removeToast: (id: string) => void }) {
  return (
    <>
      {toasts.map((t, i) => (
        <Toast key={t.id} message={t.message} type={t.type} onClose={() => removeToast(t.id)} lugar={i} />
      ))}
    </>
  );
}

export default Toast;
