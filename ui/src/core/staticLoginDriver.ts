// Drives the login form painted from the built page, with plain DOM calls. The build writes it
// into the page itself, right after the form (staticLoginInline.ts), so the form checks its
// fields from its first frame; the page's module connects the session store and the theme a
// moment later (main.tsx), and from then on it sends the login and shows the answer. An Enter
// pressed before that is held (data-submitted) and sent on connect. When the live screen takes
// the form over (LoginScreen, through staticLogin.ts), this stops and hands on what it has shown.
import type { AuthState } from './authStore';
import { LOGIN_FIELDS, loginCredentials, validateLogin, type LoginErrors, type LoginField } from './loginRules';
import { ALERT_CLASS, BUSY_TEXT, FIELD_ERROR_CLASS, INPUT_ERROR_CLASS, INPUT_OK_CLASS, SUBMIT_TEXT } from './loginLook';

const SVG = 'http://www.w3.org/2000/svg';

// The two icons the live screen shows in these states (lucide's circle-alert and loader-circle).
function icon(className: string, shapes: [string, Record<string, string>][]): SVGSVGElement {
  const svg = document.createElementNS(SVG, 'svg');
  const attrs: Record<string, string> = {
    viewBox: '0 0 24 24',
    fill: 'none',
    stroke: 'currentColor',
    'stroke-width': '2',
    'stroke-linecap': 'round',
    'stroke-linejoin': 'round',
    'aria-hidden': 'true',
    class: className,
  };
  for (const [k, v] of Object.entries(attrs)) svg.setAttribute(k, v);
  for (const [tag, a] of shapes) {
    const el = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(a)) el.setAttribute(k, v);
    svg.append(el);
  }
  return svg;
}

const alertIcon = () =>
  icon('mt-0.5 h-4 w-4 shrink-0', [
    ['circle', { cx: '12', cy: '12', r: '10' }],
    ['line', { x1: '12', x2: '12', y1: '8', y2: '12' }],
    ['line', { x1: '12', x2: '12.01', y1: '16', y2: '16' }],
  ]);
const busyIcon = () => icon('h-4 w-4 animate-spin', [['path', { d: 'M21 12a9 9 0 1 1-6.219-8.56' }]]);

/** The session store as the driver uses it (the auth store). */
export interface LoginStore {
  getState(): Pick<AuthState, 'isLoading' | 'isAuthenticated' | 'error' | 'clearError' | 'login'>;
  subscribe(listener: () => void): () => void;
}
/** The theme store as the driver uses it. */
export interface ThemeStore {
  getState(): { toggle(): void };
}

export interface StaticLoginDriver {
  /** The page's module has loaded: logins go to `store`, the theme button to `theme`. */
  connect(store: LoginStore, theme: ThemeStore): void;
  /** The field errors on show, for the live screen. */
  errors(): LoginErrors;
  /** Lets the form go (the live screen has taken it over). */
  stop(): void;
}

/**
 * Takes the painted form (`[data-prerendered]`) into this script's care and marks it
 * `data-live`; null when the page has no painted form (a restored session, the dev server).
 */
export function driveStaticLogin(): StaticLoginDriver | null {
  const root = document.querySelector<HTMLElement>('[data-prerendered]');
  const form = root?.querySelector('form');
  const fieldset = form?.querySelector('fieldset');
  const submitButton = form?.querySelector<HTMLButtonElement>('button[type="submit"]');
  if (!root || !form || !fieldset || !submitButton) return null;
  const input = (f: LoginField) => form.querySelector<HTMLInputElement>(`#${f}`)!;
  if (LOGIN_FIELDS.some((f) => !input(f))) return null;

  let errors: LoginErrors = {};
  let store: LoginStore | null = null;
  let theme: ThemeStore | null = null;
  let themeToggles = 0;
  const undo: (() => void)[] = [];
  const on = <K extends keyof HTMLElementEventMap>(
    el: HTMLElement,
    type: K,
    fn: (e: HTMLElementEventMap[K]) => void,
  ) => {
    el.addEventListener(type, fn);
    undo.push(() => el.removeEventListener(type, fn));
  };

  const showFieldError = (f: LoginField, text: string | undefined) => {
    const el = input(f);
    const id = `${f}-error`;
    el.setAttribute('aria-invalid', text ? 'true' : 'false');
    el.classList.remove(...(text ? INPUT_OK_CLASS : INPUT_ERROR_CLASS).split(' '));
    el.classList.add(...(text ? INPUT_ERROR_CLASS : INPUT_OK_CLASS).split(' '));
    let p = form.querySelector<HTMLElement>(`#${id}`);
    if (!text) {
      p?.remove();
      el.removeAttribute('aria-describedby');
      return;
    }
    if (!p) {
      p = document.createElement('p');
      p.id = id;
      p.className = FIELD_ERROR_CLASS;
      el.parentElement!.after(p);
    }
    p.textContent = text;
    el.setAttribute('aria-describedby', id);
  };

  const showErrors = (next: LoginErrors) => {
    errors = next;
    for (const f of LOGIN_FIELDS) showFieldError(f, errors[f]);
  };

  // The busy state and the server's answer, as the store has them; a login held for the store
  // shows as busy.
  const render = () => {
    // The live screen has replaced the page without reading the form (a session restored).
    if (!root.isConnected) return stop();
    const state = store?.getState();
    const busy = root.hasAttribute('data-submitted') || !!state?.isLoading || !!state?.isAuthenticated;
    const error = state?.error;
    fieldset.disabled = busy;
    form.setAttribute('aria-busy', String(busy));
    submitButton.replaceChildren(...(busy ? [busyIcon(), BUSY_TEXT] : [SUBMIT_TEXT]));
    let alert = form.querySelector<HTMLElement>('[role="alert"]');
    if (!error) {
      alert?.remove();
      return;
    }
    if (!alert) {
      alert = document.createElement('div');
      alert.setAttribute('role', 'alert');
      alert.className = ALERT_CLASS;
      alert.append(alertIcon(), document.createElement('span'));
      submitButton.before(alert);
    }
    alert.querySelector('span')!.textContent = error;
  };

  const values = () => Object.fromEntries(LOGIN_FIELDS.map((f) => [f, input(f).value])) as Record<LoginField, string>;

  const send = () => {
    const state = store?.getState();
    if (state?.isLoading) return;
    state?.clearError();
    const found = validateLogin(values());
    showErrors(found);
    if (Object.keys(found).length > 0) {
      root.removeAttribute('data-submitted');
      render();
      input(LOGIN_FIELDS.find((f) => found[f])!).focus();
      return;
    }
    if (!state) {
      // Sent as soon as the store is connected.
      root.setAttribute('data-submitted', '');
      render();
      return;
    }
    root.removeAttribute('data-submitted');
    void state.login(loginCredentials(values()));
  };

  on(form, 'submit', (e) => {
    e.preventDefault();
    // The page's inline script would mark the form as held (data-submitted): this sends it.
    e.stopPropagation();
    send();
  });
  for (const f of LOGIN_FIELDS) {
    on(input(f), 'input', () => {
      const el = input(f);
      if (f === 'codigoEmpresa') {
        const [start, end] = [el.selectionStart, el.selectionEnd];
        el.value = el.value.toUpperCase();
        if (start !== null) el.setSelectionRange(start, end ?? start);
      }
      if (errors[f]) showErrors({ ...errors, [f]: undefined });
      if (store?.getState().error) store.getState().clearError();
    });
  }

  const reveal = input('password').parentElement!.querySelector<HTMLButtonElement>('button[type="button"]');
  if (reveal)
    on(reveal, 'click', () => {
      const shown = input('password').type === 'text';
      input('password').type = shown ? 'password' : 'text';
      reveal.setAttribute('aria-label', shown ? 'Mostrar senha' : 'Ocultar senha');
    });

  // The painted button was written with the light theme's words; the page's theme class is
  // already right.
  const themeButton = root.querySelector<HTMLButtonElement>('[data-testid="theme-toggle"]');
  const themeTitle = () => {
    const dark = document.documentElement.classList.contains('dark');
    const title = dark ? 'Mudar para modo claro' : 'Mudar para modo escuro';
    themeButton!.title = title;
    themeButton!.setAttribute('aria-label', title);
  };
  const toggleTheme = () => {
    if (theme) theme.getState().toggle();
    else themeToggles++;
    themeTitle();
  };
  if (themeButton) {
    themeTitle();
    on(themeButton, 'click', toggleTheme);
  }

  const stop = () => {
    for (const u of undo.splice(0)) u();
    root.removeAttribute('data-live');
  };
  root.setAttribute('data-live', '');
  render();
  return {
    connect(s, t) {
      if (store || !root.isConnected) return;
      store = s;
      theme = t;
      undo.push(s.subscribe(render));
      const odd = themeToggles % 2 === 1;
      themeToggles = 0;
      if (odd) toggleTheme();
      render();
      // An Enter held before: by the page's inline script, or by this script before the store.
      if (root.hasAttribute('data-submitted')) send();
    },
    errors: () => errors,
    stop,
  };
}
