import { useAuthStore } from './authStore';
import { accessLevel, permissionsFor, type AccessLevel, type PagePermissions } from './permissions';

export type { AccessLevel, PagePermissions };

export function usePagePermissions(module: string, page: string): PagePermissions {
  const user = useAuthStore((s) => s.user);
  const allowedPages = useAuthStore((s) => s.allowedPages);
  return permissionsFor(accessLevel(user, allowedPages, module, page));
}

export default usePagePermissions;
