import { describe, expect, it } from 'vitest';
import {
  comPaginaPermissoes,
  concederConsulta,
  linhasParaEnvio,
  marcaBotao,
  proximoNivel,
  type BotaoAcesso,
  type PermissaoPagina,
} from './permissoes';
import type { ModuloAcesso } from '../../../core/authTypes';

describe('permission buttons', () => {
  it.each<[BotaoAcesso, string | null | undefined, string]>([
    ['view', 'N', 'Q'],
    ['view', 'Q', 'N'],
    ['view', 'E', 'Q'],
    ['view', undefined, 'Q'],
    ['view', null, 'Q'],
    ['edit', 'N', 'E'],
    ['edit', 'Q', 'E'],
    ['edit', 'E', 'N'],
    ['edit', '', 'E'],
    ['none', 'N', 'N'],
    ['none', 'Q', 'N'],
    ['none', 'E', 'N'],
  ])('%s from %j -> %s', (botao, de, para) => expect(proximoNivel(botao, de)).toBe(para));

  it('clicking view twice brings a page back to N', () => {
    expect(proximoNivel('view', proximoNivel('view', 'N'))).toBe('N');
  });

  it.each<[string, [string, string, string]]>([
    ['Q', ['full', 'light', 'off']],
    ['E', ['light', 'full', 'off']],
    ['N', ['off', 'off', 'full']],
  ])('marks at %s', (nivel, [view, edit, none]) => {
    expect([marcaBotao('view', nivel), marcaBotao('edit', nivel), marcaBotao('none', nivel)]).toEqual([
      view,
      edit,
      none,
    ]);
  });
});

const row = (
  codPagina: number,
  desPagina: string,
  flgAcesso?: string | null,
  extra: Partial<PermissaoPagina> = {},
): PermissaoPagina => ({
  codPagina,
  desPagina,
  desModulo: 'Wash',
  nome: desPagina,
  flgAcesso,
  ...extra,
});

const adminModules: ModuloAcesso[] = [
  {
    codModulo: 2,
    desModulo: 'Wash',
    lstPaginas: [{ codPagina: 5, codModulo: 2, desPagina: 'Clientes', flgAcesso: 'E' }],
  },
  {
    codModulo: 1,
    desModulo: 'Access Control',
    lstPaginas: [{ codPagina: 4, codModulo: 1, desPagina: 'Permissões', flgAcesso: 'E' }],
  },
  {
    codModulo: 9,
    desModulo: 'Outro',
    lstPaginas: [{ codPagina: 99, codModulo: 9, desPagina: 'permissoes', flgAcesso: 'E' }],
  },
];

describe('permissions page row', () => {
  it('is appended at N from the first of the administrator modules that holds it', () => {
    const out = comPaginaPermissoes([row(5, 'Clientes', 'Q')], adminModules);
    expect(out).toHaveLength(2);
    expect(out[1]).toEqual({
      codPagina: 4,
      flgAcesso: 'N',
      nome: 'Permissões',
      desPagina: 'Permissões',
      desModulo: 'Access Control',
    });
  });

  it.each([
    ['rows already hold it (any accent, case or blanks)', [row(1, ' PERMISSOES ', 'E')]],
    ['a row already has its key', [row(4, 'Outra coisa', 'E')]],
  ])('is not appended when %s', (_t, rows) => {
    expect(comPaginaPermissoes(rows, adminModules)).toBe(rows);
  });

  it('is not appended when the administrator has no such page', () => {
    const rows = [row(5, 'Clientes', 'Q')];
    expect(comPaginaPermissoes(rows, adminModules.slice(0, 1))).toBe(rows);
  });

  it('is not sent when left untouched', () => {
    const rows = comPaginaPermissoes([row(5, 'Clientes', 'Q')], adminModules);
    expect(linhasParaEnvio(rows, new Set([5])).map((r) => r.codPagina)).toEqual([5]);
  });
});

describe('Conceder acesso and the rows sent', () => {
  it('changes and marks only rows without access', () => {
    const rows = [row(1, 'A', 'N'), row(2, 'B', 'Q'), row(3, 'C', 'E'), row(4, 'D', null)];
    const r = concederConsulta(rows, new Set([3]));
    expect(r.rows.map((x) => x.flgAcesso)).toEqual(['Q', 'Q', 'E', 'Q']);
    expect([...r.alteradas].sort()).toEqual([1, 3, 4]);
  });

  it('sends only changed rows in the service shape', () => {
    const rows = [
      row(1, 'Clientes', 'Q', { nome: '', createdAt: '2025-01-01T00:00:00Z', updatedBy: 'admin' }),
      row(2, 'Pedidos', undefined),
      row(3, 'Produtos', 'E'),
    ];
    expect(linhasParaEnvio(rows, new Set([1, 2]))).toEqual([
      {
        codPagina: 1,
        flgAcesso: 'Q',
        nome: 'Clientes',
        desPagina: 'Clientes',
        desModulo: 'Wash',
        createdAt: '2025-01-01T00:00:00Z',
        updatedBy: 'admin',
      },
      { codPagina: 2, flgAcesso: 'N', nome: 'Pedidos', desPagina: 'Pedidos', desModulo: 'Wash' },
    ]);
  });
});
