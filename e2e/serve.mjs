// Tiny static server for the built UI, with the SPA fallback to index.html.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

const [root, port = '0', host = '127.0.0.1'] = process.argv.slice(2);
const base = resolve(root);
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png', '.svg': 'image/svg+xml', '.json': 'application/json' };

async function file(path) {
  try {
    const s = await stat(path);
    return s.isFile() ? path : null;
  } catch {
    return null;
  }
}

const server = createServer(async (req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const target = normalize(join(base, path));
  const found = (target.startsWith(base) && (await file(target))) || (await file(join(base, 'index.html')));
  const body = await readFile(found);
  res.writeHead(200, { 'Content-Type': TYPES[extname(found)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(body);
});
server.listen(Number(port), host, () => console.log(`serving ${base} on http://${host}:${server.address().port}`));
