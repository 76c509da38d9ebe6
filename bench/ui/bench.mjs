// Entry chunk size after Brotli (quality 11) and time from navigation to an interactive login
// form, beside a blank page of the same origin; medians of several runs, printed as ratios.
import { brotliCompressSync, constants } from 'node:zlib';
import { cpSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { ROOT, freePort, killAll, serveUi } from '../../e2e/lib.mjs';

const require = createRequire(join(ROOT, 'e2e', 'package.json'));
const { chromium } = require('playwright-core');
// Single loads swing by tens of milliseconds on a small machine (a new renderer process each), and
// whole browser sessions drift against each other, so the runs are spread over a few browser
// sessions and the medians of all their samples compared.
const RUNS = Number(process.env.BENCH_RUNS || 42);
const SESSIONS = Math.max(1, Number(process.env.BENCH_SESSIONS || 3));
const dist = process.env.BENCH_UI_DIST || join(ROOT, 'ui', 'dist');
const html = readFileSync(join(dist, 'index.html'), 'utf8');
const entry = /(?:src|href|content)="\/?(assets\/index-[^"]+\.js)"/.exec(html)?.[1];
if (!entry) throw new Error('entry chunk not found in ui/dist/index.html');
const br = (buf) => brotliCompressSync(buf, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
// The entry drives the painted login form and starts the app's runtime (React and the app's shell),
// which comes in a chunk of its own: both are counted as the entry's weight.
const entryOnly = readFileSync(join(dist, entry));
const runtime = /(boot-[^"'`/]+\.js)/.exec(entryOnly.toString())?.[1];
const entryBytes = runtime ? Buffer.concat([entryOnly, readFileSync(join(dist, 'assets', runtime))]) : entryOnly;
const css = readdirSync(join(dist, 'assets')).filter((f) => f.endsWith('.css'));
const cssBr = css.reduce((n, f) => n + br(readFileSync(join(dist, 'assets', f))), 0);
const entryBr = br(entryBytes);

const root = mkdtempSync(join(tmpdir(), 'tw-bench-ui-'));
cpSync(dist, root, { recursive: true });
writeFileSync(join(root, 'blank.html'), '<!doctype html><html><head><meta charset="utf-8"><title>b</title></head><body><input id="codigoEmpresa"></body></html>');
const url = await serveUi(root, await freePort());

const launch = () =>
  chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    timeout: 60000,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
let browser;

// The first animation frame at which the company field can take typing, and (live = true) the
// first at which a running script drives it: the painted form once its script has taken it
// (data-live), or the live screen that replaced it. Watched from inside the page from its first
// moment, so the driver's round trips don't count.
async function timeToInput(path, live = false) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript((live) => {
    const check = () => {
      const el = document.getElementById('codigoEmpresa');
      const ok = el && !el.disabled && el.getBoundingClientRect().width > 0 && !(live && el.closest('[data-prerendered]:not([data-live])'));
      if (ok) window.__formReady = performance.now();
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  }, live);
  await page.goto(url + path, { waitUntil: 'commit', timeout: 20000 });
  const handle = await page.waitForFunction(() => window.__formReady, null, { timeout: 20000 });
  const ms = await handle.jsonValue();
  await context.close();
  // let the closed page's renderer go away before the next load starts
  await new Promise((resolve) => setTimeout(resolve, 250));
  return ms;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const blank = [];
const login = [];
const live = [];
for (let session = 0; session < SESSIONS; session++) {
  browser = await launch();
  await timeToInput('/blank.html');
  await timeToInput('/');
  for (let i = session; i < RUNS; i += SESSIONS) {
    blank.push(await timeToInput('/blank.html'));
    login.push(await timeToInput('/'));
    live.push(await timeToInput('/', true));
  }
  await browser.close();
}
killAll();

const kb = (n) => (n / 1024).toFixed(1);
const mb = median(blank);
const ml = median(login);
console.log(`entry chunk ${entry}${runtime ? ` with ${runtime}` : ''}: ${kb(entryBytes.length)} KiB raw, ${kb(entryBr)} KiB brotli-11 (goal <= 150 KiB: ${(entryBr / (150 * 1024)).toFixed(2)}x of budget); style sheet ${kb(cssBr)} KiB brotli`);
console.log(`login form interactive: median ${ml.toFixed(1)} ms vs blank page ${mb.toFixed(1)} ms over ${RUNS} runs in ${SESSIONS} browser sessions -> ${(ml / mb).toFixed(2)}x (goal <= 1.5x)`);
const mv = median(live);
console.log(`login form driven by the script: median ${mv.toFixed(1)} ms -> ${(mv / mb).toFixed(2)}x of the blank page (goal <= 2x)`);
console.log(`load average at the end: ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
writeFileSync(join(ROOT, 'bench', 'out', 'ui.txt'), `entry_brotli_bytes ${entryBr}\nlogin_ms ${ml.toFixed(1)}\nlive_login_ms ${mv.toFixed(1)}\nblank_ms ${mb.toFixed(1)}\nratio ${(ml / mb).toFixed(3)}\nlive_ratio ${(mv / mb).toFixed(3)}\n`);
