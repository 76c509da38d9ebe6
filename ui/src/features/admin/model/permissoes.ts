// Page permissions of one user: the three-button table, "Conceder acesso" and what is sent.
import type { ModuloAcesso } from '../../../core/authTypes';

export type NivelAcesso = 'E' | 'Q' | 'N';

export interface PermissaoPagina {
  codPagina: number;
  flgAcesso?: NivelAcesso | string | null;
  nome?: string | null;
  desPagina: string;
  desModulo: string;
  createdAt?: string | null;
  updatedAt?: string | null;
  updatedBy?: string | null;
}

export interface PermissaoEnvio {
  codPagina: number;
  flgAcesso: string;
  nome: string;
  desPagina: string;
  desModulo: string;
  createdAt?: string;
  updatedAt?: string;
  updatedBy?: string;
}

export type BotaoAcesso = 'view' | 'edit' | 'none';

export const NIVEL_LABEL: Record<NivelAcesso, string> = { E: 'Edição', Q: 'Consulta', N: 'Sem acesso' };

/** A missing or unknown flag counts as no access. */
export function nivelDe(flag: string | null | undefined): NivelAcesso {
  return flag === 'E' || flag === 'Q' ? flag : 'N';
}

// Button pressed × current level -> new level.
const TRANSICOES: Record<BotaoAcesso, Record<NivelAcesso, NivelAcesso>> = {
  view: { N: 'Q', Q: 'N', E: 'Q' },
  edit: { N: 'E', Q: 'E', E: 'N' },
  none: { N: 'N', Q: 'N', E: 'N' },
};

export function proximoNivel(botao: BotaoAcesso, atual: string | null | undefined): NivelAcesso {
  return TRANSICOES[botao][nivelDe(atual)];
}

/** How a button is marked for a level: fully, lightly or not. */
export function marcaBotao(botao: BotaoAcesso, nivel: string | null | undefined): 'full' | 'light' | 'off' {
  const n = nivelDe(nivel);
  if (botao === 'view') return n === 'Q' ? 'full' : n === 'E' ? 'light' : 'off';
  if (botao === 'edit') return n === 'E' ? 'full' : n === 'Q' ? 'light' : 'off';
  return n === 'N' ? 'full' : 'off';
}

const PAGINA_PERMISSOES = new Set(['permissões', 'permissoes']);
const ehPaginaPermissoes = (nome: string | null | undefined) =>
  PAGINA_PERMISSOES.has((nome ?? '').trim().toLowerCase());

/**
 * The permissions page may be missing from a user's rows; the administrator's own modules say
 * which page it is, and it is appended at "N" so it can be granted too.
 */
export function comPaginaPermissoes(
  rows: PermissaoPagina[],
  modulos: ModuloAcesso[] | null | undefined,
): PermissaoPagina[] {
  if (rows.some((r) => ehPaginaPermissoes(r.desPagina))) return rows;
  for (const mod of modulos ?? []) {
    const pagina = (mod.lstPaginas ?? []).find((p) => ehPaginaPermissoes(p.desPagina));
    if (!pagina) continue;
    const cod = Number(pagina.codPagina);
    if (rows.some((r) => Number(r.codPagina) === cod)) return rows;
    const nome = pagina.desPagina ?? '';
    return [...rows, { codPagina: cod, flgAcesso: 'N', nome, desPagina: nome, desModulo: mod.desModulo ?? '' }];
  }
  return rows;
}

/** "Conceder acesso": every row without access gets view access and is marked changed. */
export function concederConsulta(rows: PermissaoPagina[], alteradas: ReadonlySet<number>) {
  const marcadas = new Set(alteradas);
  const novas = rows.map((r) => {
    if (nivelDe(r.flgAcesso) !== 'N') return r;
    marcadas.add(r.codPagina);
    return { ...r, flgAcesso: 'Q' };
  });
  return { rows: novas, alteradas: marcadas };
}

export function algumSemAcesso(rows: PermissaoPagina[]): boolean {
  return rows.some((r) => nivelDe(r.flgAcesso) === 'N');
}

/** The rows sent on save: only those marked, each in the shape the service takes. */
export function linhasParaEnvio(rows: PermissaoPagina[], alteradas: ReadonlySet<number>): PermissaoEnvio[] {
  return rows
    .filter((r) => alteradas.has(r.codPagina))
    .map((r) => {
      const out: PermissaoEnvio = {
        codPagina: r.codPagina,
        flgAcesso: r.flgAcesso || 'N',
        nome: r.nome || r.desPagina,
        desPagina: r.desPagina,
        desModulo: r.desModulo,
      };
      if (r.createdAt != null) out.createdAt = r.createdAt;
      if (r.updatedAt != null) out.updatedAt = r.updatedAt;
      if (r.updatedBy != null) out.updatedBy = r.updatedBy;
      return out;
    });
}
