import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  TIMEOUT_MESSAGE,
  connectionError,
  httpClient,
  resetForcedLogoutGuard,
  resetSessionRefresh,
  uiReload,
} from './httpClient';
import {
  HttpError,
  NetworkError,
  SESSION_EXPIRED_MESSAGE,
  SESSION_RENEWED_MESSAGE,
  SessionExpiredError,
  SessionRenewedError,
  TimeoutError,
} from './transportErrors';
import { AuthService } from './authService';
import { useAuthStore } from './authStore';
import { stubFetch } from '../test/http';

const BASE = httpClient.baseURL;

beforeEach(() => {
  resetForcedLogoutGuard();
  resetSessionRefresh();
  uiReload.reload = vi.fn();
  useAuthStore.setState({ user: { idUsuario: 1, nome: 'Ana' }, isAuthenticated: true });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('processResponse', () => {
  const long = 'x'.repeat(250);
  it.each([
    ['204 yields null', { status: 204 }, { value: null }],
    ['200 non-JSON body yields the text', { status: 200, body: 'pong' }, { value: 'pong' }],
    [
      '200 JSON body is parsed',
      { status: 200, body: { success: true, data: [1] } },
      { value: { success: true, data: [1] } },
    ],
    [
      'error text over 200 chars is cut',
      { status: 500, statusText: 'Internal', body: long },
      { error: 'x'.repeat(200) + '...' },
    ],
    ['error text of 200 chars is kept', { status: 500, body: 'y'.repeat(200) }, { error: 'y'.repeat(200) }],
    [
      'JSON without messages gives the status line',
      { status: 422, statusText: 'Unprocessable', body: { foo: 1 } },
      { error: 'Erro 422: Unprocessable' },
    ],
    [
      'processMessage wins over message',
      { status: 400, body: { processMessage: 'Cliente inválido', message: 'x' } },
      { error: 'Cliente inválido' },
    ],
    [
      'message when processMessage is empty',
      { status: 404, body: { processMessage: '', message: 'Não achado' } },
      { error: 'Não achado' },
    ],
    [
      'blank body gives the status line',
      { status: 503, statusText: 'Unavailable', body: '  ' },
      { error: 'Erro 503: Unavailable' },
    ],
  ])('%s', async (_name, reply, expected) => {
    stubFetch(() => reply);
    const call = httpClient.get('/api/x');
    if ('error' in expected) {
      const err = await call.catch((e: unknown) => e);
      expect(err).toBeInstanceOf(HttpError);
      expect(err).toMatchObject({ message: expected.error, status: reply.status });
    } else await expect(call).resolves.toEqual(expected.value);
  });
});

describe('request', () => {
  it('prefixes relative URLs with baseURL and uses absolute ones as they are, with JSON headers and cookies', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: {} }));
    await httpClient.get('/api/Clientes/v1');
    await httpClient.post('http://other.test/api/y', { a: 1 });
    expect(fetch.mock.calls[0][0]).toBe(`${BASE}/api/Clientes/v1`);
    expect(fetch.mock.calls[1][0]).toBe('http://other.test/api/y');
    const init = fetch.mock.calls[1][1] as RequestInit;
    expect(init.credentials).toBe('include');
    expect(init.body).toBe('{"a":1}');
    expect(init.headers).toMatchObject({ 'Content-Type': 'application/json', Accept: 'application/json' });
    expect(init.headers).not.toHaveProperty('Authorization');
  });

  // Each engine's own text for a refused connection: Chromium, WebKit (the host window), Firefox.
  it.each(['Failed to fetch', 'Load failed', 'NetworkError when attempting to fetch resource.'])(
    'a network failure ("%s") names the server and what to check, for data calls and the login alike',
    async (raw) => {
      stubFetch(() => new TypeError(raw));
      const origin = new URL(BASE || 'http://127.0.0.1:5013').origin;
      for (const call of [
        () => httpClient.get('/api/Clientes/v1'),
        () => httpClient.download('/api/x.pdf', 'x.pdf'),
        () => AuthService.getInstance().login({ username: 'ana', password: 'x', codigoEmpresa: 'DEMO' }),
      ]) {
        const err = await call().then(
          () => null,
          (e: unknown) => e as Error,
        );
        expect(err).toBeInstanceOf(NetworkError);
        expect(err?.message).toBe(connectionError(`${origin}/`));
        expect(err?.message).toContain(`servidor em ${origin}.`);
        expect(err?.message).not.toContain(raw);
      }
    },
  );

  it("rewords a time-out and leaves a caller's own cancellation alone", async () => {
    const abort = new AbortController();
    stubFetch(() => {
      abort.abort();
      throw new DOMException('aborted', 'AbortError');
    });
    const cancelled = await httpClient.get('/a', { signal: abort.signal }).catch((e: unknown) => e);
    expect((cancelled as DOMException).name).toBe('AbortError');

    vi.useFakeTimers();
    vi.stubGlobal(
      'fetch',
      (_u: string, init: RequestInit) =>
        new Promise((_r, reject) =>
          init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
        ),
    );
    const call = httpClient.get('/slow').catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(10_000);
    const err = await call;
    expect(err).toBeInstanceOf(TimeoutError);
    expect(err).toMatchObject({ message: TIMEOUT_MESSAGE, timeoutMs: 10_000 });
  });
});

describe('401 handling', () => {
  const isRefresh = (url: string) => url.endsWith('/api/Auth/v1/refresh');
  const isLogout = (url: string) => url.endsWith('/api/Auth/v1/logout');

  it('refreshes once and repeats the call; the repeat is final', async () => {
    let dataCalls = 0;
    const fetch = stubFetch((url) => {
      if (isRefresh(url)) return { status: 200, body: { accessToken: 'new' } };
      dataCalls++;
      return dataCalls === 1 ? { status: 401 } : { status: 200, body: { ok: dataCalls } };
    });
    await expect(httpClient.get('/api/Pedidos/v1')).resolves.toEqual({ ok: 2 });
    expect(fetch.mock.calls.filter(([u]) => isRefresh(String(u)))).toHaveLength(1);

    // a 401 on the repeat is not refreshed again: the session is gone, the user logs in again
    const again = stubFetch((url) =>
      isRefresh(url) ? { status: 200, body: { token: 't' } } : isLogout(url) ? { status: 204 } : { status: 401 },
    );
    await expect(httpClient.get('/api/Pedidos/v1')).rejects.toThrow(new SessionExpiredError());
    expect(again.mock.calls.filter(([u]) => isRefresh(String(u)))).toHaveLength(1);
    expect(uiReload.reload).toHaveBeenCalledTimes(1);
  });

  it('with retryOnAuthError false a refreshed 401 asks the user to try again', async () => {
    stubFetch((url) => (isRefresh(url) ? { status: 200, body: { accessToken: 'a' } } : { status: 401 }));
    const err = await httpClient.get('/x', { retryOnAuthError: false }).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(SessionRenewedError);
    expect(err).toHaveProperty('message', SESSION_RENEWED_MESSAGE);
    expect(uiReload.reload).not.toHaveBeenCalled();
  });

  it('calls meeting an expired session together share one refresh and each repeats once', async () => {
    let renewed = false;
    let releaseRefresh: () => void = () => {};
    const refreshGate = new Promise<void>((resolve) => {
      releaseRefresh = resolve;
    });
    const fetch = stubFetch(async (url) => {
      if (isRefresh(url)) {
        await refreshGate;
        renewed = true;
        return { status: 200, body: { accessToken: 'sessao-renovada' } };
      }
      return renewed ? { status: 200, body: { url } } : { status: 401 };
    });
    const calls = [httpClient.get('/a'), httpClient.post('/b', { x: 1 }), httpClient.get('/c')];
    // let the three 401s arrive before the refresh answers
    await new Promise((r) => setTimeout(r, 0));
    releaseRefresh();
    const results = await Promise.all(calls);
    expect(results).toEqual([{ url: `${BASE}/a` }, { url: `${BASE}/b` }, { url: `${BASE}/c` }]);
    const urls = fetch.mock.calls.map(([u]) => String(u));
    expect(urls.filter(isRefresh)).toHaveLength(1);
    for (const path of ['/a', '/b', '/c']) expect(urls.filter((u) => u === `${BASE}${path}`)).toHaveLength(2);

    // a call sent before a refresh and answered 401 after it repeats without a refresh of its own
    let session = 1;
    let slowFirst = true;
    let releaseSlow: () => void = () => {};
    const slowGate = new Promise<void>((resolve) => {
      releaseSlow = resolve;
    });
    const later = stubFetch(async (url) => {
      if (isRefresh(url)) {
        session = 2;
        return { status: 200, body: { accessToken: 'sessao-renovada' } };
      }
      if (url.endsWith('/slow') && slowFirst) {
        slowFirst = false;
        await slowGate;
        return { status: 401 };
      }
      return session === 2 ? { status: 200, body: { url } } : { status: 401 };
    });
    const slow = httpClient.get('/slow');
    await expect(httpClient.get('/fast')).resolves.toEqual({ url: `${BASE}/fast` });
    releaseSlow();
    await expect(slow).resolves.toEqual({ url: `${BASE}/slow` });
    expect(later.mock.calls.map(([u]) => String(u)).filter(isRefresh)).toHaveLength(1);
  });

  it('two calls failing together while the refresh fails give one logout and one reload', async () => {
    const fetch = stubFetch((url) => {
      if (isRefresh(url)) return { status: 401 };
      if (isLogout(url)) return { status: 204 };
      return { status: 401 };
    });
    const results = await Promise.allSettled([httpClient.get('/a'), httpClient.get('/b')]);
    for (const r of results) {
      expect((r as PromiseRejectedResult).reason).toBeInstanceOf(SessionExpiredError);
      expect((r as PromiseRejectedResult).reason.message).toBe(SESSION_EXPIRED_MESSAGE);
    }
    expect(fetch.mock.calls.filter(([u]) => isRefresh(String(u)))).toHaveLength(1);
    expect(fetch.mock.calls.filter(([u]) => isLogout(String(u)))).toHaveLength(1);
    expect(uiReload.reload).toHaveBeenCalledTimes(1);
    expect(useAuthStore.getState().isAuthenticated).toBe(false);
  });
});

describe('upload and download', () => {
  it('upload sends one "file" part without a JSON content type', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: { success: true, data: 'abc.png' } }));
    await httpClient.upload('/api/Storage/upload', new Blob(['png']));
    const init = fetch.mock.calls[0][1] as RequestInit;
    expect(init.method).toBe('POST');
    expect((init.body as FormData).get('file')).toBeInstanceOf(Blob);
    expect(init.headers).toEqual({ Accept: 'application/json' });
  });

  it('download fails with the status line and never refreshes', async () => {
    const fetch = stubFetch(() => ({ status: 401, statusText: 'Unauthorized', body: { message: 'x' } }));
    const err = await httpClient.download('/api/file', 'a.xlsx').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(HttpError);
    expect(err).toMatchObject({ message: 'Erro 401: Unauthorized', status: 401 });
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
