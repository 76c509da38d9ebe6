// Administration: users and permissions, company settings, dashboard.
export * as usuarioService from './api/usuarioService';
export * as permissaoService from './api/permissaoService';
export * as empresaConfigService from './api/empresaConfigService';
export * as dashboardService from './api/dashboardService';
export type { Usuario, UsuarioChanges } from './model/usuario';
export type { PermissaoPagina } from './model/permissoes';
export type { EmpresaConfig } from './model/empresa';
export { EMPRESA_PADRAO } from './model/empresa';
export type { DashboardResumo, DiaSerie } from './model/dashboard';

/** The screens the frame shows as pages, each fetched the first time it is shown. */
export const paginas = {
  Dashboard: () => import('./screens/Dashboard'),
  Usuarios: () => import('./screens/UsuariosPage'),
  Configuracoes: () => import('./screens/ConfiguracoesPage'),
};
