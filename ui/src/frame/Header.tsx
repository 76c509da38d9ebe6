import { useRef, useState } from 'react';
import { Bell, Menu, Printer } from 'lucide-react';
import { useNotifications } from '../core/notificationStore';
import { temHost } from '../core/hostBridge';
import { NotificationPanel } from './NotificationPanel';
import { ImpressorasModal } from './ImpressorasModal';
import { usePixSimulado } from './pixSimulado';

export function Header({
  title,
  collapsed,
  onOpenMenu,
}: {
  title: string;
  collapsed: boolean;
  onOpenMenu: () => void;
}) {
  const { unreadCount } = useNotifications();
  const [open, setOpen] = useState(false);
  const pixSimulado = usePixSimulado();
  const bell = useRef<HTMLButtonElement>(null);
  const [impressoras, setImpressoras] = useState(false);
  const bellTitle = unreadCount > 0 ? `${unreadCount} notificação(ões) não lida(s)` : 'Notificações';

  return (
    <header
      className={`fixed right-0 top-0 z-20 flex h-[72px] items-center justify-between border-b bg-card px-4 transition-all duration-200 sm:px-6 left-0 ${
        collapsed ? 'lg:left-20' : 'lg:left-64'
      }`}
    >
      <div className="flex min-w-0 items-center gap-3">
        <button
          type="button"
          onClick={onOpenMenu}
          title="Menu"
          aria-label="Menu"
          className="rounded-lg p-2 hover:bg-accent lg:hidden"
        >
          <Menu className="h-5 w-5" />
        </button>
        <h1 className="truncate text-xl font-semibold" data-testid="page-title">
          {title}
        </h1>
      </div>
      <div className="relative flex items-center gap-2">
        {pixSimulado && (
          <span
            data-testid="pix-simulado"
            title="PIX simulado: as cobranças PIX são aprovadas sozinhas, sem dinheiro recebido."
            className="rounded-full border border-amber-400 bg-amber-100 px-3 py-1 text-xs font-semibold text-amber-900 dark:bg-amber-900/40 dark:text-amber-100"
          >
            PIX simulado
          </span>
        )}
        {/* The station's printers are the desktop host's: in a plain browser there is none. */}
        {temHost() && (
          <button
            type="button"
            onClick={() => setImpressoras(true)}
            title="Impressoras"
            aria-label="Impressoras"
            className="rounded-lg p-2 text-muted-foreground hover:bg-accent hover:text-foreground"
          >
            <Printer className="h-5 w-5" />
          </button>
        )}
        {impressoras && <ImpressorasModal open onClose={() => setImpressoras(false)} />}
        <button
          ref={bell}
          type="button"
          onClick={() => setOpen((o) => !o)}
          title={bellTitle}
          aria-label={bellTitle}
          className="relative rounded-lg p-2 text-muted-foreground hover:bg-accent hover:text-foreground"
        >
          <Bell className="h-5 w-5" />
          {unreadCount > 0 && (
            <span className="absolute -right-0.5 -top-0.5 flex h-5 min-w-5 items-center justify-center rounded-full bg-red-500 px-1 text-[10px] font-bold text-white">
              {unreadCount}
            </span>
          )}
        </button>
        {open && <NotificationPanel onClose={() => setOpen(false)} anchor={bell} />}
      </div>
    </header>
  );
}
