// Type-ahead for the keyboard-first screens. While a screen waits for an answer that decides where
// the next keys belong (a search, a customer being loaded, a save, a dialog still loading), it holds
// the keys instead of letting them fall on whatever happens to have the focus; once nothing holds
// them any more they are played back, in order, to the element that has the focus then, each with
// the browser's own effect of the key (a character typed into a field, Enter on a button clicks it).

export interface TeclaGuardada {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

type EventoTecla = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'> & {
  preventDefault: () => void;
};

/** A hold never outlives this: a screen that forgets to let go must not swallow the keyboard. */
const LIMITE_MS = 10000;
/** Played back keys wait this long, at most, for a dialog or field that is about to take the focus. */
const ESPERA_FOCO_MS = 250;
const MODIFICADORES = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Dead']);

let segurando = 0;
const fila: TeclaGuardada[] = [];
let agendado = false;
let reproduzindo = false;
let esperandoFocoDesde = 0;
let instalado = false;
/** The events played back from here, which must go through. */
const proprios = new WeakSet<Event>();

function copiar(e: EventoTecla): TeclaGuardada {
  return { key: e.key, code: e.code, ctrlKey: e.ctrlKey, altKey: e.altKey, shiftKey: e.shiftKey, metaKey: e.metaKey };
}

function captar(e: KeyboardEvent) {
  if (proprios.has(e) || (segurando === 0 && fila.length === 0)) return;
  if (MODIFICADORES.has(e.key) || e.isComposing) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  fila.push(copiar(e));
  agendar();
}

function instalar() {
  if (instalado || typeof window === 'undefined') return;
  instalado = true;
  window.addEventListener('keydown', captar, true);
}
// Listening from the start puts this listener ahead of every screen's own window listeners.
instalar();

function agendar(ms = 0) {
  if (agendado) return;
  agendado = true;
  setTimeout(drenar, ms);
}

function editavel(el: Element | null): el is HTMLInputElement | HTMLTextAreaElement | HTMLElement {
  if (el instanceof HTMLTextAreaElement) return !el.readOnly && !el.disabled;
  if (el instanceof HTMLInputElement) {
    const tipo = el.type;
    return (
      !el.readOnly && !el.disabled && ['text', 'search', 'tel', 'email', 'url', 'password', 'number', ''].includes(tipo)
    );
  }
  return el instanceof HTMLElement && el.isContentEditable;
}

function clicavel(el: Element | null): el is HTMLElement {
  if (!(el instanceof HTMLElement)) return false;
  if (el instanceof HTMLButtonElement) return !el.disabled;
  return el.getAttribute('role') === 'button' || (el instanceof HTMLAnchorElement && !!el.href);
}

const TABULAVEIS =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function moverFoco(de: Element | null, paraTras: boolean) {
  const raiz = (de?.closest('[role="dialog"]') as HTMLElement | null) ?? document.body;
  const todos = Array.from(raiz.querySelectorAll<HTMLElement>(TABULAVEIS)).filter(
    (el) => el.tabIndex >= 0 && el.getClientRects().length > 0,
  );
  if (todos.length === 0) return;
  const i = de instanceof HTMLElement ? todos.indexOf(de) : -1;
  const j = i < 0 ? (paraTras ? todos.length - 1 : 0) : (i + (paraTras ? -1 : 1) + todos.length) % todos.length;
  todos[j].focus();
}

function comando(nome: string, valor?: string): boolean {
  try {
    return typeof document.execCommand === 'function' && document.execCommand(nome, false, valor);
  } catch {
    return false;
  }
}

/** Types into a field as the keyboard would, so the screen sees its usual input event. */
function inserir(el: HTMLElement, texto: string) {
  if (comando('insertText', texto)) return;
  if (!(el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement)) return;
  const ini = el.selectionStart ?? el.value.length;
  const fim = el.selectionEnd ?? ini;
  definirValor(el, el.value.slice(0, ini) + texto + el.value.slice(fim), ini + texto.length);
}

function apagar(el: HTMLElement) {
  if (!(el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement)) return;
  const ini = el.selectionStart ?? el.value.length;
  const fim = el.selectionEnd ?? ini;
  const de = ini === fim ? Math.max(0, ini - 1) : ini;
  definirValor(el, el.value.slice(0, de) + el.value.slice(fim), de);
}

function definirValor(el: HTMLInputElement | HTMLTextAreaElement, valor: string, cursor: number) {
  // The prototype's setter, so a controlled field's framework notices the change.
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value')?.set?.call(el, valor);
  try {
    el.setSelectionRange(cursor, cursor);
  } catch {
    /* fields without a caret */
  }
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

/** One key as the user would have pressed it on the element that has the focus now. */
function reproduzir(t: TeclaGuardada) {
  const alvo = document.activeElement ?? document.body;
  const evento = new KeyboardEvent('keydown', { ...t, bubbles: true, cancelable: true, composed: true });
  proprios.add(evento);
  reproduzindo = true;
  let seguiu: boolean;
  try {
    seguiu = alvo.dispatchEvent(evento);
  } finally {
    reproduzindo = false;
  }
  if (!seguiu) return;
  const semMod = !t.ctrlKey && !t.altKey && !t.metaKey;
  // The element may have changed during the handlers above: the default goes to the one focused now.
  const foco = document.activeElement;
  if (t.key.length === 1 && semMod) {
    if (editavel(foco)) inserir(foco, t.key);
    else if (t.key === ' ' && clicavel(foco)) foco.click();
  } else if (t.key === 'Enter' && semMod) {
    if (clicavel(foco)) foco.click();
  } else if (t.key === 'Backspace' && semMod) {
    if (editavel(foco) && !comando('delete')) apagar(foco);
  } else if (t.key === 'Tab' && !t.ctrlKey && !t.altKey && !t.metaKey) {
    moverFoco(foco, t.shiftKey);
  }
}

function drenar() {
  agendado = false;
  if (segurando > 0 || fila.length === 0) {
    esperandoFocoDesde = 0;
    return;
  }
  // A dialog or field that is about to take the focus gets a moment to do so.
  const foco = document.activeElement;
  if (!foco || foco === document.body) {
    const agora = Date.now();
    if (esperandoFocoDesde === 0) esperandoFocoDesde = agora;
    if (agora - esperandoFocoDesde < ESPERA_FOCO_MS) {
      agendar(20);
      return;
    }
  }
  esperandoFocoDesde = 0;
  const t = fila.shift();
  if (t) reproduzir(t);
  // Each key in a task of its own, so the screen has drawn the effect of the one before.
  if (fila.length > 0) agendar();
}

/**
 * Holds the keys typed from now on until the returned function is called (or 10 s pass). Holds
 * nest: the keys are played back when the last one is let go.
 */
export function segurarTeclas(): () => void {
  instalar();
  segurando += 1;
  let solto = false;
  const soltar = () => {
    if (solto) return;
    solto = true;
    clearTimeout(limite);
    segurando -= 1;
    agendar();
  };
  const limite = setTimeout(soltar, LIMITE_MS);
  return soltar;
}

/**
 * Keeps a key that arrived before its answer, to be played back after the keys already held (or,
 * while one is being played back, right after it).
 */
export function adiarTecla(e: EventoTecla) {
  e.preventDefault();
  if (reproduzindo) fila.unshift(copiar(e));
  else fila.push(copiar(e));
}

/** True while keys are held or waiting to be played back. */
export function teclasPendentes(): boolean {
  return segurando > 0 || fila.length > 0;
}

/** Forgets every hold and key: for tests. */
export function limparFilaTeclas() {
  segurando = 0;
  fila.length = 0;
  agendado = false;
  esperandoFocoDesde = 0;
}
