import { describe, expect, it } from 'vitest';
import { isEmailValido, mergeUsuarioUpdate, validarUsuario, type Usuario, type UsuarioForm } from './usuario';

const stored: Usuario = {
  idUsuario: 7,
  nome: 'Ana Souza',
  email: 'ana@x.com',
  username: 'ana',
  isActive: 'Y',
  createdAt: '2025-01-01T10:00:00Z',
  updatedAt: '2025-02-01T10:00:00Z',
  updatedBy: 'admin',
};

describe('merged update body', () => {
  it.each([
    ['no password', {}, undefined],
    ['empty password', { password: '' }, undefined],
    ['six blanks', { password: '      ' }, undefined],
    ['real password', { password: 'nova-senha' }, 'nova-senha'],
    ['password kept as typed', { password: ' abc def ' }, ' abc def '],
  ])('%s', (_t, changes, senha) => {
    const body = mergeUsuarioUpdate(stored, changes);
    expect(body.senhaHash).toBe(senha);
    expect('senhaHash' in body).toBe(senha !== undefined);
  });

  it('takes each field from the changes when given, else from the record read', () => {
    expect(mergeUsuarioUpdate(stored, { nome: 'Ana B', isActive: 'N' })).toEqual({
      idUsuario: 7,
      nome: 'Ana B',
      email: 'ana@x.com',
      username: 'ana',
      isActive: 'N',
      createdAt: '2025-01-01T10:00:00Z',
      updatedAt: '2025-02-01T10:00:00Z',
      updatedBy: 'admin',
    });
  });

  it('sends the bookkeeping fields only when the record has them, and the key asked for', () => {
    const bare: Usuario = { idUsuario: 3, nome: 'B', email: 'b@x.com', username: 'b', isActive: 'Y', updatedBy: null };
    const body = mergeUsuarioUpdate(bare, { email: '' }, 3);
    expect(Object.keys(body).sort()).toEqual(['email', 'idUsuario', 'isActive', 'nome', 'username']);
    // An empty text is still a given value.
    expect(body.email).toBe('');
  });
});

describe('e-mail rule', () => {
  it.each([
    ['a@b.c', true],
    ['ana.souza@lavanderia.com.br', true],
    ['a@b.c.d', true],
    ['a@b', false],
    ['@b.c', false],
    ['a@.c', false],
    ['a@b.', false],
    ['a b@c.d', false],
    [' a@b.c', false],
    ['a@b.c ', false],
    ['a@@b.c', false],
    ['', false],
  ])('%j -> %s', (email, ok) => expect(isEmailValido(email)).toBe(ok));
});

describe('user dialog validation', () => {
  const form = (over: Partial<UsuarioForm>): UsuarioForm => ({
    nome: 'Ana',
    email: 'ana@x.com',
    username: 'ana',
    password: 'segredo',
    isActive: 'Y',
    ...over,
  });
  it.each([
    ['blank name', form({ nome: '   ' }), true, 'Nome é obrigatório'],
    ['blank e-mail', form({ email: ' ' }), true, 'Email é obrigatório'],
    ['bad e-mail', form({ email: 'ana@x' }), true, 'Email inválido'],
    ['e-mail with blanks around is trimmed', form({ email: ' ana@x.com ' }), true, null],
    ['blank username', form({ username: '' }), true, 'Username é obrigatório'],
    ['new user without password', form({ password: '' }), true, 'Senha é obrigatória para novo usuário'],
    ['new user with six blanks', form({ password: '      ' }), true, 'Senha é obrigatória para novo usuário'],
    ['five characters', form({ password: 'abcde' }), true, 'Senha deve ter no mínimo 6 caracteres'],
    ['edit, empty password', form({ password: '' }), false, null],
    ['edit, six blanks pass the length rule', form({ password: '      ' }), false, null],
    ['edit, five characters', form({ password: '12345' }), false, 'Senha deve ter no mínimo 6 caracteres'],
    ['first broken rule only', form({ nome: '', email: '' }), true, 'Nome é obrigatório'],
  ])('%s', (_t, f, novo, msg) => expect(validarUsuario(f, novo)).toBe(msg));
});
