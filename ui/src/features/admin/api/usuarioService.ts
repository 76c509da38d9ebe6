// Users on the service. Any 2xx answer counts as done; every failure is logged and raised
// with this operation's own text, whatever the cause.
import { API_ENDPOINTS, ApiUrlBuilder } from '../../../core/api';
import { del, get, post, put } from '../../../core/httpClient';
import { fetchList, unwrapSingle, type ApiEnvelope, type PagedResult } from '../../../core/list';
import { createBody, mergeUsuarioUpdate, type Usuario, type UsuarioChanges, type UsuarioForm } from '../model/usuario';

const U = API_ENDPOINTS.USUARIOS;

async function attempt<T>(falha: string, run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (err) {
    console.error(`${falha}:`, err);
    throw new Error(falha);
  }
}

/** One record from an answer: the envelope's `data` whether it holds a list or the record itself. */
function umRegistro<T>(answer: unknown): T {
  const data = (answer as ApiEnvelope<unknown> | null)?.data;
  if (data && typeof data === 'object' && !Array.isArray(data)) return data as T;
  return unwrapSingle<T>(answer);
}

export interface UsuarioFiltros {
  isActive?: string;
}

export function getAllUsuarios(
  pageNum = 1,
  itemsPerPage = 10,
  defFilter = '',
  orderBy = '',
  filters: UsuarioFiltros = {},
): Promise<PagedResult<Usuario>> {
  return attempt('Falha ao carregar usuários', () =>
    fetchList<Usuario>(ApiUrlBuilder.getUsuariosUrl(U.LIST), {
      pageNum,
      itemsPerPage,
      defFilter,
      newOrderBy: orderBy,
      isActive: filters.isActive,
    }),
  );
}

export function getUsuarioById(idUsuario: number): Promise<Usuario> {
  return attempt('Falha ao buscar usuário', async () =>
    umRegistro<Usuario>(await get(ApiUrlBuilder.getUsuariosUrl(U.BY_ID(idUsuario)))),
  );
}

export function createUsuario(form: UsuarioForm): Promise<{ message?: string; usuario?: Usuario }> {
  return attempt('Falha ao criar usuário', async () => {
    const answer = await post<ApiEnvelope<Usuario | Usuario[]>>(
      ApiUrlBuilder.getUsuariosUrl(U.CREATE),
      createBody(form),
    );
    const data = answer?.data;
    return { message: answer?.processMessage, usuario: Array.isArray(data) ? data[0] : (data ?? undefined) };
  });
}

export function updateUsuario(idUsuario: number, changes: UsuarioChanges): Promise<string | undefined> {
  return attempt('Falha ao atualizar usuário', async () => {
    const current = await getUsuarioById(idUsuario);
    const answer = await put<ApiEnvelope<unknown>>(
      ApiUrlBuilder.getUsuariosUrl(U.BY_ID(idUsuario)),
      mergeUsuarioUpdate(current, changes, idUsuario),
    );
    return answer?.processMessage;
  });
}

export function deleteUsuario(idUsuario: number): Promise<string | undefined> {
  return attempt('Falha ao deletar usuário', async () => {
    const answer = await del<ApiEnvelope<unknown>>(ApiUrlBuilder.getUsuariosUrl(U.BY_ID(idUsuario)));
    return answer?.processMessage;
  });
}

export function getMeUsuario(): Promise<Usuario> {
  return attempt('Falha ao carregar dados do seu usuário', async () =>
    umRegistro<Usuario>(await get(ApiUrlBuilder.getUsuariosUrl(U.BY_ID('me')))),
  );
}

export function updateMeUsuario(changes: UsuarioChanges): Promise<string | undefined> {
  return attempt('Falha ao atualizar seus dados', async () => {
    const me = await getMeUsuario();
    const answer = await put<ApiEnvelope<unknown>>(
      ApiUrlBuilder.getUsuariosUrl(U.BY_ID('me')),
      mergeUsuarioUpdate(me, changes),
    );
    return answer?.processMessage;
  });
}
