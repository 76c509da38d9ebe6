// Build time only: the login form as static markup, written into index.html so the first paint
// already shows a form that takes typing (see core/staticLogin.ts for the hand-over).
//
// The first paint is kept to the form alone: the decorative brand column waits in a template
// (put in place by the page's inline script once the whole style sheet has arrived), and the
// icon images get their address only then, so nothing is fetched before the form is painted.
import { renderToStaticMarkup } from 'react-dom/server';
import { LoginScreen } from './core/LoginScreen';

export function renderLoginMarkup(): string {
  let html = renderToStaticMarkup(<LoginScreen />);
  // React announces the images it renders with preload links.
  html = html.replace(/<link rel="preload" as="image"[^>]*>/g, '');
  const brand = /<aside[\s\S]*?<\/aside>/.exec(html);
  if (!brand) throw new Error('brand column not found in the login markup');
  if (!html.includes('<main class="')) throw new Error('form column not found in the login markup');
  html = html
    .replace(brand[0], `<template data-brand>${brand[0]}</template>`)
    // Until the brand column is in, the form column keeps its place on the right.
    .replace('<main class="', '<main class="lg:ml-auto ')
    .replace(/<img src="/g, '<img data-src="');
  return `<div data-prerendered>${html}</div>`;
}

/** The markup whose rules must be inline: everything but what waits in templates. */
export function paintedMarkup(markup: string): string {
  return markup.replace(/<template[\s\S]*?<\/template>/g, '');
}
