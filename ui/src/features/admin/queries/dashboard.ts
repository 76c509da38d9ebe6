import { useCallback, useEffect, useRef, useState } from 'react';
import * as dashboardService from '../api/dashboardService';
import type { DashboardResumo } from '../model/dashboard';

export const REFRESH_MS = 60_000;

/**
 * The summary while the dashboard is shown: read on opening (a read under 30 s old is reused),
 * then forced every minute and on demand. A failure keeps what is shown.
 */
export function useDashboardResumo() {
  const [resumo, setResumo] = useState<DashboardResumo | null>(null);
  const [erro, setErro] = useState<string | null>(null);
  const [carregando, setCarregando] = useState(true);
  const [atualizando, setAtualizando] = useState(0);
  const [ultimaAtualizacao, setUltimaAtualizacao] = useState<number | null>(null);
  const vivo = useRef(true);

  const carregar = useCallback(async (force: boolean) => {
    setErro(null);
    if (force) setAtualizando((n) => n + 1);
    try {
      const r = await dashboardService.getResumo(dashboardService.getCurrentRefMes(), force);
      if (!vivo.current) return;
      setResumo(r);
      setUltimaAtualizacao(Date.now());
    } catch (err) {
      if (vivo.current) setErro((err instanceof Error && err.message) || 'Falha ao carregar dados do dashboard');
    } finally {
      if (vivo.current) {
        setCarregando(false);
        if (force) setAtualizando((n) => n - 1);
      }
    }
  }, []);

  useEffect(() => {
    vivo.current = true;
    void carregar(false);
    const timer = setInterval(() => void carregar(true), REFRESH_MS);
    return () => {
      vivo.current = false;
      clearInterval(timer);
    };
  }, [carregar]);

  return {
    resumo,
    erro,
    carregando: carregando && !resumo,
    atualizando: atualizando > 0,
    ultimaAtualizacao,
    atualizar: useCallback(() => carregar(true), [carregar]),
  };
}
