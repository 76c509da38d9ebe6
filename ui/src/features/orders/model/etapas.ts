// Production stages of a line and the flow each service type follows.
import { TIPO_SERVICO_PADRAO } from './codigos';

export type Etapa = 'R' | 'L' | 'S' | 'A' | 'P';
export type Idioma = 'pt' | 'en';

export const ETAPA_INICIAL: Etapa = 'R';
export const ETAPA_FINAL: Etapa = 'P';
export const ETAPAS_ORDEM: readonly Etapa[] = ['R', 'L', 'S', 'A', 'P'];

export const ETAPA_LABELS: Readonly<Record<Idioma, Readonly<Record<Etapa, string>>>> = {
  pt: { R: 'Recebido', L: 'Lavando', S: 'Secando', A: 'Passando', P: 'Pronto' },
  en: { R: 'Received', L: 'Washing', S: 'Drying', A: 'Ironing', P: 'Ready' },
};

export interface EtapaCor {
  bg: string;
  text: string;
}

export const ETAPA_COLORS: Readonly<Record<Etapa, { light: EtapaCor; dark: EtapaCor }>> = {
  R: { light: { bg: '#dbeafe', text: '#1e40af' }, dark: { bg: '#1e3a8a', text: '#93c5fd' } },
  L: { light: { bg: '#fef9c3', text: '#854d0e' }, dark: { bg: '#713f12', text: '#fde047' } },
  S: { light: { bg: '#ffedd5', text: '#9a3412' }, dark: { bg: '#7c2d12', text: '#fdba74' } },
  A: { light: { bg: '#f3e8ff', text: '#6b21a8' }, dark: { bg: '#581c87', text: '#d8b4fe' } },
  P: { light: { bg: '#dcfce7', text: '#166534' }, dark: { bg: '#14532d', text: '#86efac' } },
};

export const FLUXO_ETAPAS_POR_SERVICO: Readonly<Record<string, readonly Etapa[]>> = {
  LS: ['R', 'L', 'S', 'P'],
  SE: ['R', 'L', 'P'],
  AP: ['R', 'A', 'P'],
  LP: ['R', 'L', 'A', 'P'],
};

const VERBOS: Readonly<Record<string, string>> = { L: 'Lavar', S: 'Secar', A: 'Passar', P: 'Finalizar' };

function own<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** Name of a stage; an unknown code or language gives the code itself. */
export function getEtapaLabel(codigo: string, idioma: string = 'pt'): string {
  const labels = own<Readonly<Record<string, string>>>(ETAPA_LABELS, idioma);
  return (labels && own(labels, codigo)) ?? codigo;
}

/** The next stage of the flow, or null at its end, off the flow or for an unknown service. */
export function getProximaEtapa(tipoServico: string, etapa: string): Etapa | null {
  const fluxo = own(FLUXO_ETAPAS_POR_SERVICO, tipoServico);
  if (!fluxo) return null;
  const i = fluxo.indexOf(etapa as Etapa);
  if (i < 0 || i === fluxo.length - 1) return null;
  return fluxo[i + 1];
}

/** The verb of the step that moves a line into `etapa`. */
export function getVerboAcaoEtapa(etapa: string): string {
  return own(VERBOS, etapa) ?? 'Avançar';
}

/** Colours of a stage for the theme; unknown codes take the colours of R. */
export function getEtapaCor(etapa: string, dark = false): EtapaCor {
  const cores = own(ETAPA_COLORS, etapa) ?? ETAPA_COLORS.R;
  return dark ? cores.dark : cores.light;
}

/** A line's current stage: R when it has none. */
export function etapaDaLinha(linha: { flgEtapa?: string | null }): string {
  return linha.flgEtapa || ETAPA_INICIAL;
}

/** A line's service type: LS when it has none. */
export function servicoDaLinha(linha: { flgTipoServico?: string | null }): string {
  return linha.flgTipoServico || TIPO_SERVICO_PADRAO;
}

/** Next stage of a line with both defaults applied. */
export function proximaEtapaDaLinha(linha: { flgEtapa?: string | null; flgTipoServico?: string | null }): Etapa | null {
  return getProximaEtapa(servicoDaLinha(linha), etapaDaLinha(linha));
}
