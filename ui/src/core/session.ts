import { useAuthStore, type AuthState } from './authStore';
import { GRANT_FLAGS, normalizeName } from './normalize';
import { accessLevel } from './permissions';
import type { ModuloAcesso } from './authTypes';

export interface SessionView extends AuthState {
  isLoggedIn: boolean;
  userName: string;
  userEmail: string;
  userId: string | number;
  userModules: ModuloAcesso[];
  hasPermission: (module: string, page?: string) => boolean;
  hasControllerAccess: (name: string) => boolean;
  canAccessModule: (name: string) => boolean;
}

export function sessionView(state: AuthState): SessionView {
  const user = state.user;
  const modules = user?.lstModulos ?? [];
  return {
    ...state,
    isLoggedIn: state.isAuthenticated && !!user,
    userName: user?.nome || user?.username || '',
    userEmail: user?.email || '',
    userId: user?.idUsuario ?? '',
    userModules: modules,
    hasPermission: (module, page) => {
      if (!module) return false;
      if (!page) {
        const m = normalizeName(module);
        return modules.some((mod) => normalizeName(mod.desModulo) === m);
      }
      return accessLevel(user, state.allowedPages, module, page) !== 'N';
    },
    hasControllerAccess: (name) => !!name && state.allowedControllers.has(normalizeName(name)),
    canAccessModule: (name) => {
      const n = normalizeName(name);
      if (modules.some((mod) => normalizeName(mod.desModulo) === n)) return true;
      return modules.some((mod) =>
        (mod.lstPaginas ?? []).some(
          (p) =>
            GRANT_FLAGS.has((p.flgAcesso ?? '').toUpperCase()) &&
            (normalizeName(p.desPagina) === n || normalizeName(p.controllerPagina) === n),
        ),
      );
    },
  };
}

/** The session as screens read it; re-evaluated on every auth store change. */
export function useSession(): SessionView {
  return sessionView(useAuthStore());
}
