import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderLoginMarkup } from './prerender';
import { useAuthStore } from './core/authStore';
import { useTheme } from './core/theme';
import { LoginScreen } from './core/LoginScreen';
import { driveStaticLogin } from './core/staticLoginDriver';
import { resetStaticLogin } from './core/staticLogin';

// The form as the built page paints it, driven by its script alone.
function paint() {
  const host = document.createElement('div');
  host.innerHTML = renderLoginMarkup();
  document.body.append(host);
  resetStaticLogin();
  const driver = driveStaticLogin();
  expect(driver).not.toBeNull();
  window.__twStaticLogin = driver;
  driver!.connect(useAuthStore, useTheme);
  const root = host.querySelector<HTMLElement>('[data-prerendered]')!;
  const field = (id: string) => root.querySelector<HTMLInputElement>(`#${id}`)!;
  return { host, root, field };
}

const texts = (root: HTMLElement) => [...root.querySelectorAll('p[id$="-error"]')].map((p) => p.textContent);

describe('the painted login form, driven by its own script', () => {
  const login = vi.fn(async () => ({ success: false }));
  beforeEach(() => {
    login.mockClear();
    useAuthStore.setState({ login, isLoading: false, isAuthenticated: false, error: null });
  });
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it('checks the fields, upper-cases the company, clears an error on typing and sends trimmed credentials', async () => {
    const { root, field } = paint();
    expect(root).toHaveAttribute('data-live');
    await userEvent.click(root.querySelector('button[type="submit"]')!);
    expect(texts(root)).toEqual([
      'Código da empresa é obrigatório',
      'Nome de usuário é obrigatório',
      'Senha é obrigatória',
    ]);
    expect(field('codigoEmpresa')).toHaveAttribute('aria-invalid', 'true');
    expect(field('codigoEmpresa')).toHaveFocus();
    expect(login).not.toHaveBeenCalled();

    await userEvent.type(field('codigoEmpresa'), 'demo ');
    expect(field('codigoEmpresa')).toHaveValue('DEMO ');
    expect(texts(root)).toEqual(['Nome de usuário é obrigatório', 'Senha é obrigatória']);
    await userEvent.type(field('username'), ' ana ');
    await userEvent.type(field('password'), 'ab{Enter}');
    expect(texts(root)).toEqual(['Senha deve ter pelo menos 3 caracteres']);
    await userEvent.type(field('password'), 'c{Enter}');
    expect(texts(root)).toEqual([]);
    expect(login).toHaveBeenCalledExactlyOnceWith({ username: 'ana', password: 'abc', codigoEmpresa: 'DEMO' });
  });

  it('shows the busy state and the answer as the store has them, the answer as text', () => {
    const { root, field } = paint();
    useAuthStore.setState({ isLoading: true });
    expect(root.querySelector('fieldset')).toBeDisabled();
    expect(root.querySelector('button[type="submit"]')).toHaveTextContent('Entrando...');
    useAuthStore.setState({ isLoading: false, error: 'Usuário <b>ou</b> senha incorretos.' });
    expect(root.querySelector('fieldset')).not.toBeDisabled();
    const alert = root.querySelector('[role="alert"]')!;
    expect(alert.textContent).toBe('Usuário <b>ou</b> senha incorretos.');
    expect(alert.querySelector('b')).toBeNull();
    field('username').dispatchEvent(new Event('input', { bubbles: true }));
    expect(useAuthStore.getState().error).toBeNull();
    expect(root.querySelector('[role="alert"]')).toBeNull();
  });

  it('an Enter before the store is connected is held, then sent once; the live screen takes over values and errors, and it stops', async () => {
    const host = document.createElement('div');
    host.innerHTML = renderLoginMarkup();
    document.body.append(host);
    const root = host.querySelector<HTMLElement>('[data-prerendered]')!;
    const field = (id: string) => root.querySelector<HTMLInputElement>(`#${id}`)!;
    resetStaticLogin();
    const driver = driveStaticLogin()!;
    window.__twStaticLogin = driver;
    field('codigoEmpresa').value = 'demo';
    field('username').value = 'ana';
    field('password').value = 'segredo';
    root.querySelector('form')!.requestSubmit();
    expect(root).toHaveAttribute('data-submitted');
    expect(root.querySelector('button[type="submit"]')).toHaveTextContent('Entrando...');
    driver.connect(useAuthStore, useTheme);
    expect(root).not.toHaveAttribute('data-submitted');
    expect(login).toHaveBeenCalledExactlyOnceWith({ username: 'ana', password: 'segredo', codigoEmpresa: 'DEMO' });
    login.mockClear();

    // A field error on show when the live screen arrives.
    field('password').value = '';
    root.querySelector('form')!.requestSubmit();
    expect(texts(root)).toEqual(['Senha é obrigatória']);
    render(<LoginScreen />);
    host.remove();
    expect(root).not.toHaveAttribute('data-live');
    expect(screen.getByLabelText('Código da Empresa')).toHaveValue('DEMO');
    expect(screen.getByText('Senha é obrigatória')).toBeInTheDocument();
    // Detached: the store's changes reach the live screen only.
    useAuthStore.setState({ error: 'x' });
    expect(root.querySelector('[role="alert"]')).toBeNull();
    useAuthStore.setState({ error: null });
    await userEvent.type(screen.getByLabelText('Senha'), 'segredo{Enter}');
    expect(window.__twStaticLogin).toBeNull();
    expect(login).toHaveBeenCalledExactlyOnceWith({ username: 'ana', password: 'segredo', codigoEmpresa: 'DEMO' });
  });
});
