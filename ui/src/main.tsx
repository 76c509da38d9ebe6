import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';

function Placeholder() {
  return (
    <main className="flex h-screen items-center justify-center bg-[var(--tw-bg)] text-[var(--tw-fg)]">
      <h1 className="text-2xl font-semibold">Tidewell - Sistema de Gestão de Lavanderia</h1>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Placeholder />
  </StrictMode>,
);
