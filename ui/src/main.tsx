import './index.css';
// The theme applies itself on import, before the first paint.
import { useTheme } from './core/theme';
import { useAuthStore } from './core/authStore';

// The painted login form is driven by the page's own script from its first frame; from here on
// its logins go to the session store. The app's runtime (React and the screens, most of the
// page's script) follows after one more frame, so the form shows its live state first.
let booted = false;
const boot = () => {
  if (booted) return;
  booted = true;
  void import('./boot');
};
const driver = window.__twStaticLogin;
if (driver) {
  driver.connect(useAuthStore, useTheme);
  requestAnimationFrame(() => setTimeout(boot, 0));
  // A hidden window gets no animation frames.
  setTimeout(boot, 250);
} else {
  boot();
}
