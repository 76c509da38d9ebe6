// Drives the login form painted from the built page, with plain DOM calls: it is loaded with the
// page's first script, long before the app's runtime, so the form checks its fields, sends the
// login and shows the answer from the moment it is painted. When the live screen takes the form
// over (LoginScreen, through staticLogin.ts), this stops and hands on what it has shown.
import { useAuthStore } from './authStore';
import { useTheme } from './theme';
import { driveStatic } from './staticLogin';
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

/**
 * Takes the painted form (`[data-prerendered]`) into this script's care and marks it
 * `data-live`. Returns the function that lets it go, or null when the page has no painted form.
 */
export function driveStaticLogin(): (() => void) | null {
  const root = document.querySelector<HTMLElement>('[data-prerendered]');
  const form = root?.querySelector('form');
  const fieldset = form?.querySelector('fieldset');
  const submitButton = form?.querySelector<HTMLButtonElement>('button[type="submit"]');
  if (!root || !form || !fieldset || !submitButton) return null;
  const input = (f: LoginField) => form.querySelector<HTMLInputElement>(`#${f}`)!;
  if (LOGIN_FIELDS.some((f) => !input(f))) return null;

  let errors: LoginErrors = {};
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

  // The server's answer and the busy state, as the store has them.
  const render = () => {
    // The live screen has replaced the page without reading the form (a session restored).
    if (!root.isConnected) return stop();
    const { isLoading, isAuthenticated, error } = useAuthStore.getState();
    const busy = isLoading || isAuthenticated;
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
  undo.push(useAuthStore.subscribe(render));

  const values = () => Object.fromEntries(LOGIN_FIELDS.map((f) => [f, input(f).value])) as Record<LoginField, string>;

  const send = () => {
    root.removeAttribute('data-submitted');
    const store = useAuthStore.getState();
    if (store.isLoading) return;
    store.clearError();
    const found = validateLogin(values());
    showErrors(found);
    if (Object.keys(found).length > 0) {
      input(LOGIN_FIELDS.find((f) => found[f])!).focus();
      return;
    }
    void store.login(loginCredentials(values()));
  };

  on(form, 'submit', (e) => {
    e.preventDefault();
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
      if (useAuthStore.getState().error) useAuthStore.getState().clearError();
    });
  }

  const reveal = input('password').parentElement!.querySelector<HTMLButtonElement>('button[type="button"]');
  if (reveal)
    on(reveal, 'click', () => {
      const shown = input('password').type === 'text';
      input('password').type = shown ? 'password' : 'text';
      reveal.setAttribute('aria-label', shown ? 'Mostrar senha' : 'Ocultar senha');
    });

  // The painted button was written with the light theme's words.
  const themeButton = root.querySelector<HTMLButtonElement>('[data-testid="theme-toggle"]');
  const themeTitle = () => {
    const title = useTheme.getState().isDark ? 'Mudar para modo claro' : 'Mudar para modo escuro';
    themeButton!.title = title;
    themeButton!.setAttribute('aria-label', title);
  };
  if (themeButton) {
    themeTitle();
    on(themeButton, 'click', () => {
      useTheme.getState().toggle();
      themeTitle();
    });
  }

  const stop = () => {
    for (const u of undo.splice(0)) u();
    root.removeAttribute('data-live');
  };
  driveStatic(() => errors, stop);
  root.setAttribute('data-live', '');
  render();
  // Enter pressed before this script ran: the page's inline script held it.
  if (root.hasAttribute('data-submitted')) send();
  return stop;
}
