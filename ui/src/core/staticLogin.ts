// The built page carries the login form as static markup (data-prerendered), so it can be typed
// into from its first frame, driven by a small script written into the page (staticLoginDriver.ts)
// while the app's runtime is still on its way. The live screen takes over what is there: the
// values, the field errors, the focused field with its caret, and an Enter not sent yet (the
// form is marked with data-submitted instead of letting the browser send it).
import { LOGIN_FIELDS, type LoginErrors, type LoginField } from './loginRules';

export type { LoginField } from './loginRules';

export interface StaticLogin {
  values: Record<LoginField, string>;
  errors: LoginErrors;
  showPassword: boolean;
  focus: LoginField | null;
  selection: [number, number] | null;
  submit: boolean;
  applied: boolean;
}

let handoff: StaticLogin | null | undefined;

function read(): StaticLogin | null {
  const form = typeof document === 'undefined' ? null : document.querySelector('[data-prerendered]');
  if (!form) return null;
  const field = (name: LoginField) => form.querySelector<HTMLInputElement>(`#${name}`);
  const values = Object.fromEntries(LOGIN_FIELDS.map((f) => [f, field(f)?.value ?? ''])) as Record<LoginField, string>;
  const active = document.activeElement;
  const focus = LOGIN_FIELDS.find((f) => field(f) === active) ?? null;
  let selection: [number, number] | null = null;
  if (focus) {
    const el = field(focus)!;
    selection = el.selectionStart === null ? null : [el.selectionStart, el.selectionEnd ?? el.selectionStart];
  }
  // The painted form's script, if it drives the form: what it has shown, then it lets go.
  const driven = window.__twStaticLogin;
  const errors = driven?.errors() ?? {};
  driven?.stop();
  window.__twStaticLogin = null;
  return {
    values,
    errors,
    showPassword: field('password')?.type === 'text',
    focus,
    selection,
    submit: form.hasAttribute('data-submitted'),
    applied: false,
  };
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
