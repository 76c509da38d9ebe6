import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
// The theme applies itself on import, before the first paint.
import './core/theme';
import { App } from './App';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
