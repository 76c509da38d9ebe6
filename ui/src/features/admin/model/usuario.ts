// Users: the record, the user dialog's rules and the body of an update.

export type FlagAtivo = 'Y' | 'N';

export interface Usuario {
  idUsuario: number;
  nome: string;
  email: string;
  username: string;
  isActive: FlagAtivo | string;
  createdAt?: string | null;
  updatedAt?: string | null;
  updatedBy?: string | null;
  roles?: unknown;
}

/** What the user dialog edits; the password is never read back. */
export interface UsuarioForm {
  nome: string;
  email: string;
  username: string;
  password: string;
  isActive: FlagAtivo;
  roles?: unknown;
}

/** The fields an update may change; anything left out keeps the stored value. */
export interface UsuarioChanges {
  nome?: string;
  email?: string;
  username?: string;
  isActive?: FlagAtivo | string;
  password?: string;
}

export interface UsuarioUpdateBody {
  idUsuario: number;
  nome: string;
  email: string;
  username: string;
  isActive: string;
  senhaHash?: string;
  createdAt?: string;
  updatedAt?: string;
  updatedBy?: string;
}

export interface UsuarioCreateBody {
  nome: string;
  username: string;
  email: string;
  desSenha: string;
  isActive: string;
  roles?: unknown;
}

export const MIN_SENHA = 6;

// Something without blanks or "@", "@", the same, a dot, the same: the whole text.
const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isEmailValido(email: string): boolean {
  return EMAIL_RE.test(email);
}

/** The first broken rule of the user dialog, or null. */
export function validarUsuario(form: UsuarioForm, novo: boolean): string | null {
  if (!form.nome.trim()) return 'Nome é obrigatório';
  if (!form.email.trim()) return 'Email é obrigatório';
  if (!isEmailValido(form.email.trim())) return 'Email inválido';
  if (!form.username.trim()) return 'Username é obrigatório';
  if (novo && !form.password.trim()) return 'Senha é obrigatória para novo usuário';
  if (form.password && form.password.length < MIN_SENHA) return `Senha deve ter no mínimo ${MIN_SENHA} caracteres`;
  return null;
}

export function createBody(form: UsuarioForm): UsuarioCreateBody {
  const body: UsuarioCreateBody = {
    nome: form.nome,
    username: form.username,
    email: form.email,
    desSenha: form.password,
    isActive: form.isActive,
  };
  if (form.roles !== undefined && form.roles !== null && form.roles !== '') body.roles = form.roles;
  return body;
}

/** The update a dialog asks for: the password only when one was typed. */
export function changesFromForm(form: UsuarioForm): UsuarioChanges {
  const changes: UsuarioChanges = {
    nome: form.nome,
    email: form.email,
    username: form.username,
    isActive: form.isActive,
  };
  if (form.password) changes.password = form.password;
  return changes;
}

/**
 * The PUT body: each field from the changes when given, else from the record read; a password
 * only when it is not blank, and the bookkeeping fields sent back as read.
 */
export function mergeUsuarioUpdate(
  current: Usuario,
  changes: UsuarioChanges,
  idUsuario: number = current.idUsuario,
): UsuarioUpdateBody {
  const body: UsuarioUpdateBody = {
    idUsuario,
    nome: changes.nome ?? current.nome,
    email: changes.email ?? current.email,
    username: changes.username ?? current.username,
    isActive: changes.isActive ?? current.isActive,
  };
  if (changes.password && changes.password.trim()) body.senhaHash = changes.password;
  for (const key of ['createdAt', 'updatedAt', 'updatedBy'] as const) {
    const value = current[key];
    if (value !== undefined && value !== null) body[key] = value;
  }
  return body;
}

export const usuarioVazio = (): UsuarioForm => ({ nome: '', email: '', username: '', password: '', isActive: 'Y' });

export function formDeUsuario(u: Usuario | null | undefined): UsuarioForm {
  if (!u) return usuarioVazio();
  return {
    nome: u.nome ?? '',
    email: u.email ?? '',
    username: u.username ?? '',
    password: '',
    isActive: u.isActive === 'N' ? 'N' : 'Y',
  };
}
