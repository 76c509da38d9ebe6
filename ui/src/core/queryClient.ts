import { QueryClient } from '@tanstack/react-query';
import { registerCacheClearer } from './cacheRegistry';

export const QUERY_DEFAULTS = {
  staleTime: 120_000,
  gcTime: 300_000,
  retry: 2,
  retryDelay: (attempt: number) => Math.min(1000 * 2 ** attempt, 30_000),
  networkMode: 'online' as const,
  refetchOnWindowFocus: true,
  refetchOnReconnect: true,
};

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: QUERY_DEFAULTS,
      mutations: { retry: false },
    },
  });
}

export const queryClient = createQueryClient();
// Loaded only after sign-in, with the frame; emptied with every other client cache at logout.
registerCacheClearer(() => queryClient.clear());
