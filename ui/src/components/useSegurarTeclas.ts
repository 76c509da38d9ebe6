import { useEffect } from 'react';
import { segurarTeclas } from './filaTeclas';

/** Holds the keys typed while `ativo` is true (see filaTeclas). */
export function useSegurarTeclas(ativo: boolean) {
  useEffect(() => (ativo ? segurarTeclas() : undefined), [ativo]);
}
