import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';

// The app's runtime, loaded by main.tsx once the painted login form is in its script's hands.
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
