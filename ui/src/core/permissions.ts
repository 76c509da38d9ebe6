import { GRANT_FLAGS, normalizeName, pageKey } from './normalize';
import type { ModuloAcesso, UsuarioSessao } from './authTypes';

// The user's page rights in one place. The auth store builds its sets here (at login, at restore
// and after each permission sync, through `setUser`); every page check, the menu's and the
// session view's `hasPermission` as much as the screens' `usePagePermissions`, is `accessLevel`.

export type AccessLevel = 'N' | 'Q' | 'E';

export interface PagePermissions {
  canView: boolean;
  canAdd: boolean;
  canEdit: boolean;
  canDelete: boolean;
  accessLevel: AccessLevel;
}

export interface PermissionSets {
  /** Normalised `controllerPagina` of every granted page. */
  allowedControllers: Set<string>;
  /** `pageKey(desModulo, desPagina)` of every granted page ("Y", "E" or "Q"). */
  allowedPages: Set<string>;
}

/** The granted pages and resources of `modules`, as the auth store keeps them. */
export function buildPermissionSets(modules: ModuloAcesso[] | null | undefined): PermissionSets {
  const controllers = new Set<string>();
  const pages = new Set<string>();
  for (const mod of modules ?? []) {
    for (const page of mod.lstPaginas ?? []) {
      const flag = (page.flgAcesso ?? '').toUpperCase();
      if (!GRANT_FLAGS.has(flag)) continue;
      if (page.controllerPagina) controllers.add(normalizeName(page.controllerPagina));
      if (page.desPagina) pages.add(pageKey(mod.desModulo, page.desPagina));
    }
  }
  return { allowedControllers: controllers, allowedPages: pages };
}

/**
 * The user's level on page `page` of module `module`: "E" edit, "Q" view only, "N" none.
 * First the module's own pages (by page or resource name), then the page in any module; a page
 * granted with "Y" (found only in `allowedPages`) gives view.
 */
export function accessLevel(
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
        normalizeName(p.desPagina) === P || normalizeName(p.controllerPagina) === P || normalizeName(p.desPagina) === M,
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
