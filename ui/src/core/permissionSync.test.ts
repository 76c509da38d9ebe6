import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetPermissionSyncState, runPermissionSync } from './permissionSync';
import { AUTH_STORAGE_KEY, useAuthStore } from './authStore';
import { queryClient } from './queryClient';
import { registerCacheClearer } from './cacheRegistry';
import { useNotificationStore } from './notificationStore';
import { stubFetch } from '../test/http';

const row = (desPagina: string, flgAcesso: string) => ({
  desModulo: 'Access Control',
  codPagina: 7,
  nome: 'Dashboard',
  desPagina,
  flgAcesso,
});
const user = { idUsuario: 3, nome: 'Ana', lstModulos: [] };

const savedUser = () => JSON.parse(localStorage.getItem(AUTH_STORAGE_KEY)!).state.user;

function signIn() {
  useAuthStore.getState().setUser(user);
}

beforeEach(() => {
  resetPermissionSyncState();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(1_000_000);
  signIn();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('permission sync', () => {
  it('asks for the user permissions, rebuilds the sets and stores the record', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: { success: true, data: [row('Dashboard', 'E')] } }));
    await runPermissionSync(true);
    const url = new URL(String(fetch.mock.calls[0][0]));
    expect(url.pathname).toBe('/api/Permissoes/v1');
    expect(url.searchParams.get('IdUsuario')).toBe('3');
    expect(url.searchParams.get('itemsPerPage')).toBe('500');
    expect(useAuthStore.getState().allowedPages.has('accesscontrol::dashboard')).toBe(true);
    expect(savedUser().lstModulos[0].lstPaginas[0]).toMatchObject({ codModulo: 0, controllerPagina: 'Dashboard' });
  });

  it('throttles unforced runs to one per 30 s; a forced run ignores the throttle', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: { data: [] } }));
    await runPermissionSync(false);
    vi.setSystemTime(1_000_000 + 29_000);
    await runPermissionSync(false);
    expect(fetch).toHaveBeenCalledTimes(1);
    await runPermissionSync(true);
    expect(fetch).toHaveBeenCalledTimes(2);
    vi.setSystemTime(1_000_000 + 29_000 + 30_000);
    await runPermissionSync(false);
    expect(fetch).toHaveBeenCalledTimes(3);
  });

  it('runs one at a time', async () => {
    let release!: () => void;
    const fetch = stubFetch(() => new Promise((r) => (release = () => r({ status: 200, body: { data: [] } }))));
    const first = runPermissionSync(true);
    await runPermissionSync(true);
    expect(fetch).toHaveBeenCalledTimes(1);
    release();
    await first;
  });

  it('an unchanged list writes nothing', async () => {
    stubFetch(() => ({ status: 200, body: { data: [] } }));
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    await runPermissionSync(true);
    expect(setItem.mock.calls.filter(([k]) => k === AUTH_STORAGE_KEY)).toHaveLength(0);
    setItem.mockRestore();
  });

  it.each([
    ['the user logs out', () => useAuthStore.getState().logout()],
    [
      'another user logs in',
      async () => {
        await useAuthStore.getState().login({ username: 'bia', password: 'xyz', codigoEmpresa: 'DEMO' });
      },
    ],
  ])('an answer arriving after %s is discarded', async (_n, between) => {
    let release!: () => void;
    stubFetch((url) => {
      if (url.includes('/Permissoes/'))
        return new Promise((r) => (release = () => r({ status: 200, body: { data: [row('Dashboard', 'E')] } })));
      if (url.includes('/login')) return { status: 200, body: { idUsuario: 9, nome: 'Bia', lstModulos: [] } };
      return { status: 204 };
    });
    const run = runPermissionSync(true);
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    await between();
    release();
    await run;
    expect(useAuthStore.getState().allowedPages.size).toBe(0);
    expect(savedUser()?.lstModulos ?? []).toEqual([]);
  });
});

describe('logout', () => {
  it('empties the query cache, the notifications and every service cache', async () => {
    stubFetch(() => ({ status: 204 }));
    queryClient.setQueryData(['pedidos'], [1]);
    useNotificationStore.getState().addNotification('Pedido salvo', 'success');
    sessionStorage.setItem('cliente_cache_12', '{}');
    sessionStorage.setItem('other', '1');
    const clear = vi.fn();
    const unregister = registerCacheClearer(clear);
    await useAuthStore.getState().logout();
    unregister();
    expect(queryClient.getQueryData(['pedidos'])).toBeUndefined();
    expect(useNotificationStore.getState().notifications).toEqual([]);
    expect(sessionStorage.getItem('cliente_cache_12')).toBeNull();
    expect(sessionStorage.getItem('other')).toBe('1');
    expect(clear).toHaveBeenCalledTimes(1);
    expect(savedUser()).toBeNull();
    expect(useAuthStore.getState()).toMatchObject({ user: null, isAuthenticated: false, isLoading: false });
  });
});
