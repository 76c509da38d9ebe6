// Written by the build into the page itself, right after the login form's markup (see
// vite.config.ts): the painted form is driven from its first frame. main.tsx connects it.
import { driveStaticLogin } from './staticLoginDriver';

window.__twStaticLogin = driveStaticLogin();
