import { useEffect, useState } from 'react';
import { API_CONFIG } from '../core/config';
import { fetchWithTimeout } from '../core/api';

/**
 * Whether the server approves PIX charges through its simulated provider (started with
 * --pix-simulado): read once from /api/health, so the frame can say so on every screen.
 * Any failure reads as off; the mark is a warning, never a gate.
 */
export function usePixSimulado(): boolean {
  const [on, setOn] = useState(false);
  useEffect(() => {
    let alive = true;
    fetchWithTimeout(`${API_CONFIG.BASE_URL}/api/health`, { credentials: 'omit' })
      .then((r) => (r.ok ? r.json() : null))
      .then((body: { pixSimulado?: unknown } | null) => {
        if (alive) setOn(body?.pixSimulado === true);
      })
      .catch(() => {});
    return () => {
      alive = false;
    };
  }, []);
  return on;
}
