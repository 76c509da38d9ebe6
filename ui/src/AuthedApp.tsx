import { QueryClientProvider } from '@tanstack/react-query';
import { queryClient } from './core/queryClient';
import { AppFrame } from './frame/AppFrame';

// Everything a signed-in user needs: loaded only once the session is authenticated, so the
// login form does not wait for the frame, the query cache or the icon set.
export default function AuthedApp() {
  return (
    <QueryClientProvider client={queryClient}>
      <AppFrame />
    </QueryClientProvider>
  );
}
