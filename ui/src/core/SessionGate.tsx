import { useEffect, type ReactNode } from 'react';
import { LoaderCircle, ShieldAlert } from 'lucide-react';
import { useAuthStore } from './authStore';
import { useSession } from './session';
import { LoginScreen } from './LoginScreen';

interface Props {
  children: ReactNode;
  module?: string;
  page?: string;
  controller?: string;
  fallback?: ReactNode;
}

function Denied({ text }: { text: string }) {
  return (
    <div className="flex min-h-screen items-center justify-center bg-background p-6">
      <div className="max-w-md rounded-lg border bg-card p-8 text-center shadow-sm">
        <ShieldAlert className="mx-auto mb-3 h-10 w-10 text-destructive" />
        <h2 className="mb-2 text-xl font-semibold text-card-foreground">Acesso Negado</h2>
        <p className="text-sm text-muted-foreground">{text}</p>
      </div>
    </div>
  );
}

export function SessionLoading() {
  return (
    <div className="flex min-h-screen flex-col items-center justify-center gap-3 bg-background text-foreground">
      <LoaderCircle className="h-10 w-10 animate-spin text-primary" />
      <p className="text-lg font-semibold">Carregando Tidewell</p>
      <p className="text-sm text-muted-foreground">Verificando suas credenciais...</p>
    </div>
  );
}

export function SessionGate({ children, module, page, controller, fallback }: Props) {
  const session = useSession();
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);
  const isLoading = useAuthStore((s) => s.isLoading);
  const checkAuth = useAuthStore((s) => s.checkAuth);

  useEffect(() => {
    if (!isAuthenticated && !isLoading) void checkAuth();
    // Re-evaluated only when one of the two flags changes.
  }, [isAuthenticated, isLoading]); // eslint-disable-line react-hooks/exhaustive-deps

  if (!isAuthenticated) return <LoginScreen />;
  if (isLoading) return <SessionLoading />;
  if (module && !session.canAccessModule(module))
    return <>{fallback ?? <Denied text="Você não tem permissão para acessar este módulo." />}</>;
  if (module && page && !session.hasPermission(module, page))
    return <>{fallback ?? <Denied text="Você não tem permissão para acessar esta página." />}</>;
  if (controller && !session.hasControllerAccess(controller))
    return <>{fallback ?? <Denied text="Você não tem permissão para acessar este recurso." />}</>;
  return <div className="tw-fade-in h-full">{children}</div>;
}
