import { describe, expect, it } from 'vitest';
import { resolveNavigationShortcut } from './shortcuts';
import { visibleLabels, visibleMenu } from './menu';
import { sessionView } from '../core/session';
import { buildPermissionSets } from '../core/permissions';
import type { AuthState } from '../core/authStore';

const labels = ['Início', 'Clientes', 'Pedidos', 'Produtos'];
const key = (k: string, mods: { ctrl?: boolean; shift?: boolean; meta?: boolean } = { ctrl: true }) => ({
  key: k,
  ctrlKey: !!mods.ctrl,
  metaKey: !!mods.meta,
  shiftKey: !!mods.shift,
});

describe('frame navigation shortcuts', () => {
  it.each([
    ['Ctrl+1 opens the first item', key('1'), 'Pedidos', 'Início'],
    ['Meta+4 opens the fourth', key('4', { meta: true }), 'Início', 'Produtos'],
    ['Ctrl+5 beyond four items does nothing', key('5'), 'Início', null],
    ['a digit without Ctrl does nothing', key('2', {}), 'Início', null],
    ['Ctrl+I opens Configurações', key('I'), 'Início', 'Configurações'],
    ['Ctrl+Tab goes to the next', key('Tab'), 'Clientes', 'Pedidos'],
    ['Ctrl+Tab wraps from the last to the first', key('Tab'), 'Produtos', 'Início'],
    ['Ctrl+Shift+Tab wraps from the first to the last', key('Tab', { ctrl: true, shift: true }), 'Início', 'Produtos'],
    ['Ctrl+Tab off the menu does nothing', key('Tab'), 'Configurações', null],
  ])('%s', (_n, e, current, target) => {
    const action = resolveNavigationShortcut(e, labels, current);
    expect(action?.page ?? null).toBe(target);
  });
});

describe('visible menu', () => {
  it('shows granted items, the Início fallback for Dashboard, and keeps empty section titles', () => {
    const granted = new Set(['Wash::Pedidos']);
    const sections = visibleMenu((m, p) => granted.has(`${m}::${p}`));
    expect(sections.map((s) => s.title)).toEqual(['Access Control', 'Wash']);
    expect(visibleLabels(sections)).toEqual(['Início', 'Pedidos']);
  });

  it('shows what the screens would open: the session view decides with the same access level', () => {
    // "Clientes" granted through its resource name, "Pedidos" found in another module, "Produtos" refused.
    const lstModulos = [
      {
        codModulo: 0,
        desModulo: 'Wash',
        lstPaginas: [
          { codPagina: 5, codModulo: 0, desPagina: 'Cadastro', controllerPagina: 'Clientes', flgAcesso: 'E' },
        ],
      },
      {
        codModulo: 0,
        desModulo: 'Outros',
        lstPaginas: [
          { codPagina: 7, codModulo: 0, desPagina: 'Pedidos', flgAcesso: 'Q' },
          { codPagina: 8, codModulo: 0, desPagina: 'Produtos', flgAcesso: 'N' },
        ],
      },
    ];
    const state = {
      user: { idUsuario: 1, lstModulos },
      isAuthenticated: true,
      ...buildPermissionSets(lstModulos),
    } as AuthState;
    expect(visibleLabels(visibleMenu(sessionView(state).hasPermission))).toEqual(['Início', 'Clientes', 'Pedidos']);
  });
});
