import { defineConfig } from 'vitest/config';
import type { Plugin } from 'vite';
import { fileURLToPath } from 'node:url';
import { readFileSync } from 'node:fs';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { inlineInitialValues } from './src/inlineInitialValues.ts';

const UI_ROOT = fileURLToPath(new URL('.', import.meta.url));

/** The style sheet's rules for just the classes used in the given markup, minified. */
async function criticalCss(markup: string): Promise<string> {
  const { compile, optimize } = await import('@tailwindcss/node');
  const source = readFileSync(new URL('src/index.css', import.meta.url), 'utf8');
  const compiler = await compile(source, {
    base: fileURLToPath(new URL('src', import.meta.url)),
    onDependency: () => {},
  });
  const classes = new Set<string>();
  for (const [, list] of markup.matchAll(/class="([^"]*)"/g)) for (const c of list.split(/\s+/)) if (c) classes.add(c);
  return inlineInitialValues(optimize(compiler.build([...classes]), { minify: true }).code).replace(
    /<\/style/gi,
    '<\\/style',
  );
}

/** The painted login form's script, bundled on its own for the page to carry inline. */
async function inlineLoginDriver(): Promise<string> {
  const { build } = await import('esbuild');
  const out = await build({
    entryPoints: [fileURLToPath(new URL('src/core/staticLoginInline.ts', import.meta.url))],
    bundle: true,
    format: 'iife',
    minify: true,
    target: 'es2020',
    write: false,
    logLevel: 'silent',
  });
  return out.outputFiles[0].text.trim().replace(/<\/script/gi, '<\\/script');
}

// Writes the login form, rendered by its own component, into the built index.html with the
// script that drives it: the form is painted, takes typing and checks its fields before the
// entry script has loaded and run.
function prerenderLogin(): Plugin {
  return {
    name: 'tidewell-prerender-login',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        const { createServer } = await import('vite');
        const server = await createServer({
          root: UI_ROOT,
          configFile: false,
          mode: 'production',
          logLevel: 'error',
          appType: 'custom',
          plugins: [react()],
          server: { middlewareMode: true, hmr: false, ws: false, watch: null },
          // Only ssrLoadModule is used: no scan for browser dependencies, which closing the server
          // would cut short with an error per entry.
          optimizeDeps: { noDiscovery: true, include: [] },
        });
        try {
          const mod = await server.ssrLoadModule('/src/prerender.tsx');
          const markup = (mod.renderLoginMarkup as () => string)();
          const painted = (mod.paintedMarkup as (m: string) => string)(markup);
          const slot = '<div id="root"></div>';
          if (!html.includes(slot)) throw new Error('index.html has no empty #root to fill');
          // The entry (it connects the painted form's script to the session store and starts the
          // app's runtime) is started by the page's inline script once the form has been painted:
          // its compile would hold up that paint, and the form is driven by its own script.
          const entry = /<script type="module" crossorigin src="([^"]+)"><\/script>/;
          if (!entry.test(html)) throw new Error('entry script tag not found in index.html');
          // Only the rules the static form uses block the first paint, inlined; the whole style
          // sheet is named for the inline script, which applies it after that paint.
          const sheet = /<link rel="stylesheet" crossorigin href="([^"]+)">/;
          if (!sheet.test(html)) throw new Error('style sheet link not found in index.html');
          const critical = await criticalCss(painted);
          const driver = await inlineLoginDriver();
          if (!html.includes('</body>')) throw new Error('index.html has no </body>');
          return html
            .replace(entry, '<meta name="tidewell-entry" content="$1">')
            .replace(/\s*<link rel="modulepreload"[^>]*>/g, '')
            .replace(
              sheet,
              () => `<style>${critical}</style>\n    <meta name="tidewell-styles" content="${sheet.exec(html)![1]}">`,
            )
            .replace(slot, `<div id="root">${markup}</div>`)
            .replace('</body>', () => `  <script>${driver}</script>\n  </body>`);
        } finally {
          await server.close();
        }
      },
    },
  };
}

// Chunk names follow the module names (screens, dialogs and services are loaded with dynamic
// imports; shared modules such as httpClient, common and CustomSelect split out by themselves).
export default defineConfig({
  plugins: [react(), tailwindcss(), prerenderLogin()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      // The end-to-end build also emits the transport as an entry with its export names kept, so
      // a test can drive a call through the very module instance the running app uses.
      ...(process.env.TIDEWELL_E2E_TRANSPORT_ENTRY
        ? {
            input: {
              index: fileURLToPath(new URL('index.html', import.meta.url)),
              httpClient: fileURLToPath(new URL('src/core/httpClient.ts', import.meta.url)),
              // Opens the charge dialog the way the order screens do, for its own suite.
              cobrancaHarness: fileURLToPath(new URL('src/features/payments/e2e/cobrancaHarness.tsx', import.meta.url)),
            },
            preserveEntrySignatures: 'exports-only' as const,
          }
        : {}),
      output: {
        entryFileNames: 'assets/[name]-[hash:8].js',
        chunkFileNames: 'assets/[name]-[hash:8].js',
        assetFileNames: 'assets/[name]-[hash:8][extname]',
      },
    },
  },
  test: {
    globals: true,
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['./src/test/setup.ts'],
  },
});
