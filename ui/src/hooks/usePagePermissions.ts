import { useAuthStore } from '../core/authStore';
import { normalizeName } from '../core/normalize';
import type { UsuarioSessao } from '../types/auth';

export type AccessLevel = 'N' | 'Q' | 'E';

export interface PagePermissions {
  canView: boolean;
  canAdd: boolean;
  canEdit: boolean;
  canDelete: boolean;
  accessLevel: AccessLevel;
}

export function resolveAccessLevel(
  user: UsuarioSessao | null | undefined,
  allowedPages: Set<string>,
  module: string,
  page: string,
): AccessLevel {
  if (!user?.lstModulos) return 'N';
  const M = normalizeName(module);
  const P = normalizeName(page);
  let level: AccessLevel = 'N';

  for (const mod of user.lstModulos) {
    const name = normalizeName(mod.desModulo);
    if (name !== M && name !== P) continue;
    const hit = (mod.lstPaginas ?? []).find(
      (p) =>
        normalizeName(p.desPagina) === P ||
        normalizeName(p.controllerPagina) === P ||
        normalizeName(p.desPagina) === M,
    );
    const flag = (hit?.flgAcesso ?? '').toUpperCase();
    if (flag === 'E') return 'E';
    if (flag === 'Q') level = 'Q';
  }

  if (level === 'N') {
    for (const mod of user.lstModulos) {
      const hit = (mod.lstPaginas ?? []).find(
        (p) => normalizeName(p.desPagina) === P || normalizeName(p.controllerPagina) === P,
      );
      const flag = (hit?.flgAcesso ?? '').toUpperCase();
      if (flag === 'E') return 'E';
      if (flag === 'Q') level = 'Q';
    }
  }

  if (
    level === 'N' &&
    (allowedPages.has(`${M}::${P}`) || allowedPages.has(`${P}::${P}`) || allowedPages.has(`${M}::${M}`))
  ) {
    level = 'Q';
  }
  return level;
}

export function permissionsFor(level: AccessLevel): PagePermissions {
  const edit = level === 'E';
  return { canView: level !== 'N', canAdd: edit, canEdit: edit, canDelete: edit, accessLevel: level };
}

export function usePagePermissions(module: string, page: string): PagePermissions {
  const user = useAuthStore((s) => s.user);
  const allowedPages = useAuthStore((s) => s.allowedPages);
  return permissionsFor(resolveAccessLevel(user, allowedPages, module, page));
}

export default usePagePermissions;
