import { maskCEP, maskCNPJ, maskCPF, onlyDigits } from './masks';

export interface Endereco {
  codEndereco: number;
  codCliente: number;
  cep: string;
  logradouro: string;
  numero: string;
  bairro: string;
  cidade: string;
  uf: string;
  complemento: string;
  flgEnderecoPadrao: string;
  isActive: string;
}

export interface ClienteTabelacao {
  codTabelacao: number;
  flgPadrao: string;
  desTabelacao?: string;
  codCliente?: number;
  flgTipo?: string;
}

export interface Cliente {
  codCliente: number;
  nome: string;
  flgTipoCliente: string;
  cpf: string;
  cnpj: string;
  dtaNascimento: string;
  telefone: string;
  celular: string;
  email: string;
  creditos: number;
  isActive: string;
  lstEnderecos: Endereco[];
  lstTabelacoes: ClienteTabelacao[];
}

export interface OpcaoFiltro {
  recordId: number;
  code: string;
  description: string;
  details?: string;
}

export const UFS = [
  'AC',
  'AL',
  'AP',
  'AM',
  'BA',
  'CE',
  'DF',
  'ES',
  'GO',
  'MA',
  'MT',
  'MS',
  'MG',
  'PA',
  'PB',
  'PR',
  'PE',
  'PI',
  'RJ',
  'RN',
  'RS',
  'RO',
  'RR',
  'SC',
  'SP',
  'SE',
  'TO',
] as const;

export const TIPOS_CLIENTE = [
  { value: 'F', label: 'Pessoa Física' },
  { value: 'J', label: 'Pessoa Jurídica' },
];

/** An address in the dialog, with a key of its own so answers find their row after moves. */
export interface EnderecoForm extends Endereco {
  key: string;
}

export interface ClienteForm extends Omit<Cliente, 'lstEnderecos'> {
  lstEnderecos: EnderecoForm[];
}

let seq = 0;
export function novaChave(): string {
  seq += 1;
  return `end-${seq}`;
}

export function novoEndereco(primeiro: boolean): EnderecoForm {
  return {
    key: novaChave(),
    codEndereco: 0,
    codCliente: 0,
    cep: '',
    logradouro: '',
    numero: '',
    bairro: '',
    cidade: '',
    uf: 'SP',
    complemento: '',
    flgEnderecoPadrao: primeiro ? 'Y' : 'N',
    isActive: 'Y',
  };
}

const txt = (v: unknown) => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));

/** The birth date as the date field edits it, whatever form the service sent. */
export function dataISO(v: unknown): string {
  const s = txt(v);
  const m = /^(\d{4}-\d{2}-\d{2})/.exec(s);
  if (m) return m[1];
  const br = /^(\d{2})\/(\d{2})\/(\d{4})/.exec(s);
  return br ? `${br[3]}-${br[2]}-${br[1]}` : '';
}

export function clienteFormOf(c?: Partial<Cliente> | null): ClienteForm {
  if (!c) {
    return {
      codCliente: 0,
      nome: '',
      flgTipoCliente: 'F',
      cpf: '',
      cnpj: '',
      dtaNascimento: '',
      telefone: '',
      celular: '',
      email: '',
      creditos: 0,
      isActive: 'Y',
      lstEnderecos: [],
      lstTabelacoes: [],
    };
  }
  return {
    codCliente: c.codCliente ?? 0,
    nome: txt(c.nome),
    flgTipoCliente: txt(c.flgTipoCliente) || 'F',
    cpf: maskCPF(c.cpf),
    cnpj: maskCNPJ(c.cnpj),
    dtaNascimento: dataISO(c.dtaNascimento),
    telefone: txt(c.telefone),
    celular: txt(c.celular),
    email: txt(c.email),
    creditos: typeof c.creditos === 'number' ? c.creditos : Number(c.creditos) || 0,
    isActive: txt(c.isActive) || 'Y',
    lstEnderecos: (c.lstEnderecos ?? []).map((e) => ({
      key: novaChave(),
      codEndereco: e.codEndereco ?? 0,
      codCliente: e.codCliente ?? c.codCliente ?? 0,
      cep: maskCEP(e.cep),
      logradouro: txt(e.logradouro),
      numero: txt(e.numero),
      bairro: txt(e.bairro),
      cidade: txt(e.cidade),
      uf: txt(e.uf) || 'SP',
      complemento: txt(e.complemento),
      flgEnderecoPadrao: txt(e.flgEnderecoPadrao) || 'N',
      isActive: txt(e.isActive) || 'Y',
    })),
    lstTabelacoes: (c.lstTabelacoes ?? []).map((t) => ({ ...t })),
  };
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The first rule broken, in the order the dialog checks them; null when the form may be saved. */
export function validateCliente(f: ClienteForm): string | null {
  if (!f.nome.trim()) return 'Nome é obrigatório';
  const email = f.email.trim();
  if (email && !EMAIL.test(email)) return 'Email inválido';
  if (!f.celular.trim()) return 'Celular é obrigatório';
  if (f.flgTipoCliente === 'F' && f.cpf && onlyDigits(f.cpf).length !== 11) return 'CPF deve ter 11 dígitos';
  if (f.flgTipoCliente === 'J' && f.cnpj && onlyDigits(f.cnpj).length !== 14) return 'CNPJ deve ter 14 dígitos';
  if (f.lstTabelacoes.length === 0) return 'Adicione ao menos uma tabela de preços';
  if (f.lstTabelacoes.filter((t) => t.flgPadrao === 'Y').length !== 1)
    return 'Exatamente uma tabela de preços deve ser marcada como padrão';
  for (const e of f.lstEnderecos) {
    if (!e.logradouro.trim()) return 'Logradouro é obrigatório';
    if (!e.bairro.trim()) return 'Bairro é obrigatório';
    if (!e.cidade.trim()) return 'Cidade é obrigatória';
  }
  return null;
}

/** With addresses and none marked default, the first becomes the default. */
export function garantirEnderecoPadrao<T extends { flgEnderecoPadrao: string }>(lst: readonly T[]): T[] {
  if (lst.length === 0 || lst.some((e) => e.flgEnderecoPadrao === 'Y')) return [...lst];
  return lst.map((e, i) => ({ ...e, flgEnderecoPadrao: i === 0 ? 'Y' : 'N' }));
}

/** Makes one entry the only default. */
export function marcarUnico<T>(lst: readonly T[], index: number, campo: keyof T): T[] {
  return lst.map((e, i) => ({ ...e, [campo]: i === index ? 'Y' : 'N' }));
}

function enderecoBody(e: EnderecoForm, codCliente: number, novo: boolean): Endereco {
  return {
    codEndereco: novo ? 0 : (e.codEndereco ?? 0),
    codCliente,
    logradouro: e.logradouro ?? '',
    numero: e.numero ?? '',
    bairro: e.bairro ?? '',
    cidade: e.cidade ?? '',
    uf: e.uf ?? '',
    cep: onlyDigits(e.cep),
    complemento: e.complemento ?? '',
    flgEnderecoPadrao: e.flgEnderecoPadrao || 'N',
    isActive: e.isActive || 'Y',
  };
}

export function clienteCreateBody(f: ClienteForm): Cliente {
  return {
    codCliente: 0,
    nome: f.nome,
    telefone: f.telefone ?? '',
    celular: f.celular,
    email: f.email,
    cpf: onlyDigits(f.cpf),
    cnpj: onlyDigits(f.cnpj),
    flgTipoCliente: f.flgTipoCliente,
    creditos: f.creditos,
    dtaNascimento: f.dtaNascimento ?? '',
    isActive: f.isActive,
    lstEnderecos: garantirEnderecoPadrao(f.lstEnderecos).map((e) => enderecoBody(e, 0, true)),
    lstTabelacoes: f.lstTabelacoes.map((t) => ({ codTabelacao: t.codTabelacao, flgPadrao: t.flgPadrao })),
  };
}

export function clienteUpdateBody(f: ClienteForm): Cliente {
  return {
    ...f,
    cpf: f.cpf ? onlyDigits(f.cpf) : f.cpf,
    cnpj: f.cnpj ? onlyDigits(f.cnpj) : f.cnpj,
    lstEnderecos: garantirEnderecoPadrao(f.lstEnderecos).map((e) => enderecoBody(e, f.codCliente, false)),
    lstTabelacoes: f.lstTabelacoes.map((t) => ({ ...t })),
  };
}

/** Links a table option once; the first linked table becomes the default. */
export function vincularTabela(lst: readonly ClienteTabelacao[], opcao: OpcaoFiltro): ClienteTabelacao[] {
  if (lst.some((t) => String(t.codTabelacao) === opcao.code)) return [...lst];
  return [
    ...lst,
    {
      codTabelacao: parseInt(opcao.code, 10),
      desTabelacao: opcao.description,
      flgPadrao: lst.length === 0 ? 'Y' : 'N',
    },
  ];
}

// ---- Postal-code lookup state, one per address row (by its key) ----

export interface CepEstado {
  loading?: boolean;
  error?: string;
  locked?: boolean;
}

export interface CepResposta {
  logradouro?: string;
  bairro?: string;
  localidade?: string;
  uf?: string;
  erro?: unknown;
}

export const CEP_ERRO_CONEXAO = 'Erro ao buscar CEP. Verifique sua conexão ou preencha manualmente.';
export const CEP_NAO_ENCONTRADO = 'CEP não encontrado. Preencha o endereço manualmente.';

/**
 * Applies a lookup answer to the row it was asked for: a row removed meanwhile, or whose CEP no
 * longer holds the code asked, ignores it (a newer lookup or the user's typing wins).
 */
export function aplicarCep(
  enderecos: readonly EnderecoForm[],
  key: string,
  cep: string,
  resposta: CepResposta | null,
): { enderecos: EnderecoForm[]; estado: CepEstado } | null {
  const i = enderecos.findIndex((e) => e.key === key);
  if (i < 0 || onlyDigits(enderecos[i].cep) !== cep) return null;
  if (!resposta) return { enderecos: [...enderecos], estado: { error: CEP_ERRO_CONEXAO } };
  if ('erro' in resposta && resposta.erro !== undefined && resposta.erro !== false)
    return { enderecos: [...enderecos], estado: { error: CEP_NAO_ENCONTRADO } };
  const next = enderecos.map((e, j) =>
    j === i
      ? {
          ...e,
          logradouro: txt(resposta.logradouro),
          bairro: txt(resposta.bairro),
          cidade: txt(resposta.localidade),
          uf: txt(resposta.uf) || 'SP',
        }
      : e,
  );
  return { enderecos: next, estado: { locked: true } };
}
