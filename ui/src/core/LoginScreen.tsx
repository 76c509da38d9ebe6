import { useLayoutEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { AlertCircle, BarChart3, ClipboardList, Eye, EyeOff, LoaderCircle } from 'lucide-react';
import { useAuthStore } from './authStore';
import { APP_ICON, PRODUCT_NAME } from './brand';
import { ThemeToggle } from './ThemeToggle';
import { takeStaticLogin } from './staticLogin';
import { temHost } from './hostBridge';
import { ServidorLogin } from './ServidorLogin';
import { loginCredentials, validateLogin, type LoginErrors, type LoginField } from './loginRules';
import {
  ALERT_CLASS,
  BUSY_TEXT,
  FIELD_ERROR_CLASS,
  INPUT_CLASS,
  INPUT_ERROR_CLASS,
  INPUT_OK_CLASS,
  SUBMIT_TEXT,
} from './loginLook';

export { validateLogin } from './loginRules';

type Field = LoginField;
type FieldErrors = LoginErrors;

function YearLine() {
  return (
    <p className="text-xs text-muted-foreground">
      © {new Date().getFullYear()} {PRODUCT_NAME} · v1.0
    </p>
  );
}

function InputField(props: {
  id: Field;
  label: string;
  placeholder: string;
  value: string;
  error?: string;
  disabled: boolean;
  type?: string;
  autoComplete?: string;
  autoFocus?: boolean;
  onChange: (value: string) => void;
  trailing?: ReactNode;
}) {
  const { id, label, error, trailing, onChange, ...rest } = props;
  return (
    <div className="space-y-1.5">
      {/* This screen is painted before anything else: it keeps to two font weights, regular and
          bold, since each further weight is one more system font lookup before that first paint. */}
      <label htmlFor={id} className="block text-sm text-foreground">
        {label}
      </label>
      <div className="relative">
        <input
          id={id}
          name={id}
          {...rest}
          type={rest.type ?? 'text'}
          onChange={(e) => onChange(e.target.value)}
          aria-invalid={!!error}
          aria-describedby={error ? `${id}-error` : undefined}
          className={`${INPUT_CLASS} ${trailing ? 'pr-11' : ''} ${error ? INPUT_ERROR_CLASS : INPUT_OK_CLASS}`}
        />
        {trailing}
      </div>
      {error && (
        <p id={`${id}-error`} className={FIELD_ERROR_CLASS}>
          {error}
        </p>
      )}
    </div>
  );
}

export function LoginScreen() {
  const login = useAuthStore((s) => s.login);
  const isLoading = useAuthStore((s) => s.isLoading);
  const error = useAuthStore((s) => s.error);
  const clearError = useAuthStore((s) => s.clearError);
  const [handoff] = useState(takeStaticLogin);
  const [values, setValues] = useState<Record<Field, string>>(() =>
    handoff
      ? { ...handoff.values, codigoEmpresa: handoff.values.codigoEmpresa.toUpperCase() }
      : { codigoEmpresa: '', username: '', password: '' },
  );
  const formRef = useRef<HTMLFormElement>(null);
  const [errors, setErrors] = useState<FieldErrors>(() => handoff?.errors ?? {});
  const [showPassword, setShowPassword] = useState(() => handoff?.showPassword ?? false);

  // In the commit that replaces the static form, before the browser handles the next key: a key
  // typed during the take-over must land in the field it was typed in, not in the autofocused one.
  useLayoutEffect(() => {
    if (!handoff || handoff.applied) return;
    handoff.applied = true;
    if (handoff.focus) {
      const el = formRef.current?.elements.namedItem(handoff.focus) as HTMLInputElement | null;
      el?.focus();
      if (el && handoff.selection) el.setSelectionRange(...handoff.selection);
    }
    if (handoff.submit) formRef.current?.requestSubmit();
  }, [handoff]);

  const change = (field: Field, value: string) => {
    setValues((v) => ({ ...v, [field]: field === 'codigoEmpresa' ? value.toUpperCase() : value }));
    if (errors[field]) setErrors((e) => ({ ...e, [field]: undefined }));
    if (error) clearError();
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    clearError();
    const found = validateLogin(values);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    await login(loginCredentials(values));
  };

  return (
    <div className="flex min-h-screen bg-background text-foreground">
      <aside className="relative hidden w-3/5 flex-col justify-between overflow-hidden bg-gradient-to-br from-[hsl(222_47%_28%)] via-[hsl(222_47%_35%)] to-[hsl(210_60%_45%)] p-12 text-white lg:flex">
        <div className="pointer-events-none absolute -right-24 -top-24 h-96 w-96 rounded-full bg-[radial-gradient(circle,rgba(255,255,255,0.12),transparent_70%)]" />
        <div className="pointer-events-none absolute -bottom-32 -left-16 h-96 w-96 rounded-full bg-[radial-gradient(circle,rgba(125,211,252,0.22),transparent_70%)]" />
        <div className="relative flex items-center gap-3">
          <img src={APP_ICON} alt="" className="h-11 w-11 rounded-xl bg-white/10 p-1" />
          <span className="text-2xl font-bold tracking-tight">{PRODUCT_NAME}</span>
        </div>
        <div className="relative max-w-lg space-y-6">
          <h1 className="text-4xl font-bold leading-tight">Gerencie sua lavanderia de forma simples</h1>
          <p className="text-lg text-white/80">
            Pedidos, clientes, pagamentos e relatórios — tudo em um só lugar. Organize suas operações e acompanhe
            resultados em tempo real.
          </p>
          <div className="grid grid-cols-2 gap-4 pt-2">
            {[
              { icon: ClipboardList, title: 'Pedidos', text: 'Controle total' },
              { icon: BarChart3, title: 'Financeiro', text: 'Visão clara' },
            ].map(({ icon: Icon, title, text }) => (
              <div key={title} className="flex items-center gap-3 rounded-xl bg-white/10 p-4">
                <Icon className="h-6 w-6 shrink-0" />
                <div>
                  <p className="font-semibold">{title}</p>
                  <p className="text-sm text-white/75">{text}</p>
                </div>
              </div>
            ))}
          </div>
        </div>
        <p className="relative text-sm text-white/70">
          © {new Date().getFullYear()} {PRODUCT_NAME} · v1.0
        </p>
      </aside>

      <main className="relative flex w-full flex-col lg:w-2/5">
        <div className="flex items-center justify-between p-4">
          {/* beside the brand column (wide window) the small bar is left out, not just hidden,
              so the first paint lays out no text it does not show */}
          <div className="flex items-center gap-2 lg:hidden">
            <img src={APP_ICON} alt="" className="h-8 w-8" />
            <span className="text-lg font-bold">{PRODUCT_NAME}</span>
          </div>
          <div className="ml-auto">
            <ThemeToggle />
          </div>
        </div>
        <div className="flex flex-1 items-center justify-center px-6 pb-10">
          <div className="relative w-full max-w-sm">
            <div className="mb-8 space-y-2">
              <h2 className="text-3xl font-bold tracking-tight">Bem-vindo de volta</h2>
              <p className="text-sm text-muted-foreground">Digite suas credenciais para acessar o sistema</p>
            </div>
            <form ref={formRef} onSubmit={submit} noValidate className="space-y-4" aria-busy={isLoading}>
              <fieldset disabled={isLoading} className="space-y-4">
                <InputField
                  id="codigoEmpresa"
                  label="Código da Empresa"
                  placeholder="Ex: DEMO"
                  value={values.codigoEmpresa}
                  error={errors.codigoEmpresa}
                  disabled={isLoading}
                  autoComplete="organization"
                  autoFocus
                  onChange={(v) => change('codigoEmpresa', v)}
                />
                <InputField
                  id="username"
                  label="Usuário"
                  placeholder="Digite seu nome de usuário"
                  value={values.username}
                  error={errors.username}
                  disabled={isLoading}
                  autoComplete="username"
                  onChange={(v) => change('username', v)}
                />
                <InputField
                  id="password"
                  label="Senha"
                  placeholder="Digite sua senha"
                  type={showPassword ? 'text' : 'password'}
                  value={values.password}
                  error={errors.password}
                  disabled={isLoading}
                  autoComplete="current-password"
                  onChange={(v) => change('password', v)}
                  trailing={
                    <button
                      type="button"
                      tabIndex={-1}
                      onClick={() => setShowPassword((s) => !s)}
                      aria-label={showPassword ? 'Ocultar senha' : 'Mostrar senha'}
                      className="absolute inset-y-0 right-0 flex w-11 items-center justify-center text-muted-foreground hover:text-foreground"
                    >
                      {showPassword ? <EyeOff className="h-4 w-4" /> : <Eye className="h-4 w-4" />}
                    </button>
                  }
                />
                {error && (
                  <div role="alert" className={ALERT_CLASS}>
                    <AlertCircle className="mt-0.5 h-4 w-4 shrink-0" />
                    <span>{error}</span>
                  </div>
                )}
                <button
                  type="submit"
                  className="flex h-11 w-full items-center justify-center gap-2 rounded-lg bg-primary font-bold text-primary-foreground shadow-sm transition hover:opacity-90 disabled:opacity-70"
                >
                  {isLoading ? (
                    <>
                      <LoaderCircle className="h-4 w-4 animate-spin" />
                      {BUSY_TEXT}
                    </>
                  ) : (
                    SUBMIT_TEXT
                  )}
                </button>
              </fieldset>
            </form>
            {isLoading && <div className="absolute inset-0 rounded-lg bg-background/40" aria-hidden="true" />}
            <p className="mt-6 text-center text-xs text-muted-foreground">
              Em caso de problemas, entre em contato com o administrador
            </p>
            {temHost() && <ServidorLogin />}
            <div className="mt-2 text-center lg:hidden">
              <YearLine />
            </div>
          </div>
        </div>
      </main>
    </div>
  );
}
