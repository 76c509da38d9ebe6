import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubFetch } from '../test/http';

const ana = { idUsuario: 1, nome: 'Ana', lstModulos: [] };
const isValidate = (url: string) => url.endsWith('/api/Auth/v1/validate');

/** A fresh copy of the store, restored from whatever local storage holds now. */
async function freshStore() {
  vi.resetModules();
  return import('./authStore');
}

afterEach(() => vi.unstubAllGlobals());

describe('the session is saved once, in the store', () => {
  it('login and logout write the store record only', async () => {
    const { AUTH_STORAGE_KEY, useAuthStore } = await freshStore();
    stubFetch((url) => (url.endsWith('/login') ? { status: 200, body: ana } : { status: 204 }));
    await useAuthStore.getState().login({ username: 'ana', password: 'xyz', codigoEmpresa: 'DEMO' });
    expect(Object.keys(localStorage)).toEqual([AUTH_STORAGE_KEY]);
    expect(JSON.parse(localStorage.getItem(AUTH_STORAGE_KEY)!).state).toMatchObject({
      user: ana,
      isAuthenticated: true,
    });
    await useAuthStore.getState().logout();
    expect(JSON.parse(localStorage.getItem(AUTH_STORAGE_KEY)!).state).toMatchObject({
      user: null,
      isAuthenticated: false,
    });
  });
});

describe('the user record of earlier releases', () => {
  it('a user signed in before the upgrade stays signed in, with no call; the old record goes', async () => {
    localStorage.setItem(
      'auth-storage',
      JSON.stringify({
        state: { user: ana, isAuthenticated: true, allowedControllers: [], allowedPages: [] },
        version: 0,
      }),
    );
    localStorage.setItem('tidewell_auth', JSON.stringify(ana));
    const fetch = stubFetch(() => ({ status: 500 }));
    const { useAuthStore, LEGACY_USER_KEY } = await freshStore();
    expect(useAuthStore.getState()).toMatchObject({ user: ana, isAuthenticated: true });
    expect(localStorage.getItem(LEGACY_USER_KEY)).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ['a session that still validates signs in', 200, true],
    ['a session that no longer validates stays on the login screen', 401, false],
  ])('found alone: %s', async (_n, status, signedIn) => {
    localStorage.setItem('tidewell_auth', JSON.stringify(ana));
    const fetch = stubFetch((url) => (isValidate(url) ? { status } : { status: 204 }));
    const { useAuthStore, AUTH_STORAGE_KEY } = await freshStore();
    expect(localStorage.getItem('tidewell_auth')).toBeNull();
    await useAuthStore.getState().checkAuth();
    expect(fetch.mock.calls.filter(([u]) => isValidate(String(u)))).toHaveLength(1);
    expect(useAuthStore.getState()).toMatchObject({
      isAuthenticated: signedIn,
      user: signedIn ? ana : null,
      isLoading: false,
    });
    expect(JSON.parse(localStorage.getItem(AUTH_STORAGE_KEY)!).state.isAuthenticated).toBe(signedIn);
    // read once: a second check finds nobody to validate
    if (!signedIn) {
      await useAuthStore.getState().checkAuth();
      expect(fetch.mock.calls.filter(([u]) => isValidate(String(u)))).toHaveLength(1);
    }
  });

  it('an unreadable record counts as no user', async () => {
    localStorage.setItem('tidewell_auth', '{not json');
    const fetch = stubFetch(() => ({ status: 200 }));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { useAuthStore } = await freshStore();
    await useAuthStore.getState().checkAuth();
    expect(fetch).not.toHaveBeenCalled();
    expect(useAuthStore.getState().isAuthenticated).toBe(false);
    expect(localStorage.getItem('tidewell_auth')).toBeNull();
    vi.mocked(console.error).mockRestore();
  });
});

describe("index.html's inline script reads the saved session", () => {
  const html = readFileSync(join(process.cwd(), 'index.html'), 'utf8');
  const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]).join('\n');

  /** Runs the page's inline script over a static login form; tells whether the form is kept. */
  function staticFormKept(): boolean {
    document.body.innerHTML = '<div data-prerendered><form></form></div>';
    localStorage.setItem('tw-theme', 'light');
    new Function(inline)();
    const kept = document.querySelector('[data-prerendered]') !== null;
    document.body.innerHTML = '';
    return kept;
  }

  it('drops the static form over a signed-in session and keeps it otherwise', async () => {
    expect(inline).toContain('auth-storage');
    const { useAuthStore } = await freshStore();
    stubFetch((url) => (url.endsWith('/login') ? { status: 200, body: ana } : { status: 204 }));
    expect(staticFormKept()).toBe(true);
    await useAuthStore.getState().login({ username: 'ana', password: 'xyz', codigoEmpresa: 'DEMO' });
    expect(staticFormKept()).toBe(false);
    await useAuthStore.getState().logout();
    expect(staticFormKept()).toBe(true);
  });
});
