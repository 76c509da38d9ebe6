import { Suspense, useCallback, useEffect, useMemo, useState } from 'react';
import { LoaderCircle } from 'lucide-react';
import { useSession } from '../core/session';
import { usePermissionSync } from '../core/permissionSync';
import { isTypingTarget, useGlobalShortcuts } from './shortcuts';
import { visibleLabels, visibleMenu } from './menu';
import { PAGE_REGISTRY, WelcomePage } from './pages';
import { PageErrorBoundary } from './ErrorBoundary';
import { PlaceholderPage } from './PlaceholderPage';
import { Sidebar } from './Sidebar';
import { Header } from './Header';
import { ShortcutsGuide } from './ShortcutsGuide';
import { QuickGuide } from './QuickGuide';

const NARROW = '(max-width: 1023.98px)';

function PageLoading() {
  return (
    <div className="flex min-h-[40vh] items-center justify-center gap-3 text-muted-foreground">
      <LoaderCircle className="h-6 w-6 animate-spin text-primary" />
      Carregando...
    </div>
  );
}

export function AppFrame() {
  const session = useSession();
  const { hasPermission } = session;
  const canDashboard = hasPermission('Access Control', 'Dashboard');
  const [currentPage, setCurrentPage] = useState(() => (canDashboard ? 'Dashboard' : 'Início'));
  const [collapsed, setCollapsed] = useState(false);
  const [mobileOpen, setMobileOpen] = useState(false);
  const [guideOpen, setGuideOpen] = useState(false);

  usePermissionSync({ pollingInterval: 300_000, syncOnFocus: true, enablePolling: true });

  useEffect(() => {
    setCurrentPage((page) => {
      if (page === 'Dashboard' && !canDashboard) return 'Início';
      if (page === 'Início' && canDashboard) return 'Dashboard';
      return page;
    });
  }, [canDashboard]);

  const sections = useMemo(() => visibleMenu(hasPermission), [hasPermission]);
  const labels = useMemo(() => visibleLabels(sections), [sections]);

  const navigate = useCallback((page: string) => {
    setCurrentPage(page);
    if (window.matchMedia?.(NARROW).matches) setMobileOpen(false);
  }, []);

  useGlobalShortcuts(labels, currentPage, navigate);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== '?' && !(e.shiftKey && e.key === '/')) return;
      const t = e.target as HTMLElement | null;
      if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) return;
      if (isTypingTarget(t) && t?.tagName !== 'SELECT') return;
      e.preventDefault();
      setGuideOpen((o) => !o);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const entry = PAGE_REGISTRY[currentPage];
  let content;
  if (!entry) content = <PlaceholderPage name={currentPage} />;
  else if (entry.permission && !hasPermission(entry.permission.module, entry.permission.page))
    content = <WelcomePage navigate={navigate} />;
  else {
    const Screen = entry.screen;
    content = entry.navigate ? <Screen navigate={navigate} /> : <Screen />;
  }

  return (
    <div className="min-h-screen bg-background text-foreground">
      <Sidebar
        sections={sections}
        currentPage={currentPage}
        collapsed={collapsed}
        mobileOpen={mobileOpen}
        onToggleCollapsed={() => setCollapsed((c) => !c)}
        onCloseMobile={() => setMobileOpen(false)}
        navigate={navigate}
      />
      <Header title={currentPage} collapsed={collapsed} onOpenMenu={() => setMobileOpen(true)} />
      <main className={`pt-[72px] transition-all duration-200 ${collapsed ? 'lg:pl-20' : 'lg:pl-64'}`}>
        <div className="mx-auto max-w-[1400px] p-4 sm:p-6" data-testid="page-area">
          <PageErrorBoundary>
            <Suspense fallback={<PageLoading />}>{content}</Suspense>
          </PageErrorBoundary>
        </div>
      </main>
      <QuickGuide />
      <ShortcutsGuide open={guideOpen} onClose={() => setGuideOpen(false)} labels={labels} />
    </div>
  );
}

export default AppFrame;
