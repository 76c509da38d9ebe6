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
