// The built page carries the login form as static markup (data-prerendered), so it can be typed
// into before the script has loaded. The live form takes over what is already there: the values,
// the focused field with its caret, and an Enter pressed early (the page's inline script marks
// the form with data-submitted instead of letting the browser send it).
export type LoginField = 'codigoEmpresa' | 'username' | 'password';

export interface StaticLogin {
  values: Record<LoginField, string>;
  focus: LoginField | null;
  selection: [number, number] | null;
  submit: boolean;
  applied: boolean;
}

const FIELDS: LoginField[] = ['codigoEmpresa', 'username', 'password'];
let handoff: StaticLogin | null | undefined;

function read(): StaticLogin | null {
  const form = typeof document === 'undefined' ? null : document.querySelector('[data-prerendered]');
  if (!form) return null;
  const field = (name: LoginField) => form.querySelector<HTMLInputElement>(`#${name}`);
  const values = Object.fromEntries(FIELDS.map((f) => [f, field(f)?.value ?? ''])) as Record<LoginField, string>;
  const active = document.activeElement;
  const focus = FIELDS.find((f) => field(f) === active) ?? null;
  let selection: [number, number] | null = null;
  if (focus) {
    const el = field(focus)!;
    selection = el.selectionStart === null ? null : [el.selectionStart, el.selectionEnd ?? el.selectionStart];
  }
  return { values, focus, selection, submit: form.hasAttribute('data-submitted'), applied: false };
}

/** The static form's state, read once; null once the live form has taken it over (a later login screen starts empty). */
export function takeStaticLogin(): StaticLogin | null {
  if (handoff === undefined) handoff = read();
  return handoff && !handoff.applied ? handoff : null;
}

/** For tests: forget what was read so the next call reads the page again. */
export function resetStaticLogin(): void {
  handoff = undefined;
}
