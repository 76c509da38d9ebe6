import { describe, expect, it } from 'vitest';
import {
  CEP_ERRO_CONEXAO,
  CEP_NAO_ENCONTRADO,
  aplicarCep,
  clienteCreateBody,
  clienteFormOf,
  clienteUpdateBody,
  novoEndereco,
  validateCliente,
  vincularTabela,
  type ClienteForm,
} from './cliente';

function valido(patch: Partial<ClienteForm> = {}): ClienteForm {
  return {
    ...clienteFormOf(null),
    nome: 'Ana',
    celular: '(11) 98765-4321',
    lstTabelacoes: [{ codTabelacao: 1, flgPadrao: 'Y' }],
    ...patch,
  };
}

describe('validateCliente: first rule broken', () => {
  const end = (p: Partial<ReturnType<typeof novoEndereco>>) => ({
    ...novoEndereco(true),
    logradouro: 'R',
    bairro: 'B',
    cidade: 'C',
    ...p,
  });
  it.each([
    ['valid', {}, null],
    ['blank name', { nome: '  ' }, 'Nome é obrigatório'],
    ['email without dot after @', { email: 'ana@exemplo' }, 'Email inválido'],
    ['email with blank inside', { email: 'a na@x.com' }, 'Email inválido'],
    ['empty email is fine', { email: '' }, null],
    ['no mobile', { celular: ' ' }, 'Celular é obrigatório'],
    ['CPF of 10 digits, type F', { cpf: '1234567890' }, 'CPF deve ter 11 dígitos'],
    ['same CPF, type J with empty CNPJ', { cpf: '1234567890', flgTipoCliente: 'J' }, null],
    ['CNPJ of 13 digits, type J', { flgTipoCliente: 'J', cnpj: '1234567800019' }, 'CNPJ deve ter 14 dígitos'],
    ['no table', { lstTabelacoes: [] }, 'Adicione ao menos uma tabela de preços'],
    [
      'two defaults',
      {
        lstTabelacoes: [
          { codTabelacao: 1, flgPadrao: 'Y' },
          { codTabelacao: 2, flgPadrao: 'Y' },
        ],
      },
      'Exatamente uma tabela de preços deve ser marcada como padrão',
    ],
    ['address without street', { lstEnderecos: [end({ logradouro: ' ' })] }, 'Logradouro é obrigatório'],
    ['address without district', { lstEnderecos: [end({ bairro: '' })] }, 'Bairro é obrigatório'],
    ['address without city', { lstEnderecos: [end({ cidade: '' })] }, 'Cidade é obrigatória'],
  ])('%s', (_n, patch, expected) => {
    expect(validateCliente(valido(patch as Partial<ClienteForm>))).toBe(expected);
  });
});

describe('bodies', () => {
  it('create: documents and CEP as digits, no default address becomes the first, tables carry key and flag only', () => {
    const a = { ...novoEndereco(false), cep: '01310-100', logradouro: 'Av', bairro: 'B', cidade: 'SP' };
    const b = { ...novoEndereco(false), logradouro: 'R2', bairro: 'B', cidade: 'C' };
    const body = clienteCreateBody(
      valido({
        cpf: '123.456.789-09',
        cnpj: '',
        lstEnderecos: [a, b],
        lstTabelacoes: [{ codTabelacao: 3, flgPadrao: 'Y', desTabelacao: 'X' }],
      }),
    );
    expect(body.cpf).toBe('12345678909');
    expect(body.codCliente).toBe(0);
    expect(body.lstEnderecos.map((e) => [e.cep, e.flgEnderecoPadrao, e.codEndereco])).toEqual([
      ['01310100', 'Y', 0],
      ['', 'N', 0],
    ]);
    expect(body.lstEnderecos[0]).not.toHaveProperty('key');
    expect(body.lstTabelacoes).toEqual([{ codTabelacao: 3, flgPadrao: 'Y' }]);
  });

  it('update keeps stored address keys and the customer key', () => {
    const form = clienteFormOf({
      codCliente: 9,
      nome: 'Ana',
      celular: '1',
      cpf: '12345678909',
      lstEnderecos: [
        {
          codEndereco: 4,
          codCliente: 9,
          cep: '01310100',
          logradouro: 'R',
          numero: '',
          bairro: 'B',
          cidade: 'C',
          uf: '',
          complemento: '',
          flgEnderecoPadrao: 'Y',
          isActive: 'Y',
        },
      ],
      lstTabelacoes: [{ codTabelacao: 1, flgPadrao: 'Y', codCliente: 9, flgTipo: 'A' }],
    });
    expect(form.cpf).toBe('123.456.789-09');
    expect(form.lstEnderecos[0].uf).toBe('SP');
    const body = clienteUpdateBody({
      ...form,
      lstEnderecos: [...form.lstEnderecos, { ...novoEndereco(false), logradouro: 'N', bairro: 'B', cidade: 'C' }],
    });
    expect(body.cpf).toBe('12345678909');
    expect(body.lstEnderecos.map((e) => [e.codEndereco, e.codCliente])).toEqual([
      [4, 9],
      [0, 9],
    ]);
    expect(body.lstTabelacoes[0]).toEqual({ codTabelacao: 1, flgPadrao: 'Y', codCliente: 9, flgTipo: 'A' });
  });

  it('linking a table: first is the default, never twice', () => {
    let t = vincularTabela([], { recordId: 1, code: '1', description: 'Padrão' });
    t = vincularTabela(t, { recordId: 2, code: '2', description: 'Premium' });
    t = vincularTabela(t, { recordId: 2, code: '2', description: 'Premium' });
    expect(t).toEqual([
      { codTabelacao: 1, desTabelacao: 'Padrão', flgPadrao: 'Y' },
      { codTabelacao: 2, desTabelacao: 'Premium', flgPadrao: 'N' },
    ]);
  });
});

describe('postal-code answers find their row', () => {
  const rows = () => {
    const a = { ...novoEndereco(true), cep: '01310-100' };
    const b = { ...novoEndereco(false), cep: '20040-020' };
    return [a, b];
  };
  const paulista = { logradouro: 'Avenida Paulista', bairro: 'Bela Vista', localidade: 'São Paulo', uf: 'SP' };

  it('fills and locks the row asked for, even after an earlier row was removed', () => {
    const [a, b] = rows();
    const r = aplicarCep([b], b.key, '20040020', { ...paulista, uf: '' });
    expect(r?.enderecos[0]).toMatchObject({ logradouro: 'Avenida Paulista', cidade: 'São Paulo', uf: 'SP' });
    expect(r?.estado).toEqual({ locked: true });
    expect(aplicarCep([b], a.key, '01310100', paulista)).toBeNull(); // row gone
  });

  it('ignores an answer for a code the row no longer holds', () => {
    const [a, b] = rows();
    expect(aplicarCep([{ ...a, cep: '01310-999' }, b], a.key, '01310100', paulista)).toBeNull();
  });

  it.each([
    ['unreachable', null, CEP_ERRO_CONEXAO],
    ['unknown code', { erro: true }, CEP_NAO_ENCONTRADO],
    ['unknown code (text flag)', { erro: 'true' }, CEP_NAO_ENCONTRADO],
  ])('%s: error, not locked, address untouched', (_n, resposta, msg) => {
    const rs = rows();
    const r = aplicarCep(rs, rs[0].key, '01310100', resposta);
    expect(r?.estado).toEqual({ error: msg });
    expect(r?.enderecos[0].logradouro).toBe('');
  });
});
