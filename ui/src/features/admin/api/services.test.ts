import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubFetch } from '../../../test/http';
import * as usuarioService from './usuarioService';
import * as permissaoService from './permissaoService';
import * as empresaConfigService from './empresaConfigService';
import * as dashboardService from './dashboardService';

type Call = { method: string; path: string; query: URLSearchParams; body: unknown };

/** Records every call and answers from a table keyed by "METHOD /path". */
function serve(table: Record<string, { status: number; body?: unknown } | Error>) {
  const calls: Call[] = [];
  stubFetch((url, init) => {
    const u = new URL(url);
    const method = init.method ?? 'GET';
    calls.push({
      method,
      path: u.pathname,
      query: u.searchParams,
      body: init.body ? JSON.parse(String(init.body)) : undefined,
    });
    const reply = table[`${method} ${u.pathname}`];
    if (!reply) return { status: 404, body: { success: false, processMessage: 'rota não prevista' } };
    return reply instanceof Error ? reply : { status: reply.status, body: (reply.body ?? null) as object | null };
  });
  return calls;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  empresaConfigService.clearCache();
  dashboardService.clearCache();
});

const stored = {
  idUsuario: 7,
  nome: 'Ana',
  email: 'ana@x.com',
  username: 'ana',
  isActive: 'Y',
  createdAt: '2025-01-01T00:00:00Z',
  updatedBy: 'admin',
};

describe('usuarioService', () => {
  it('updates with the record read first and no senhaHash for a blank password', async () => {
    const calls = serve({
      'GET /api/Usuarios/v1/7': { status: 200, body: { success: true, data: [stored] } },
      'PUT /api/Usuarios/v1/7': {
        status: 200,
        body: { success: true, processMessage: 'Usuário atualizado com sucesso' },
      },
    });
    await expect(usuarioService.updateUsuario(7, { nome: 'Ana B', password: '      ' })).resolves.toBe(
      'Usuário atualizado com sucesso',
    );
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual(['GET /api/Usuarios/v1/7', 'PUT /api/Usuarios/v1/7']);
    expect(calls[1].body).toEqual({
      idUsuario: 7,
      nome: 'Ana B',
      email: 'ana@x.com',
      username: 'ana',
      isActive: 'Y',
      createdAt: '2025-01-01T00:00:00Z',
      updatedBy: 'admin',
    });
  });

  it('updates the own record under its own key, with the new password as senhaHash', async () => {
    const calls = serve({
      'GET /api/Usuarios/v1/me': { status: 200, body: { success: true, data: { ...stored, idUsuario: 3 } } },
      'PUT /api/Usuarios/v1/me': { status: 200, body: { success: true, processMessage: 'ok' } },
    });
    await usuarioService.updateMeUsuario({ nome: 'Eu', email: 'eu@x.com', password: 'nova-senha' });
    expect(calls[1].body).toMatchObject({
      idUsuario: 3,
      nome: 'Eu',
      email: 'eu@x.com',
      username: 'ana',
      senhaHash: 'nova-senha',
    });
  });

  it('creates with desSenha and hands back the first created record', async () => {
    const calls = serve({
      'POST /api/Usuarios/v1': {
        status: 201,
        body: { success: true, data: [{ ...stored, idUsuario: 9 }], processMessage: 'criado' },
      },
    });
    const r = await usuarioService.createUsuario({
      nome: 'Ana',
      email: 'ana@x.com',
      username: 'ana',
      password: 'segredo',
      isActive: 'Y',
    });
    expect(r).toEqual({ message: 'criado', usuario: { ...stored, idUsuario: 9 } });
    expect(calls[0].body).toEqual({
      nome: 'Ana',
      username: 'ana',
      email: 'ana@x.com',
      desSenha: 'segredo',
      isActive: 'Y',
    });
  });

  it('lists with the query and the isActive filter, empty values left out', async () => {
    const calls = serve({
      'GET /api/Usuarios/v1': {
        status: 200,
        body: {
          success: true,
          data: [stored],
          pagination: { totalRecords: 1, pageNum: 1, itemsPerPage: 10, totalPages: 1 },
        },
      },
    });
    const r = await usuarioService.getAllUsuarios(1, 10, '', 'nome asc', { isActive: 'N' });
    expect(r.items).toHaveLength(1);
    expect([...calls[0].query]).toEqual([
      ['pageNum', '1'],
      ['itemsPerPage', '10'],
      ['newOrderBy', 'nome asc'],
      ['isActive', 'N'],
    ]);
  });

  it.each([
    ['getAllUsuarios', () => usuarioService.getAllUsuarios(), 'Falha ao carregar usuários'],
    ['getUsuarioById', () => usuarioService.getUsuarioById(7), 'Falha ao buscar usuário'],
    [
      'createUsuario',
      () =>
        usuarioService.createUsuario({ nome: 'a', email: 'a@b.c', username: 'a', password: '123456', isActive: 'Y' }),
      'Falha ao criar usuário',
    ],
    ['updateUsuario', () => usuarioService.updateUsuario(7, {}), 'Falha ao atualizar usuário'],
    ['deleteUsuario', () => usuarioService.deleteUsuario(7), 'Falha ao deletar usuário'],
    ['getMeUsuario', () => usuarioService.getMeUsuario(), 'Falha ao carregar dados do seu usuário'],
    ['updateMeUsuario', () => usuarioService.updateMeUsuario({}), 'Falha ao atualizar seus dados'],
  ])('%s fails with its own text whatever the cause', async (_n, run, text) => {
    serve({});
    await expect(run()).rejects.toThrow(text);
  });
});

describe('permissaoService', () => {
  it('reads one user with the list query and sends the rows as an array', async () => {
    const calls = serve({
      'GET /api/Permissoes/v1': {
        status: 200,
        body: {
          success: true,
          data: [{ codPagina: 1, desPagina: 'Dashboard', desModulo: 'Access Control', flgAcesso: 'E' }],
        },
      },
      'PUT /api/Permissoes/v1/7': { status: 200, body: { success: true } },
    });
    const rows = await permissaoService.getPermissoesByUsuario(7, 1, 1000, '', 'desModulo');
    expect(rows).toHaveLength(1);
    expect([...calls[0].query]).toEqual([
      ['IdUsuario', '7'],
      ['pageNum', '1'],
      ['itemsPerPage', '1000'],
      ['newOrderBy', 'desModulo'],
    ]);
    await permissaoService.updatePermissoesUsuario(7, [
      { codPagina: 1, flgAcesso: 'Q', nome: 'Dashboard', desPagina: 'Dashboard', desModulo: 'Access Control' },
    ]);
    expect(calls[1].body).toEqual([
      { codPagina: 1, flgAcesso: 'Q', nome: 'Dashboard', desPagina: 'Dashboard', desModulo: 'Access Control' },
    ]);
  });

  it('raises its own texts', async () => {
    serve({});
    await expect(permissaoService.getPermissoesByUsuario(7)).rejects.toThrow('Falha ao carregar permissões');
    await expect(permissaoService.updatePermissoesUsuario(7, [])).rejects.toThrow('Falha ao atualizar permissões');
  });
});

describe('empresaConfigService', () => {
  const record = {
    id: 1,
    nome: 'Lavanderia',
    cnpj: '',
    endereco: 'Rua A, 1',
    cidade: 'Santos',
    uf: 'SP',
    telefone: '',
    email: '',
    logoUrl: '',
  };

  it('reads once, then serves the cache until an update empties it', async () => {
    const calls = serve({
      'GET /api/Config/v1/empresa': { status: 200, body: { success: true, data: record } },
      'PUT /api/Config/v1/empresa': { status: 200, body: { success: true, processMessage: '' } },
    });
    expect(await empresaConfigService.get()).toEqual(record);
    expect(await empresaConfigService.get()).toEqual(record);
    expect(calls.filter((c) => c.method === 'GET')).toHaveLength(1);
    await expect(empresaConfigService.update({ ...record, nome: 'Nova' })).resolves.toBe(
      'Configurações atualizadas com sucesso',
    );
    expect(calls[1].body).toEqual({ ...record, nome: 'Nova' });
    await empresaConfigService.get();
    expect(calls.filter((c) => c.method === 'GET')).toHaveLength(2);
  });

  it('answers the default record on a failed read without caching it; load() reports the failure', async () => {
    const calls = serve({ 'GET /api/Config/v1/empresa': new TypeError('Failed to fetch') });
    expect(await empresaConfigService.get()).toEqual({
      id: 0,
      nome: '',
      cnpj: '',
      endereco: '',
      cidade: '',
      uf: '',
      telefone: '',
      email: '',
      logoUrl: '',
    });
    await expect(empresaConfigService.load()).rejects.toThrow(/conectar/);
    expect(calls).toHaveLength(2);
  });

  it('fails an update with the service message', async () => {
    serve({
      'PUT /api/Config/v1/empresa': {
        status: 400,
        body: { success: false, processMessage: 'CNPJ deve ter 14 dígitos' },
      },
    });
    await expect(empresaConfigService.update(record)).rejects.toThrow('CNPJ deve ter 14 dígitos');
  });
});

describe('dashboardService cache', () => {
  const resumo = (refMes: string) => ({
    success: true,
    data: { refMes, kpis: { pedidosEmAndamento: 1 }, pedidosRecentes: [] },
  });

  function setup() {
    let answers = 0;
    stubFetch((url) => {
      answers++;
      const ref = new URL(url).searchParams.get('refMes') ?? '';
      return { status: 200, body: resumo(ref) };
    });
    return () => answers;
  }

  it.each([
    ['within 30 s, same month', 29_999, false, '2025-03', 1],
    ['after 30 s', 30_000, false, '2025-03', 2],
    ['forced within 30 s', 1_000, true, '2025-03', 2],
    ['another month within 30 s', 1_000, false, '2025-02', 2],
  ])('%s', async (_t, elapsed, force, refMes, calls) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 2, 15, 10, 0, 0));
    const count = setup();
    expect(dashboardService.getCurrentRefMes()).toBe('2025-03');
    await dashboardService.getResumo();
    vi.setSystemTime(Date.now() + elapsed);
    const r = await dashboardService.getResumo(refMes, force);
    expect(r.refMes).toBe(refMes);
    expect(count()).toBe(calls);
  });

  it('does not reuse a summary of last month once the month has turned', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 2, 31, 23, 59, 50));
    const count = setup();
    await dashboardService.getResumo();
    vi.setSystemTime(new Date(2025, 3, 1, 0, 0, 5));
    expect((await dashboardService.getResumo()).refMes).toBe('2025-04');
    expect(count()).toBe(2);
  });

  it('fails with its own text, also when the service reports failure', async () => {
    stubFetch(() => ({ status: 200, body: { success: false, processMessage: 'x' } }));
    await expect(dashboardService.getResumo('2025-03')).rejects.toThrow('Falha ao carregar dados do dashboard');
    stubFetch(() => new TypeError('Failed to fetch'));
    await expect(dashboardService.getResumo('2025-03')).rejects.toThrow('Falha ao carregar dados do dashboard');
  });
});
