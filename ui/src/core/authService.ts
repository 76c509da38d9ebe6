import { API_ENDPOINTS, ApiUrlBuilder, JSON_HEADERS, buildQueryString, fetchWithTimeout } from './api';
import { API_CONFIG } from './config';
import { HttpError } from './transportErrors';
import type { LoginCredentials, ModuloAcesso, PaginaAcesso, UsuarioSessao } from './authTypes';

// The session calls. The signed-in user is kept by the auth store alone (authStore.ts).

const LOGIN_STATUS_MESSAGES: Record<number, string> = {
  401: 'Usuário ou senha incorretos. Verifique suas credenciais e tente novamente.',
  500: 'Erro no servidor. Tente novamente em alguns instantes.',
  503: 'Serviço temporariamente indisponível. Tente novamente mais tarde.',
};

interface PermissaoRow {
  desModulo?: string;
  codPagina?: number | string;
  nome?: string | null;
  desPagina?: string;
  flgAcesso?: string;
}

async function readJson(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

function bodyMessage(body: unknown): string | undefined {
  if (body && typeof body === 'object') {
    const b = body as { processMessage?: unknown; message?: unknown };
    if (typeof b.processMessage === 'string' && b.processMessage) return b.processMessage;
    if (typeof b.message === 'string' && b.message) return b.message;
  }
  return undefined;
}

export class AuthService {
  private static instance: AuthService | undefined;

  static getInstance(): AuthService {
    if (!AuthService.instance) AuthService.instance = new AuthService();
    return AuthService.instance;
  }

  private call(path: string, init: RequestInit): Promise<Response> {
    return fetchWithTimeout(
      ApiUrlBuilder.getAuthUrl(path),
      { ...init, headers: { ...JSON_HEADERS } },
      API_CONFIG.TIMEOUT,
    );
  }

  async login(credentials: LoginCredentials): Promise<UsuarioSessao> {
    const response = await this.call(API_ENDPOINTS.AUTH.LOGIN, {
      method: 'POST',
      body: JSON.stringify({
        username: credentials.username,
        password: credentials.password,
        codigoEmpresa: credentials.codigoEmpresa,
      }),
    });
    const body = await readJson(response);
    if (!response.ok) {
      throw new HttpError(
        bodyMessage(body) ??
          LOGIN_STATUS_MESSAGES[response.status] ??
          `Erro ao realizar login. Por favor, tente novamente. (Código: ${response.status})`,
        response.status,
        response.statusText,
      );
    }
    return (body ?? {}) as UsuarioSessao;
  }

  async logout(): Promise<void> {
    try {
      await this.call(API_ENDPOINTS.AUTH.LOGOUT, { method: 'POST' });
    } catch (err) {
      console.warn('Erro ao fazer logout no servidor, mas continuando...', err);
    }
  }

  async validateToken(): Promise<boolean> {
    try {
      const response = await this.call(API_ENDPOINTS.AUTH.VALIDATE, { method: 'GET' });
      return response.ok;
    } catch (err) {
      console.error('Erro ao validar token:', err);
      return false;
    }
  }

  async refreshToken(): Promise<string | null> {
    try {
      const response = await this.call(API_ENDPOINTS.AUTH.REFRESH, { method: 'POST' });
      if (!response.ok) return null;
      const body = (await readJson(response)) as { accessToken?: unknown; token?: unknown } | null;
      const token = body?.accessToken ?? body?.token;
      return typeof token === 'string' && token ? token : null;
    } catch (err) {
      console.error('Erro ao renovar token:', err);
      return null;
    }
  }

  /** The session lives in an HttpOnly cookie: there is never a token to hand out. */
  getToken(): string | null {
    return null;
  }

  /** The permissions of the user `idUsuario` as the server holds them now, grouped by module. */
  async fetchUpdatedModules(idUsuario: UsuarioSessao['idUsuario']): Promise<ModuloAcesso[] | null> {
    try {
      const url = buildQueryString(ApiUrlBuilder.getPermissoesUrl(API_ENDPOINTS.PERMISSOES.LIST), {
        IdUsuario: idUsuario as string | number | undefined,
        itemsPerPage: 500,
      });
      const response = await fetchWithTimeout(url, { method: 'GET', headers: { ...JSON_HEADERS } }, API_CONFIG.TIMEOUT);
      if (!response.ok) {
        console.error('Erro ao buscar permissões atualizadas');
        return null;
      }
      const body = (await response.json()) as { data?: PermissaoRow[] | null };
      const rows = Array.isArray(body?.data) ? body.data : [];
      const modules: ModuloAcesso[] = [];
      const byName = new Map<string, ModuloAcesso>();
      for (const row of rows) {
        const name = row.desModulo ?? '';
        let mod = byName.get(name);
        if (!mod) {
          mod = { codModulo: 0, desModulo: row.desModulo, lstPaginas: [] };
          byName.set(name, mod);
          modules.push(mod);
        }
        const page: PaginaAcesso = {
          codPagina: row.codPagina ?? 0,
          codModulo: 0,
          controllerPagina: row.nome ?? '',
          desPagina: row.desPagina,
          flgAcesso: row.flgAcesso,
        };
        mod.lstPaginas!.push(page);
      }
      return modules;
    } catch (err) {
      console.error('Erro ao buscar módulos atualizados:', err);
      return null;
    }
  }
}

export const authService = AuthService.getInstance();
