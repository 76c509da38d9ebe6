import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { LoginScreen, validateLogin } from './LoginScreen';
import { useAuthStore } from './authStore';
import { resetStaticLogin } from './staticLogin';

describe('login validation', () => {
  it.each([
    [
      { codigoEmpresa: ' ', username: '', password: '' },
      {
        codigoEmpresa: 'Código da empresa é obrigatório',
        username: 'Nome de usuário é obrigatório',
        password: 'Senha é obrigatória',
      },
    ],
    [{ codigoEmpresa: 'DEMO', username: 'ana', password: '   ' }, { password: 'Senha é obrigatória' }],
    [
      { codigoEmpresa: 'DEMO', username: 'ana', password: 'ab' },
      { password: 'Senha deve ter pelo menos 3 caracteres' },
    ],
    [{ codigoEmpresa: 'DEMO', username: 'ana', password: ' a ' }, {}],
  ])('%j', (values, errors) => expect(validateLogin(values)).toEqual(errors));
});

describe('login screen', () => {
  it('upper-cases the company code, trims, submits with Enter, and clears a field error on typing', async () => {
    const login = vi.fn(async () => ({ success: false, error: 'x' }));
    useAuthStore.setState({ login, isLoading: false, error: null });
    render(<LoginScreen />);
    await userEvent.keyboard('{Enter}');
    expect(screen.getByText('Código da empresa é obrigatório')).toBeInTheDocument();
    expect(login).not.toHaveBeenCalled();

    await userEvent.type(screen.getByLabelText('Código da Empresa'), 'demo ');
    expect(screen.queryByText('Código da empresa é obrigatório')).toBeNull();
    expect(screen.getByLabelText('Código da Empresa')).toHaveValue('DEMO ');
    await userEvent.tab();
    await userEvent.keyboard(' ana ');
    await userEvent.tab();
    await userEvent.keyboard(' s3cret{Enter}');
    expect(login).toHaveBeenCalledWith({ username: 'ana', password: ' s3cret', codigoEmpresa: 'DEMO' });
  });

  it('shows the store error until the user types, and the busy state while loading', async () => {
    useAuthStore.setState({ isLoading: false, error: 'Usuário ou senha incorretos.' });
    const { rerender } = render(<LoginScreen />);
    expect(screen.getByRole('alert')).toHaveTextContent('Usuário ou senha incorretos.');
    await userEvent.type(screen.getByLabelText('Usuário'), 'a');
    expect(screen.queryByRole('alert')).toBeNull();
    useAuthStore.setState({ isLoading: true });
    rerender(<LoginScreen />);
    expect(screen.getByRole('button', { name: /Entrando/ })).toBeDisabled();
    expect(screen.getByLabelText('Senha')).toBeDisabled();
  });

  it('takes over the static form: values, focused field with its caret, an early Enter; once only', async () => {
    const login = vi.fn(async () => ({ success: true }));
    useAuthStore.setState({ login, isLoading: false, error: null });
    const page = document.createElement('div');
    page.setAttribute('data-prerendered', '');
    page.innerHTML =
      '<form><input id="codigoEmpresa" value="demo"><input id="username" value="ana"><input id="password" value="s3cret"></form>';
    document.body.append(page);
    const user = page.querySelector<HTMLInputElement>('#username')!;
    user.focus();
    user.setSelectionRange(1, 2);

    resetStaticLogin();
    const first = render(<LoginScreen />);
    page.remove();
    expect(screen.getByLabelText('Código da Empresa')).toHaveValue('DEMO');
    expect(screen.getByLabelText('Usuário')).toHaveFocus();
    expect(screen.getByLabelText<HTMLInputElement>('Usuário').selectionStart).toBe(1);
    expect(login).not.toHaveBeenCalled();
    first.unmount();

    page.setAttribute('data-submitted', '');
    document.body.append(page);
    resetStaticLogin();
    const second = render(<LoginScreen />);
    page.remove();
    await vi.waitFor(() =>
      expect(login).toHaveBeenCalledWith({ username: 'ana', password: 's3cret', codigoEmpresa: 'DEMO' }),
    );
    second.unmount();

    // A login screen shown later (after a logout) starts empty.
    render(<LoginScreen />);
    expect(screen.getByLabelText('Usuário')).toHaveValue('');
  });
});
