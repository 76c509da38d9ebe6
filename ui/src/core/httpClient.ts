import { API_CONFIG } from './config';
import { ApiUrlBuilder, JSON_HEADERS, fetchWithTimeout, unreachableMessage } from './api';
import { AuthService } from './authService';
import { useAuthStore } from './authStore';
import { HttpError, NetworkError, SessionExpiredError, SessionRenewedError, TimeoutError } from './transportErrors';

/** The message of a network failure for a call to `url`: names the server's address and what to check. */
export const connectionError = unreachableMessage;
export const TIMEOUT_MESSAGE = 'O servidor demorou para responder. Tente novamente em instantes.';

export interface HttpClientConfig {
  baseURL?: string;
  timeout?: number;
  headers?: Record<string, string>;
}

export interface RequestOptions extends RequestInit {
  skipAuth?: boolean;
  retryOnAuthError?: boolean;
  headers?: Record<string, string>;
}

// A reload discards every client state; it is swapped out only by unit tests.
export const uiReload = { reload: () => window.location.assign('/') };

let forcedLogoutStarted = false;

/** Logs the user out and reloads the UI once, however many calls fail together. */
export async function forcedLogout(): Promise<void> {
  if (forcedLogoutStarted) return;
  forcedLogoutStarted = true;
  try {
    await useAuthStore.getState().logout();
  } catch (err) {
    console.error('Erro ao fazer logout:', err);
  } finally {
    uiReload.reload();
  }
}

/** Test hook: the guard lives until the reload that the forced logout performs. */
export function resetForcedLogoutGuard(): void {
  forcedLogoutStarted = false;
}

/** A 401: handled inside the client, never shown as it stands. */
class Unauthorized extends HttpError {}

// One session refresh at a time: the refresh secret is single-use, so calls that meet an expired
// session together wait for the same refresh and then each repeat once. `refreshEpoch` counts
// the refreshes that succeeded; a call sent before the latest one was made with the old session
// and only needs repeating.
let refreshInFlight: Promise<boolean> | null = null;
let refreshEpoch = 0;

function refreshSession(): Promise<boolean> {
  if (!refreshInFlight) {
    refreshInFlight = AuthService.getInstance()
      .refreshToken()
      .then((token) => {
        if (token) refreshEpoch++;
        return Boolean(token);
      })
      .catch(() => false)
      .finally(() => {
        refreshInFlight = null;
      });
  }
  return refreshInFlight;
}

/** Test hook: forgets any refresh in flight and the count of refreshes. */
export function resetSessionRefresh(): void {
  refreshInFlight = null;
  refreshEpoch = 0;
}

export class HttpClient {
  readonly baseURL: string;
  readonly timeout: number;
  readonly defaultHeaders: Record<string, string>;

  constructor(config: HttpClientConfig = {}) {
    this.baseURL = config.baseURL ?? ApiUrlBuilder.getUrl('');
    this.timeout = config.timeout ?? 10000;
    this.defaultHeaders = { ...JSON_HEADERS, ...(config.headers ?? {}) };
  }

  getAuthHeaders(): Record<string, string> {
    const token = AuthService.getInstance().getToken();
    return token ? { Authorization: `Bearer ${token}` } : {};
  }

  private target(url: string): string {
    return url.startsWith('http') ? url : this.baseURL + url;
  }

  /** Sends one request; a failure without an answer is worded for the user here. */
  private async send(url: string, init: RequestInit): Promise<Response> {
    try {
      return await fetchWithTimeout(this.target(url), init, this.timeout);
    } catch (err) {
      if (err instanceof TimeoutError) throw new TimeoutError(TIMEOUT_MESSAGE, err.timeoutMs, { cause: err });
      // A caller's own cancellation is not a connection problem.
      if (err instanceof DOMException && err.name === 'AbortError') throw err;
      if (err instanceof NetworkError) throw err;
      throw new NetworkError(unreachableMessage(this.baseURL), { cause: err });
    }
  }

  private async attempt(url: string, build: () => RequestInit): Promise<unknown> {
    return this.processResponse(await this.send(url, build()));
  }

  private async run(url: string, build: () => RequestInit, retryOnAuthError: boolean): Promise<unknown> {
    const epoch = refreshEpoch;
    try {
      return await this.attempt(url, build);
    } catch (err) {
      if (!(err instanceof Unauthorized)) throw err;
    }
    // 401: refresh once (or join the refresh already running), unless another call renewed the
    // session after this one was sent.
    const renewed = refreshEpoch !== epoch || (await refreshSession());
    if (!renewed) {
      await forcedLogout();
      throw new SessionExpiredError();
    }
    if (!retryOnAuthError) throw new SessionRenewedError();
    // One more attempt only. A 401 right after a renewal means the session is gone for good.
    try {
      return await this.attempt(url, build);
    } catch (err) {
      if (!(err instanceof Unauthorized)) throw err;
      await forcedLogout();
      throw new SessionExpiredError({ cause: err });
    }
  }

  async request<T = unknown>(url: string, options: RequestOptions = {}): Promise<T> {
    const { skipAuth = false, retryOnAuthError = true, headers, ...init } = options;
    const build = (): RequestInit => ({
      ...init,
      headers: { ...this.defaultHeaders, ...(skipAuth ? {} : this.getAuthHeaders()), ...(headers ?? {}) },
    });
    return (await this.run(url, build, retryOnAuthError)) as T;
  }

  /** Reads an answer; a 401 is left to the caller's refresh (`run`). */
  async processResponse(response: Response): Promise<unknown> {
    if (response.status === 401) throw new Unauthorized('401', 401, response.statusText);
    if (!response.ok) {
      let message = `Erro ${response.status}: ${response.statusText}`;
      try {
        const text = await response.clone().text();
        if (text.trim()) {
          let parsed: unknown;
          let isJson = true;
          try {
            parsed = JSON.parse(text);
          } catch {
            isJson = false;
          }
          if (isJson) {
            const body = (parsed ?? {}) as { processMessage?: unknown; message?: unknown };
            if (typeof body.processMessage === 'string' && body.processMessage) message = body.processMessage;
            else if (typeof body.message === 'string' && body.message) message = body.message;
          } else {
            message = text.length > 200 ? `${text.slice(0, 200)}...` : text;
          }
        }
      } catch (err) {
        console.error('Erro ao processar resposta de erro:', err);
      }
      throw new HttpError(message, response.status, response.statusText);
    }
    if (response.status === 204) return null;
    const text = await response.text();
    try {
      return JSON.parse(text);
    } catch {
      return text;
    }
  }

  get<T = unknown>(url: string, options: RequestOptions = {}): Promise<T> {
    return this.request<T>(url, { ...options, method: 'GET' });
  }

  delete<T = unknown>(url: string, options: RequestOptions = {}): Promise<T> {
    return this.request<T>(url, { ...options, method: 'DELETE' });
  }

  post<T = unknown>(url: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>(url, { ...options, method: 'POST', body: serialise(body) });
  }

  put<T = unknown>(url: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>(url, { ...options, method: 'PUT', body: serialise(body) });
  }

  patch<T = unknown>(url: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>(url, { ...options, method: 'PATCH', body: serialise(body) });
  }

  async upload<T = unknown>(url: string, file: Blob, options: RequestOptions = {}): Promise<T> {
    const { skipAuth = false, retryOnAuthError = true, headers, ...init } = options;
    const build = (): RequestInit => {
      const form = new FormData();
      form.append('file', file);
      return {
        ...init,
        method: 'POST',
        body: form,
        headers: { Accept: 'application/json', ...(skipAuth ? {} : this.getAuthHeaders()), ...(headers ?? {}) },
      };
    };
    return (await this.run(url, build, retryOnAuthError)) as T;
  }

  async download(url: string, fileName?: string, options: RequestOptions = {}): Promise<void> {
    const { skipAuth: _s, retryOnAuthError: _r, headers, ...init } = options;
    void _s;
    void _r;
    const response = await fetchWithTimeout(
      this.target(url),
      { ...init, method: 'GET', headers: { ...this.getAuthHeaders(), ...(headers ?? {}) } },
      this.timeout,
    );
    if (!response.ok)
      throw new HttpError(`Erro ${response.status}: ${response.statusText}`, response.status, response.statusText);
    const blob = await response.blob();
    const href = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = href;
    link.download = fileName || 'download';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(href), 0);
  }
}

function serialise(body: unknown): string | undefined {
  return body === undefined || body === null ? undefined : JSON.stringify(body);
}

export const httpClient = new HttpClient();

export const get = httpClient.get.bind(httpClient);
export const post = httpClient.post.bind(httpClient);
export const put = httpClient.put.bind(httpClient);
export const patch = httpClient.patch.bind(httpClient);
export const del = httpClient.delete.bind(httpClient);
export const upload = httpClient.upload.bind(httpClient);
export const download = httpClient.download.bind(httpClient);
export { del as delete };

export { API_CONFIG };
export default httpClient;
