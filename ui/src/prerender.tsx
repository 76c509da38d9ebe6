// Build time only: the login form as static markup, written into index.html so the first paint
// already shows a form that takes typing (see core/staticLogin.ts for the hand-over).
import { renderToStaticMarkup } from 'react-dom/server';
import { LoginScreen } from './core/LoginScreen';

export function renderLoginMarkup(): string {
  return `<div data-prerendered>${renderToStaticMarkup(<LoginScreen />)}</div>`;
}
