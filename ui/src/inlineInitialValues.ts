// Build time only (vite.config.ts): the inline rules of the first paint.
/**
 * Tailwind registers its --tw-* variables with @property (initial value, not inherited) and adds a
 * layer that resets them on every element for engines without @property. Either way every element
 * gets them in the first style pass, which WebKit pays dearly for. In the inline rules of the first
 * paint, each use gets the registered initial value as its var() fallback instead; the whole sheet,
 * applied after that paint, registers them as usual.
 */
export function inlineInitialValues(css: string): string {
  const initial = new Map<string, string>();
  const unregistered = css.replace(/@property\s+(--[\w-]+)\s*\{([^}]*)\}/g, (_, name: string, body: string) => {
    const value = /initial-value:\s*([^;]*)/.exec(body)?.[1].trim();
    if (value !== undefined) initial.set(name, value);
    return '';
  });
  return unregistered
    .replace(/@layer properties\s*\{@supports[^{]*\{[^{}]*\{[^}]*\}\}\}/g, '')
    .replace(/var\((--[\w-]+)\)/g, (use, name: string) =>
      initial.has(name) ? `var(${name},${initial.get(name)})` : use,
    );
}
