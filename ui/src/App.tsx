import { lazy, Suspense } from 'react';
import { SessionGate } from './core/SessionGate';
import { ErrorBoundary } from './frame/ErrorBoundary';

// The built page paints the login form with its own few rules inline and applies the whole style
// sheet alongside the entry script; the frame needs all of it before it shows.
function fullStyles(): Promise<void> {
  const link = document.querySelector<HTMLLinkElement>('link[data-full-styles]');
  if (!link || link.hasAttribute('data-settled')) return Promise.resolve();
  return new Promise((resolve) => {
    link.addEventListener('load', () => resolve(), { once: true });
    link.addEventListener('error', () => resolve(), { once: true });
  });
}

const AuthedApp = lazy(() => Promise.all([import('./AuthedApp'), fullStyles()]).then(([mod]) => mod));

export function App() {
  return (
    <ErrorBoundary>
      <SessionGate>
        {/* The frame's code arrives in a moment from local files: a bare page, not a spinner flash. */}
        <Suspense fallback={<div className="min-h-screen bg-background" />}>
          <AuthedApp />
        </Suspense>
      </SessionGate>
    </ErrorBoundary>
  );
}
