// Administration: users and permissions, company settings, dashboard.
export * as usuarioService from './api/usuarioService';
export * as empresaConfigService from './api/empresaConfigService';
