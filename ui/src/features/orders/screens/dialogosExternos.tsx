// The charge and labels dialogs of other features, loaded on first use through their public index.
import { lazy, Suspense, type ComponentProps } from 'react';
import { useSegurarTeclas } from '../../../components/useSegurarTeclas';

const CobrancaLazy = lazy(() => import('../../payments').then((m) => ({ default: m.CobrancaModal })));
const EtiquetasLazy = lazy(() => import('../../production').then((m) => ({ default: m.EtiquetasPedidoModal })));

export type CobrancaProps = ComponentProps<typeof CobrancaLazy>;
export type EtiquetasProps = ComponentProps<typeof EtiquetasLazy>;

/** Keys typed while a dialog's code loads are meant for that dialog. */
function Carregando() {
  useSegurarTeclas(true);
  return null;
}

/** Mounted only while open, so nothing is fetched for a dialog never used. */
export function CobrancaDialogo(props: CobrancaProps) {
  if (!props.open) return null;
  return (
    <Suspense fallback={<Carregando />}>
      <CobrancaLazy {...props} />
    </Suspense>
  );
}

export function EtiquetasDialogo(props: EtiquetasProps) {
  if (!props.open) return null;
  return (
    <Suspense fallback={<Carregando />}>
      <EtiquetasLazy {...props} />
    </Suspense>
  );
}
