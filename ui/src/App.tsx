import { QueryClientProvider } from '@tanstack/react-query';
import { queryClient } from './core/queryClient';
import { SessionGate } from './core/SessionGate';
import { ErrorBoundary } from './frame/ErrorBoundary';
import { AppFrame } from './frame/AppFrame';


export function App() {
  return (
    <ErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <SessionGate>
          <AppFrame />
        </SessionGate>
      </QueryClientProvider>
    </ErrorBoundary>
  );
}
