// The charge and labels dialogs of other features, loaded on first use through their public index.
import { lazy, Suspense, type ComponentProps } from 'react';

const CobrancaLazy = lazy(() => import('../../payments').then((m) => ({ default: m.CobrancaModal })));
const EtiquetasLazy = lazy(() => import('../../production').then((m) => ({ default: m.EtiquetasPedidoModal })));

export type CobrancaProps = ComponentProps<typeof CobrancaLazy>;
export type EtiquetasProps = ComponentProps<typeof EtiquetasLazy>;

/** Mounted only while open, so nothing is fetched for a dialog never used. */
export function CobrancaDialogo(props: CobrancaProps) {
  if (!props.open) return null;
  return (
    <Suspense fallback={null}>
      <CobrancaLazy {...props} />
    </Suspense>
  );
}

export function EtiquetasDialogo(props: EtiquetasProps) {
  if (!props.open) return null;
  return (
    <Suspense fallback={null}>
      <EtiquetasLazy {...props} />
    </Suspense>
  );
}
