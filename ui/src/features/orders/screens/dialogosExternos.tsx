// The dialogs of other features that the order screens open: the charge, the labels and the
// customer form. The frame hands them down (core/dialogos), loaded on first use.
import { Suspense } from 'react';
import { useSegurarTeclas } from '../../../components/useSegurarTeclas';
import { dialogoRegistrado } from '../../../core/dialogos';
import type { ClienteModalProps } from '../../catalog';
import type { CobrancaModalProps } from '../../payments';
import type { Pedido } from '../model/pedido';

export type CobrancaProps = CobrancaModalProps;
export type ClienteProps = ClienteModalProps;

/** What the labels dialog takes from an order screen. */
export interface EtiquetasProps {
  open: boolean;
  onClose: () => void;
  rol?: number | null;
  pedido?: Pedido | null;
}

/** Keys typed while a dialog's code loads are meant for that dialog. */
function Carregando() {
  useSegurarTeclas(true);
  return null;
}

/** Mounted only while open, so nothing is fetched for a dialog never used. */
export function CobrancaDialogo(props: CobrancaProps) {
  if (!props.open) return null;
  const Cobranca = dialogoRegistrado<CobrancaProps>('cobranca');
  return (
    <Suspense fallback={<Carregando />}>
      <Cobranca {...props} />
    </Suspense>
  );
}

export function EtiquetasDialogo(props: EtiquetasProps) {
  if (!props.open) return null;
  const Etiquetas = dialogoRegistrado<EtiquetasProps>('etiquetas');
  return (
    <Suspense fallback={<Carregando />}>
      <Etiquetas {...props} />
    </Suspense>
  );
}

export function ClienteDialogo(props: ClienteProps) {
  if (!props.open) return null;
  const Cliente = dialogoRegistrado<ClienteProps>('cliente');
  return (
    <Suspense fallback={<Carregando />}>
      <Cliente {...props} />
    </Suspense>
  );
}
