import { useEffect, useRef, useState } from 'react';
import { ChevronLeft, ChevronRight, LogOut, Settings } from 'lucide-react';
import { APP_ICON, PRODUCT_NAME } from '../core/brand';
import { useSession } from '../core/session';
import { ThemeToggle } from '../core/ThemeToggle';
import { pageIcon } from '../components/pageIcon';
import type { VisibleSection } from './menu';

export const PLACEHOLDER_EMAIL = 'usuario@tidewell.app';

interface Props {
  sections: VisibleSection[];
  currentPage: string;
  collapsed: boolean;
  mobileOpen: boolean;
  onToggleCollapsed: () => void;
  onCloseMobile: () => void;
  navigate: (page: string) => void;
}

export function Sidebar({
  sections,
  currentPage,
  collapsed,
  mobileOpen,
  onToggleCollapsed,
  onCloseMobile,
  navigate,
}: Props) {
  const session = useSession();
  const [menuOpen, setMenuOpen] = useState(false);
  const userBox = useRef<HTMLDivElement>(null);
  const canSettings = session.hasPermission('Access Control', 'Configurações');
  const name = session.userName || 'Usuário';
  const initial = (session.userName.charAt(0) || 'U').toUpperCase();

  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: MouseEvent) => {
      if (!userBox.current?.contains(e.target as Node)) setMenuOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [menuOpen]);

  const logout = async () => {
    setMenuOpen(false);
    try {
      await session.logout();
    } catch (err) {
      console.error('Erro ao fazer logout:', err);
    }
  };
  const openSettings = () => {
    setMenuOpen(false);
    navigate('Configurações');
  };

  let position = 0;
  const narrow = !mobileOpen ? '-translate-x-full lg:translate-x-0' : 'translate-x-0';

  return (
    <>
      {mobileOpen && (
        <div className="fixed inset-0 z-30 bg-black/50 lg:hidden" onClick={onCloseMobile} aria-hidden="true" />
      )}
      <aside
        data-testid="sidebar"
        className={`fixed inset-y-0 left-0 z-40 flex flex-col border-r bg-card text-card-foreground transition-all duration-200 ${narrow} ${
          collapsed ? 'lg:w-20' : 'lg:w-64'
        } w-64`}
      >
        <div
          className={`flex h-[72px] items-center gap-3 border-b px-5 ${collapsed ? 'lg:justify-center lg:px-0' : ''}`}
        >
          <img src={APP_ICON} alt="" className="h-8 w-8 shrink-0" />
          <span className={`text-lg font-bold tracking-tight ${collapsed ? 'lg:hidden' : ''}`}>{PRODUCT_NAME}</span>
        </div>
        <button
          type="button"
          onClick={onToggleCollapsed}
          title={collapsed ? 'Expandir menu' : 'Ocultar menu'}
          aria-label={collapsed ? 'Expandir menu' : 'Ocultar menu'}
          className="absolute -right-3 top-[84px] z-10 hidden h-6 w-6 items-center justify-center rounded-full border bg-card text-muted-foreground shadow hover:text-foreground lg:flex"
        >
          {collapsed ? <ChevronRight className="h-3.5 w-3.5" /> : <ChevronLeft className="h-3.5 w-3.5" />}
        </button>

        <nav className="flex-1 space-y-5 overflow-y-auto px-3 py-4" aria-label="Menu principal">
          {sections.map((section) => (
            <div key={section.title}>
              <p
                className={`mb-1.5 px-3 text-[11px] font-semibold uppercase tracking-wider text-muted-foreground ${collapsed ? 'lg:hidden' : ''}`}
              >
                {section.title}
              </p>
              <ul className="space-y-0.5">
                {section.items.map((item) => {
                  position += 1;
                  const hint = position <= 9 ? `Ctrl ${position}` : undefined;
                  const Icon = pageIcon(item.label);
                  const active = item.page === currentPage;
                  return (
                    <li key={item.label}>
                      <button
                        type="button"
                        onClick={() => navigate(item.page)}
                        title={collapsed ? [item.label, hint].filter(Boolean).join(' · ') : undefined}
                        aria-current={active ? 'page' : undefined}
                        className={`group flex w-full items-center gap-3 rounded-lg px-3 py-2 text-sm font-medium transition-colors ${
                          active
                            ? 'bg-primary text-primary-foreground shadow-sm'
                            : 'text-foreground/80 hover:bg-accent hover:text-accent-foreground'
                        } ${collapsed ? 'lg:justify-center lg:px-0' : ''}`}
                      >
                        <Icon className="h-5 w-5 shrink-0" />
                        <span className={`flex-1 truncate text-left ${collapsed ? 'lg:hidden' : ''}`}>
                          {item.label}
                        </span>
                        {hint && (
                          <span
                            className={`hidden text-[10px] opacity-70 group-hover:inline ${collapsed ? 'lg:!hidden' : ''}`}
                          >
                            {hint}
                          </span>
                        )}
                      </button>
                    </li>
                  );
                })}
              </ul>
            </div>
          ))}
        </nav>

        <div ref={userBox} className="relative border-t p-3">
          {menuOpen && (
            <div
              className={`tw-fade-in absolute bottom-full z-50 mb-2 w-56 rounded-lg border bg-popover p-1.5 text-popover-foreground shadow-xl ${collapsed ? 'left-full ml-2' : 'left-3'}`}
              role="menu"
            >
              <div className="border-b px-3 py-2">
                <p className="truncate text-sm font-semibold">{name}</p>
                <p className="truncate text-xs text-muted-foreground">{session.userEmail || PLACEHOLDER_EMAIL}</p>
              </div>
              {canSettings && (
                <button
                  type="button"
                  role="menuitem"
                  onClick={openSettings}
                  className="mt-1 flex w-full items-center gap-2 rounded px-3 py-2 text-sm hover:bg-accent"
                >
                  <Settings className="h-4 w-4" />
                  <span className="flex-1 text-left">Configurações</span>
                  <span className="text-[10px] text-muted-foreground">Ctrl I</span>
                </button>
              )}
              <button
                type="button"
                role="menuitem"
                onClick={logout}
                className="flex w-full items-center gap-2 rounded px-3 py-2 text-sm text-destructive hover:bg-accent"
              >
                <LogOut className="h-4 w-4" />
                {collapsed ? 'Sair' : 'Sair da conta'}
              </button>
            </div>
          )}
          <div className={`flex items-center gap-2 ${collapsed ? 'lg:flex-col' : ''}`}>
            {collapsed && (
              <ThemeToggle titles={{ dark: 'Tema claro', light: 'Tema escuro' }} className="hidden lg:inline-flex" />
            )}
            <button
              type="button"
              onClick={() => setMenuOpen((o) => !o)}
              title={collapsed ? name : undefined}
              data-testid="user-menu"
              className="flex min-w-0 flex-1 items-center gap-3 rounded-lg p-1.5 text-left hover:bg-accent"
            >
              <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary text-sm font-bold text-primary-foreground">
                {initial}
              </span>
              <span className={`min-w-0 ${collapsed ? 'lg:hidden' : ''}`}>
                <span className="block truncate text-sm font-medium">{name}</span>
                <span className="block text-xs text-muted-foreground">Ver perfil</span>
              </span>
            </button>
            {!collapsed && <ThemeToggle titles={{ dark: 'Modo claro', light: 'Modo escuro' }} />}
            {collapsed && <ThemeToggle titles={{ dark: 'Modo claro', light: 'Modo escuro' }} className="lg:hidden" />}
          </div>
        </div>
      </aside>
    </>
  );
}
