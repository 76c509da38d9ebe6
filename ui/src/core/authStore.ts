import { create } from 'zustand';
import { createJSONStorage, devtools, persist } from 'zustand/middleware';
import { authService } from './authService';
import { GRANT_FLAGS, normalizeName, pageKey } from './normalize';
import { clearClientCaches } from './cacheRegistry';
import { useNotificationStore } from '../frame/notificationStore';
import type { LoginCredentials, ModuloAcesso, UsuarioSessao } from '../types/auth';

export const AUTH_STORAGE_KEY = 'auth-storage';

export interface AuthState {
  user: UsuarioSessao | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  error: string | null;
  allowedControllers: Set<string>;
  allowedPages: Set<string>;
  login: (credentials: LoginCredentials) => Promise<{ success: boolean; error?: string }>;
  logout: () => Promise<void>;
  checkAuth: () => Promise<void>;
  clearError: () => void;
  setLoading: (flag: boolean) => void;
  setUser: (user: UsuarioSessao | null) => void;
  setError: (error: string | null) => void;
  rebuildPermissions: (modules: ModuloAcesso[] | null | undefined) => void;
}

export function buildPermissionSets(modules: ModuloAcesso[] | null | undefined) {
  const controllers = new Set<string>();
  const pages = new Set<string>();
  for (const mod of modules ?? []) {
    for (const page of mod.lstPaginas ?? []) {
      const flag = (page.flgAcesso ?? '').toUpperCase();
      if (!GRANT_FLAGS.has(flag)) continue;
      if (page.controllerPagina) controllers.add(normalizeName(page.controllerPagina));
      if (page.desPagina) pages.add(pageKey(mod.desModulo, page.desPagina));
    }
  }
  return { allowedControllers: controllers, allowedPages: pages };
}

// Bumped whenever the signed-in identity changes, so that work started for one session
// (a permission sync in flight) can tell it is stale when it finishes.
let sessionGeneration = 0;
export const getSessionGeneration = () => sessionGeneration;

interface PersistedAuth {
  user: UsuarioSessao | null;
  isAuthenticated: boolean;
  allowedControllers: string[];
  allowedPages: string[];
}

export const useAuthStore = create<AuthState>()(
  devtools(
    persist(
      (set, get) => ({
        user: null,
        isAuthenticated: false,
        isLoading: false,
        error: null,
        allowedControllers: new Set<string>(),
        allowedPages: new Set<string>(),

        login: async (credentials) => {
          set({ isLoading: true, error: null });
          try {
            const user = await authService.login(credentials);
            sessionGeneration++;
            get().rebuildPermissions(user.lstModulos);
            set({ user, isAuthenticated: true, isLoading: false, error: null });
            return { success: true };
          } catch (err) {
            const message = (err instanceof Error && err.message) || 'Erro desconhecido no login';
            set({ isLoading: false, error: message, isAuthenticated: false, user: null });
            return { success: false, error: message };
          }
        },

        logout: async () => {
          set({ isLoading: true });
          sessionGeneration++;
          try {
            await authService.logout();
          } catch (err) {
            console.error('Erro no logout:', err);
          }
          // The query cache registers itself here once the frame has loaded it.
          clearClientCaches();
          useNotificationStore.getState().clearAll();
          sessionGeneration++;
          set({
            user: null,
            isAuthenticated: false,
            isLoading: false,
            error: null,
            allowedControllers: new Set(),
            allowedPages: new Set(),
          });
        },

        checkAuth: async () => {
          set({ isLoading: true });
          try {
            const user = authService.getUser();
            if (!user) {
              set({ user: null, isAuthenticated: false, isLoading: false });
              return;
            }
            const valid = await authService.validateToken();
            if (valid) {
              sessionGeneration++;
              get().rebuildPermissions(user.lstModulos);
              set({ user, isAuthenticated: true, isLoading: false, error: null });
            } else {
              await get().logout();
            }
          } catch (err) {
            console.error('Erro ao verificar autenticação:', err);
            set({
              user: null,
              isAuthenticated: false,
              isLoading: false,
              error: 'Erro ao verificar autenticação',
            });
          }
        },

        clearError: () => set({ error: null }),
        setLoading: (flag) => set({ isLoading: flag }),
        setError: (error) => set({ error }),
        setUser: (user) => {
          get().rebuildPermissions(user?.lstModulos ?? null);
          set({ user, isAuthenticated: !!user });
        },
        rebuildPermissions: (modules) => set(buildPermissionSets(modules)),
      }),
      {
        name: AUTH_STORAGE_KEY,
        storage: createJSONStorage(() => localStorage),
        partialize: (s): PersistedAuth => ({
          user: s.user,
          isAuthenticated: s.isAuthenticated,
          allowedControllers: [...s.allowedControllers],
          allowedPages: [...s.allowedPages],
        }),
        merge: (persisted, current) => {
          const p = (persisted ?? {}) as Partial<PersistedAuth>;
          return {
            ...current,
            ...p,
            allowedControllers: new Set(p.allowedControllers ?? []),
            allowedPages: new Set(p.allowedPages ?? []),
          } as AuthState;
        },
      },
    ),
    { name: 'auth-store', enabled: import.meta.env.DEV },
  ),
);
