import { describe, expect, it } from 'vitest';
import { normalizeName } from './normalize';
import type { AuthState } from './authStore';
import { buildPermissionSets } from './permissions';
import { sessionView } from './session';
import type { ModuloAcesso, UsuarioSessao } from './authTypes';

const page = (desPagina: string, flgAcesso: string, controllerPagina = '') => ({
  codPagina: 1,
  codModulo: 0,
  desPagina,
  flgAcesso,
  controllerPagina,
});
const mod = (desModulo: string, ...lstPaginas: ReturnType<typeof page>[]): ModuloAcesso => ({
  codModulo: 0,
  desModulo,
  lstPaginas,
});

function stateFor(modules: ModuloAcesso[]): AuthState {
  const user: UsuarioSessao = { idUsuario: 1, nome: '', username: 'ana', lstModulos: modules };
  return { user, isAuthenticated: true, isLoading: false, error: null, ...buildPermissionSets(modules) } as AuthState;
}

describe('name normalisation', () => {
  it.each([
    ['Tabelas de Preço', 'tabelasdepreco'],
    ['tabelas de preco', 'tabelasdepreco'],
    ['TabelasdePreço', 'tabelasdepreco'],
    ['Access\tControl ', 'accesscontrol'],
    ['Conferência', 'conferencia'],
    [undefined, ''],
  ])('%s -> %s', (input, out) => expect(normalizeName(input)).toBe(out));
});

describe('session view permission checks', () => {
  const allN = stateFor([mod('Wash', page('Clientes', 'N'), page('Pedidos', 'N'))]);
  const mixed = stateFor([
    mod('Access Control', page('Dashboard', 'Y'), page('Usuários', 'E', 'Usuarios')),
    mod('Wash', page('Tabelas de Preço', 'q'), page('', 'E', 'Storage')),
  ]);

  it.each([
    [allN, 'Wash', undefined, true],
    [allN, 'Wash', 'Clientes', false],
    [allN, '', undefined, false],
    [mixed, 'access control', 'dashboard', true],
    [mixed, 'Wash', 'tabelas de preco', true],
    [mixed, 'Wash', 'Clientes', false],
  ])('hasPermission(%#)', (state, m, p, expected) => expect(sessionView(state).hasPermission(m, p)).toBe(expected));

  it('a page without a name but with a resource only grants the resource', () => {
    const v = sessionView(mixed);
    expect(v.hasControllerAccess('storage')).toBe(true);
    expect([...mixed.allowedPages].some((k) => k.endsWith('::'))).toBe(false);
    expect(v.canAccessModule('Usuarios')).toBe(true);
    expect(v.canAccessModule('Pagamentos')).toBe(false);
    expect(v.userName).toBe('ana');
  });
});
