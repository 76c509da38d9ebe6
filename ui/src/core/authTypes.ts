export interface PaginaAcesso {
  codPagina: number | string;
  codModulo: number;
  controllerPagina?: string | null;
  desPagina?: string | null;
  flgAcesso?: string | null;
  [extra: string]: unknown;
}

export interface ModuloAcesso {
  codModulo: number;
  desModulo?: string | null;
  lstPaginas?: PaginaAcesso[] | null;
  [extra: string]: unknown;
}

export interface UsuarioSessao {
  idUsuario?: number | string;
  nome?: string | null;
  username?: string | null;
  email?: string | null;
  lstModulos?: ModuloAcesso[] | null;
  [extra: string]: unknown;
}

export interface LoginCredentials {
  username: string;
  password: string;
  codigoEmpresa: string;
}
