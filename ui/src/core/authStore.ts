import { create } from 'zustand';
import { createJSONStorage, devtools, persist } from 'zustand/middleware';
import { authService } from './authService';
import { buildPermissionSets } from './permissions';
import { clearClientCaches } from './cacheRegistry';
import { useNotificationStore } from './notificationStore';
import type { LoginCredentials, ModuloAcesso, UsuarioSessao } from './authTypes';

/**
 * The one saved copy of the session: this store's persisted fields (`PersistedAuth`) as zustand's
 * persist middleware writes them, `{"state": {user, isAuthenticated, allowedControllers,
 * allowedPages}, "version": 0}`. Besides the store, only the page's inline script in index.html
 * reads it, for `state.isAuthenticated` before any module has loaded (authStore.test.ts pins that).
 */
export const AUTH_STORAGE_KEY = 'auth-storage';

/**
 * Earlier releases also kept the user under this key. It is read once at start and removed: a
 * user found there while the store holds none is validated by `checkAuth` as before.
 */
export const LEGACY_USER_KEY = 'tidewell_auth';
let legacyUser: UsuarioSessao | null = null;

function takeLegacyUser(): void {
  if (typeof localStorage === 'undefined') return;
  try {
    const raw = localStorage.getItem(LEGACY_USER_KEY);
    if (raw === null) return;
    localStorage.removeItem(LEGACY_USER_KEY);
    const user = JSON.parse(raw) as unknown;
    legacyUser = user && typeof user === 'object' ? (user as UsuarioSessao) : null;
  } catch (err) {
    console.error('Erro ao obter dados do usuário:', err);
  }
}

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
            const user = get().user ?? legacyUser;
            legacyUser = null;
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

takeLegacyUser();
