import { useEffect, useRef } from 'react';
import { AlertCircle, CheckCheck, CheckCircle2, Info, Trash2, X } from 'lucide-react';
import { relativeTime, useNotifications, type NotificationType } from '../core/notificationStore';

const STYLE: Record<NotificationType, { icon: typeof Info; color: string; border: string }> = {
  success: {
    icon: CheckCircle2,
    color: 'text-green-600 dark:text-green-400 bg-green-500/10',
    border: 'border-l-green-500',
  },
  error: { icon: AlertCircle, color: 'text-red-600 dark:text-red-400 bg-red-500/10', border: 'border-l-red-500' },
  info: { icon: Info, color: 'text-blue-600 dark:text-blue-400 bg-blue-500/10', border: 'border-l-blue-500' },
};

export function NotificationPanel({
  onClose,
  anchor,
}: {
  onClose: () => void;
  anchor: React.RefObject<HTMLElement | null>;
}) {
  const { notifications, unreadCount, markAsRead, markAllAsRead, deleteNotification, clearAll } = useNotifications();
  const panel = useRef<HTMLDivElement>(null);
  const now = Date.now();

  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      const t = e.target as Node;
      if (panel.current?.contains(t) || anchor.current?.contains(t)) return;
      onClose();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [onClose, anchor]);

  return (
    <div
      ref={panel}
      role="dialog"
      aria-label="Notificações"
      className="tw-fade-in absolute right-0 top-full z-50 mt-2 w-96 max-w-[calc(100vw-2rem)] overflow-hidden rounded-lg border bg-popover text-popover-foreground shadow-xl"
    >
      <div className="flex items-center justify-between border-b px-4 py-3">
        <h3 className="font-semibold">Notificações</h3>
        <div className="flex items-center gap-1">
          {unreadCount > 0 && (
            <button
              type="button"
              onClick={markAllAsRead}
              className="flex items-center gap-1 rounded px-2 py-1 text-xs text-primary hover:bg-accent"
            >
              <CheckCheck className="h-3.5 w-3.5" />
              Marcar todas como lidas
            </button>
          )}
          <button type="button" onClick={onClose} aria-label="Fechar" className="rounded p-1 hover:bg-accent">
            <X className="h-4 w-4" />
          </button>
        </div>
      </div>
      {notifications.length === 0 ? (
        <div className="flex flex-col items-center gap-2 px-4 py-10 text-sm text-muted-foreground">
          <Info className="h-8 w-8" />
          Nenhuma notificação
        </div>
      ) : (
        <>
          <ul className="max-h-96 overflow-y-auto" data-testid="notification-list">
            {notifications.map((n) => {
              const s = STYLE[n.type] ?? STYLE.info;
              const Icon = s.icon;
              return (
                <li
                  key={n.id}
                  className={`flex gap-3 border-b border-l-4 px-4 py-3 ${s.border} ${n.read ? 'opacity-60' : ''}`}
                >
                  <span className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-full ${s.color}`}>
                    <Icon className="h-4 w-4" />
                  </span>
                  <div className="min-w-0 flex-1">
                    <p className="line-clamp-2 text-sm">{n.message}</p>
                    <p className="mt-0.5 text-xs text-muted-foreground">{relativeTime(now - n.timestamp)}</p>
                  </div>
                  <div className="flex shrink-0 items-start gap-1">
                    {!n.read && (
                      <button
                        type="button"
                        onClick={() => markAsRead(n.id)}
                        title="Marcar como lida"
                        aria-label="Marcar como lida"
                        className="mt-1.5 h-2.5 w-2.5 rounded-full bg-primary"
                      />
                    )}
                    <button
                      type="button"
                      onClick={() => deleteNotification(n.id)}
                      title="Excluir notificação"
                      aria-label="Excluir notificação"
                      className="rounded p-1 text-muted-foreground hover:bg-accent hover:text-foreground"
                    >
                      <Trash2 className="h-3.5 w-3.5" />
                    </button>
                  </div>
                </li>
              );
            })}
          </ul>
          <div className="p-2 text-center">
            <button
              type="button"
              onClick={clearAll}
              className="rounded px-3 py-1.5 text-sm text-destructive hover:bg-accent"
            >
              Limpar todas
            </button>
          </div>
        </>
      )}
    </div>
  );
}
