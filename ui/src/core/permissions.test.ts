import { describe, expect, it } from 'vitest';
import { accessLevel, buildPermissionSets, permissionsFor } from './permissions';
import { sessionView } from './session';
import type { AuthState } from './authStore';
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

describe('access level of a page', () => {
  const cases: [string, ModuloAcesso[], string, string, string][] = [
    ['no modules', [], 'Wash', 'Clientes', 'N'],
    ['edit flag', [mod('Wash', page('Clientes', 'E'))], 'Wash', 'Clientes', 'E'],
    ['view flag', [mod('Wash', page('Clientes', 'Q'))], 'Wash', 'Clientes', 'Q'],
    ['flags compare upper-cased', [mod('Wash', page('Clientes', 'e'))], 'Wash', 'Clientes', 'E'],
    ['Y only counts as view', [mod('Wash', page('Clientes', 'Y'))], 'Wash', 'Clientes', 'Q'],
    ['names compare normalised', [mod('wash', page('tabelas de preco', 'E'))], 'Wash', 'Tabelas de Preço', 'E'],
    ['matched by resource name', [mod('Wash', page('Cadastro', 'E', 'Clientes'))], 'Wash', 'Clientes', 'E'],
    ['found in another module by the second pass', [mod('Outros', page('Clientes', 'E'))], 'Wash', 'Clientes', 'E'],
    [
      'Q in one module, E later',
      [mod('Wash', page('Clientes', 'Q')), mod('Wash', page('Clientes', 'E'))],
      'Wash',
      'Clientes',
      'E',
    ],
    ['N stays N', [mod('Wash', page('Clientes', 'N'))], 'Wash', 'Clientes', 'N'],
    ['another page of the module gives nothing', [mod('Wash', page('Pedidos', 'E'))], 'Wash', 'Clientes', 'N'],
  ];
  it.each(cases)('%s; the session view (menu, frame) agrees with the screens', (_n, modules, m, p, level) => {
    const s = stateFor(modules);
    expect(accessLevel(s.user, s.allowedPages, m, p)).toBe(level);
    expect(sessionView(s).hasPermission(m, p)).toBe(level !== 'N');
  });

  it('gives nothing without a user', () =>
    expect(accessLevel(null, new Set(['wash::clientes']), 'Wash', 'Clientes')).toBe('N'));

  it.each([
    ['N', { canView: false, canAdd: false, canEdit: false, canDelete: false }],
    ['Q', { canView: true, canAdd: false, canEdit: false, canDelete: false }],
    ['E', { canView: true, canAdd: true, canEdit: true, canDelete: true }],
  ] as const)('level %s gives its capabilities', (level, caps) =>
    expect(permissionsFor(level)).toEqual({ ...caps, accessLevel: level }),
  );
});
