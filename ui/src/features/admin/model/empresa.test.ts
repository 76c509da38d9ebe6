import { describe, expect, it } from 'vitest';
import { mascaraCnpj, mascaraTelefone, validarEmpresa, validarPerfil, type PerfilForm } from './empresa';

/** What the field shows after typing `digitos` one at a time, as the input would. */
const digitar = (mask: (v: string) => string, texto: string) => [...texto].reduce((campo, ch) => mask(campo + ch), '');

describe('CNPJ mask', () => {
  it.each([
    ['1', '1'],
    ['12', '12'],
    ['123', '12.3'],
    ['12345', '12.345'],
    ['123456', '12.345.6'],
    ['1234567', '12.345.67'],
    ['123456789', '12.345.678/9'],
    ['123456780001', '12.345.678/0001'],
    ['1234567800019', '12.345.678/0001-9'],
    ['12345678000199', '12.345.678/0001-99'],
    ['123456780001995', '12.345.678/0001-99'],
  ])('typing %s shows %s', (typed, shown) => {
    expect(digitar(mascaraCnpj, typed)).toBe(shown);
    expect(mascaraCnpj(typed)).toBe(shown);
  });

  it('keeps digits only, e.g. from a paste', () =>
    expect(mascaraCnpj('12.345.678/0001-99 x')).toBe('12.345.678/0001-99'));
});

describe('phone mask', () => {
  it.each([
    ['', ''],
    ['1', '(1'],
    ['11', '(11'],
    ['113', '(11) 3'],
    ['113333', '(11) 3333'],
    ['1133334', '(11) 3333-4'],
    ['1133334444', '(11) 3333-4444'],
    ['11987654321', '(11) 98765-4321'],
    ['119876543210', '(11) 98765-4321'],
  ])('typing %j shows %j', (typed, shown) => {
    expect(digitar(mascaraTelefone, typed)).toBe(shown);
    expect(mascaraTelefone(typed)).toBe(shown);
  });

  it('takes back the eleventh digit', () =>
    expect(mascaraTelefone('(11) 98765-4321'.slice(0, -1))).toBe('(11) 9876-5432'));
});

describe('company validation', () => {
  const base = { nome: 'Lavanderia', cnpj: '', email: '', telefone: '' };
  it.each([
    ['no name', { ...base, nome: '  ' }, 'Nome da empresa é obrigatório'],
    ['short CNPJ', { ...base, cnpj: '12.345.678/0001-9' }, 'CNPJ deve ter 14 dígitos'],
    ['full CNPJ', { ...base, cnpj: '12.345.678/0001-99' }, null],
    ['e-mail with a leading blank', { ...base, email: ' a@b.com' }, 'Email inválido'],
    ['nine-digit phone', { ...base, telefone: '(11) 3333-444' }, 'Telefone deve ter pelo menos 10 dígitos'],
    ['ten-digit phone', { ...base, telefone: '(11) 3333-4444' }, null],
    ['everything empty but the name', base, null],
  ])('%s', (_t, e, msg) => expect(validarEmpresa(e)).toBe(msg));
});

describe('profile validation', () => {
  const p = (over: Partial<PerfilForm>): PerfilForm => ({
    nome: 'Ana',
    email: 'ana@x.com',
    username: 'ana',
    novaSenha: '',
    confirmarSenha: '',
    ...over,
  });
  it.each([
    ['no name', p({ nome: ' ' }), 'Nome é obrigatório'],
    ['no e-mail', p({ email: '' }), 'Email é obrigatório'],
    ['e-mail with a leading blank', p({ email: ' ana@x.com' }), 'Email inválido'],
    [
      'short new password',
      p({ novaSenha: '12345', confirmarSenha: '12345' }),
      'Nova senha deve ter pelo menos 6 caracteres',
    ],
    ['confirmation differs', p({ novaSenha: '123456', confirmarSenha: '123457' }), 'As senhas não coincidem'],
    ['confirmation without a new password', p({ confirmarSenha: 'qualquer' }), null],
    ['no password change', p({}), null],
  ])('%s', (_t, f, msg) => expect(validarPerfil(f)).toBe(msg));
});
