import './index.css';
// The theme applies itself on import, before the first paint.
import './core/theme';
import { driveStaticLogin } from './core/staticLoginDriver';

// The painted login form works from here on, with this small script alone. The app's runtime
// (React and the screens, most of the page's script) follows after one more frame, so the form
// shows its live state before the runtime's start holds the page for a moment.
let booted = false;
const boot = () => {
  if (booted) return;
  booted = true;
  void import('./boot');
};
const start = () => {
  if (driveStaticLogin()) {
    requestAnimationFrame(() => setTimeout(boot, 0));
    // A hidden window gets no animation frames.
    setTimeout(boot, 250);
  } else {
    boot();
  }
};
// Loaded from the head without waiting: the page may still be arriving.
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
