// The company record, its masks and the rules of the company and profile tabs.
import { isEmailValido, MIN_SENHA } from './usuario';
import { digitosTelefone } from '../../../shared/documentos';

export interface EmpresaConfig {
  id: number;
  nome: string;
  cnpj: string;
  endereco: string;
  cidade: string;
  uf: string;
  telefone: string;
  email: string;
  logoUrl: string;
}

export const EMPRESA_PADRAO: Readonly<EmpresaConfig> = Object.freeze({
  id: 0,
  nome: '',
  cnpj: '',
  endereco: '',
  cidade: '',
  uf: '',
  telefone: '',
  email: '',
  logoUrl: '',
});

export const UFS = [
  'AC',
  'AL',
  'AM',
  'AP',
  'BA',
  'CE',
  'DF',
  'ES',
  'GO',
  'MA',
  'MG',
  'MS',
  'MT',
  'PA',
  'PB',
  'PE',
  'PI',
  'PR',
  'RJ',
  'RN',
  'RO',
  'RR',
  'RS',
  'SC',
  'SE',
  'SP',
  'TO',
] as const;

const digitos = (v: string) => v.replace(/\D/g, '');

// The fields have no maxLength: a pasted "CNPJ 12.345.678/0001-95" or "+55 (11) 3333-4444" keeps
// its digits, which the masks then cut to length.

/** 12.345.678/0001-99, built up as the digits are typed. */
export function mascaraCnpj(valor: string): string {
  const d = digitos(valor).slice(0, 14);
  const sep: Record<number, string> = { 2: '.', 5: '.', 8: '/', 12: '-' };
  let out = '';
  for (let i = 0; i < d.length; i++) out += (sep[i] ?? '') + d[i];
  return out;
}

/** (11) 3333-4444 with ten digits, (11) 98765-4321 with eleven. */
export function mascaraTelefone(valor: string): string {
  const d = digitosTelefone(valor).slice(0, 11);
  if (!d) return '';
  if (d.length <= 2) return `(${d}`;
  const resto = d.slice(2);
  const corte = d.length === 11 ? 5 : 4;
  const numero = resto.length > corte ? `${resto.slice(0, corte)}-${resto.slice(corte)}` : resto;
  return `(${d.slice(0, 2)}) ${numero}`;
}

/** A record as read: every text present, so the form never holds undefined. */
export function normalizarEmpresa(
  data: Partial<Record<keyof EmpresaConfig, unknown>> | null | undefined,
): EmpresaConfig {
  const r = { ...EMPRESA_PADRAO };
  if (!data) return r;
  r.id = Number(data.id) || 0;
  for (const k of ['nome', 'cnpj', 'endereco', 'cidade', 'uf', 'telefone', 'email', 'logoUrl'] as const) {
    const v = data[k];
    r[k] = typeof v === 'string' ? v : v == null ? '' : String(v);
  }
  return r;
}

export function validarEmpresa(e: Partial<EmpresaConfig>): string | null {
  if (!e.nome || !e.nome.trim()) return 'Nome da empresa é obrigatório';
  if (e.cnpj && digitos(e.cnpj).length !== 14) return 'CNPJ deve ter 14 dígitos';
  if (e.email && !isEmailValido(e.email)) return 'Email inválido';
  if (e.telefone && digitos(e.telefone).length < 10) return 'Telefone deve ter pelo menos 10 dígitos';
  return null;
}

export interface PerfilForm {
  nome: string;
  email: string;
  username: string;
  novaSenha: string;
  confirmarSenha: string;
}

export function validarPerfil(p: PerfilForm): string | null {
  if (!p.nome.trim()) return 'Nome é obrigatório';
  if (!p.email.trim()) return 'Email é obrigatório';
  if (!isEmailValido(p.email)) return 'Email inválido';
  if (p.novaSenha && p.novaSenha.length < MIN_SENHA) return `Nova senha deve ter pelo menos ${MIN_SENHA} caracteres`;
  if (p.novaSenha && p.novaSenha !== p.confirmarSenha) return 'As senhas não coincidem';
  return null;
}
