// Services that keep their own caches register a clearer here; logout runs them all so the
// next user (perhaps of another company) never sees the previous one's data.
const clearers = new Set<() => void>();

export function registerCacheClearer(clear: () => void): () => void {
  clearers.add(clear);
  return () => clearers.delete(clear);
}

export const CLIENTE_CACHE_PREFIX = 'cliente_cache_';

export function clearClientCaches(): void {
  for (const clear of clearers) {
    try {
      clear();
    } catch (err) {
      console.error('Erro ao limpar cache:', err);
    }
  }
  try {
    const keys: string[] = [];
    for (let i = 0; i < sessionStorage.length; i++) {
      const key = sessionStorage.key(i);
      if (key?.startsWith(CLIENTE_CACHE_PREFIX)) keys.push(key);
    }
    keys.forEach((k) => sessionStorage.removeItem(k));
  } catch (err) {
    console.error('Erro ao limpar cache:', err);
  }
}
