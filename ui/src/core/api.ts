import { API_CONFIG } from './config';
import { NetworkError, TimeoutError } from './transportErrors';

export const API_ENDPOINTS = {
  CLIENTES: {
    BASE: '/api/Clientes',
    LIST: '/v1',
    CREATE: '/v1',
    BY_ID: (id: string | number) => `/v1/${id}`,
    QUERY_FOR_FILTER: '/v1/queryForFilter',
  },
  PEDIDO_DRAFTS: {
    BASE: '/api/PedidoDrafts',
    LIST: '/v1',
    BY_ID: (id: string | number) => `/v1/${id}`,
  },
  PEDIDOS: {
    BASE: '/api/Pedidos',
    LIST: '/v1',
    BY_ID: (id: string | number) => `/v1/${id}`,
    PROXIMO_ROL: '/v1/proximoRol',
    ENTREGAS: (id: string | number) => `/v1/${id}/entregas`,
    TIMELINE_RESUMIDA: (id: string | number) => `/v1/obterTimelineResumida/${id}`,
    HISTORICO: (id: string | number) => `/v1/obterHistoricoPedido/${id}`,
    UPDATE_STATUS: (id: string | number) => `/v1/${id}/status`,
    UPDATE_DELIVERY: (id: string | number) => `/v1/${id}/delivery`,
    UPDATE_PAYMENT: (id: string | number) => `/v1/${id}/payment`,
  },
  PRODUTOS: {
    BASE: '/api/Produtos',
    LIST: '/v1',
    CREATE: '/v1',
    BY_ID: (id: string | number) => `/v1/${id}`,
    UPDATE: (id: string | number) => `/v1/${id}`,
    DELETE: (id: string | number) => `/v1/${id}`,
  },
  USUARIOS: {
    BASE: '/api/Usuarios',
    LIST: '/v1',
    CREATE: '/v1',
    BY_ID: (id: string | number) => `/v1/${id}`,
  },
  PERMISSOES: {
    BASE: '/api/Permissoes',
    LIST: '/v1',
    BY_USUARIO: (id: string | number) => `/v1/${id}`,
  },
  TABELACOES: {
    BASE: '/api/Tabelacoes',
    LIST: '/v1',
    CREATE: '/v1',
    BY_ID: (id: string | number) => `/v1/${id}`,
    UPDATE: (id: string | number) => `/v1/${id}`,
    DELETE: (id: string | number) => `/v1/${id}`,
    UPDATE_PRODUTOS: (id: string | number) => `/v1/AtualizarProdutos/${id}`,
    QUERY_FOR_FILTER: '/v1/queryForFilter',
  },
  AUTH: {
    BASE: '/api/Auth',
    LOGIN: '/v1/login',
    VALIDATE: '/v1/validate',
    REFRESH: '/v1/refresh',
    LOGOUT: '/v1/logout',
  },
  TRANSACOES_PAGAMENTO: { BASE: '/api/Pagamentos', LIST: '/v1' },
  DASHBOARD: { BASE: '/api/Dashboard', RESUMO: '/v1/resumo' },
  STORAGE: { BASE: '/api/Storage', UPLOAD: '/upload' },
} as const;

export class ApiUrlBuilder {
  static getUrl(path: string): string {
    return API_CONFIG.BASE_URL + path;
  }
  static getClientesUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.CLIENTES.BASE + suffix);
  }
  static getPedidosUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.PEDIDOS.BASE + suffix);
  }
  static getProdutosUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.PRODUTOS.BASE + suffix);
  }
  static getUsuariosUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.USUARIOS.BASE + suffix);
  }
  static getTabelacoesUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.TABELACOES.BASE + suffix);
  }
  static getPermissoesUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.PERMISSOES.BASE + suffix);
  }
  static getTransacoesPagamentoUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.TRANSACOES_PAGAMENTO.BASE + suffix);
  }
  static getDashboardUrl(suffix = ''): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.DASHBOARD.BASE + suffix);
  }
  static getAuthUrl(suffix: string): string {
    return ApiUrlBuilder.getUrl(API_ENDPOINTS.AUTH.BASE + suffix);
  }
}

export type QueryValue = string | number | boolean | null | undefined;

/** Appends every non-empty entry; never replaces a key already in the URL. */
export function buildQueryString(url: string, params?: Record<string, QueryValue>): string {
  if (!params) return url;
  const target = new URL(url, API_CONFIG.BASE_URL);
  for (const key of Object.keys(params)) {
    const value = params[key];
    if (value === null || value === undefined || value === '') continue;
    target.searchParams.append(key, String(value));
  }
  return target.toString();
}

export const JSON_HEADERS: Record<string, string> = {
  'Content-Type': 'application/json',
  Accept: 'application/json',
};

export function timeoutMessage(ms: number): string {
  return `Timeout: A requisição demorou mais de ${ms}ms`;
}

/**
 * What the user reads when the server cannot be reached, in place of the browser's own text
 * ("Failed to fetch", "Load failed", "NetworkError when attempting to fetch resource").
 */
export function unreachableMessage(url: string): string {
  let address = url;
  try {
    address = new URL(url).origin;
  } catch {
    // not an absolute address: name it as it is
  }
  return (
    `Não foi possível conectar ao servidor em ${address}. ` +
    'Verifique se o tidewell-server está em execução nesse endereço e se esta máquina o alcança pela rede.'
  );
}

/**
 * fetch with cookies and a timer on the response head only; the body is read untimed.
 * A time-out becomes a TimeoutError; a network failure a NetworkError naming the server's address.
 */
export async function fetchWithTimeout(
  url: string,
  options: RequestInit = {},
  timeout: number = API_CONFIG.TIMEOUT,
): Promise<Response> {
  const controller = new AbortController();
  let timedOut = false;
  const external = options.signal;
  const onExternalAbort = () => controller.abort(external?.reason);
  if (external) {
    if (external.aborted) controller.abort(external.reason);
    else external.addEventListener('abort', onExternalAbort, { once: true });
  }
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeout);
  try {
    return await fetch(url, { credentials: 'include', ...options, signal: controller.signal });
  } catch (err) {
    if (timedOut) throw new TimeoutError(timeoutMessage(timeout), timeout);
    // A caller's own cancellation is not a connection problem.
    if (external?.aborted || (err instanceof DOMException && err.name === 'AbortError')) throw err;
    throw new NetworkError(unreachableMessage(url), { cause: err });
  } finally {
    clearTimeout(timer);
    external?.removeEventListener('abort', onExternalAbort);
  }
}
