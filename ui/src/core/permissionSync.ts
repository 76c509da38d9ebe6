import { useCallback, useEffect } from 'react';
import { authService } from './authService';
import { getSessionGeneration, useAuthStore } from './authStore';

export const SYNC_THROTTLE_MS = 30_000;
export const FORCED_SYNC_DELAY_MS = 2_000;

let inProgress = false;
let lastRun = 0;

/** Test hook. */
export function resetPermissionSyncState(): void {
  inProgress = false;
  lastRun = 0;
}

/** One sync run; runs never overlap and unforced ones are throttled. */
export async function runPermissionSync(force = false): Promise<void> {
  if (inProgress) return;
  if (!force && Date.now() - lastRun < SYNC_THROTTLE_MS) return;
  const start = useAuthStore.getState();
  if (!start.isAuthenticated || !start.user) return;
  const generation = getSessionGeneration();
  inProgress = true;
  try {
    const modules = await authService.fetchUpdatedModules(start.user.idUsuario);
    // The user logged out or another one logged in meanwhile: this answer is not theirs.
    if (generation !== getSessionGeneration() || !useAuthStore.getState().isAuthenticated) return;
    if (modules) {
      const { user, setUser } = useAuthStore.getState();
      // setUser rebuilds the permission sets and the store saves the record.
      if (user && JSON.stringify(user.lstModulos ?? []) !== JSON.stringify(modules))
        setUser({ ...user, lstModulos: modules });
    }
    lastRun = Date.now();
  } catch (err) {
    console.error('Erro ao sincronizar permissões:', err);
  } finally {
    inProgress = false;
  }
}

export interface PermissionSyncOptions {
  pollingInterval?: number;
  syncOnFocus?: boolean;
  enablePolling?: boolean;
}

export function usePermissionSync({
  pollingInterval = 300_000,
  syncOnFocus = true,
  enablePolling = true,
}: PermissionSyncOptions = {}) {
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);

  useEffect(() => {
    if (!isAuthenticated) return;
    const forced = setTimeout(() => void runPermissionSync(true), FORCED_SYNC_DELAY_MS);
    const timer = enablePolling ? setInterval(() => void runPermissionSync(false), pollingInterval) : undefined;
    const onFocus = () => void runPermissionSync(false);
    if (syncOnFocus) window.addEventListener('focus', onFocus);
    return () => {
      clearTimeout(forced);
      if (timer) clearInterval(timer);
      window.removeEventListener('focus', onFocus);
    };
  }, [isAuthenticated, pollingInterval, syncOnFocus, enablePolling]);

  return { syncPermissions: useCallback(() => runPermissionSync(true), []) };
}
