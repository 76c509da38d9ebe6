// Dialogs one feature opens for another: the charge, the labels, an order's details, a customer.
// The frame, which sees every feature, registers them at start; a feature asks for one by name,
// so it never imports another feature's screens. The frame registers lazy components, so a
// dialog's code is fetched the first time it is shown.
import type { ComponentType } from 'react';

export type NomeDialogo = 'cobranca' | 'etiquetas' | 'detalhesPedido' | 'cliente';

const registro = new Map<NomeDialogo, ComponentType<never>>();

export type Dialogos = Record<NomeDialogo, ComponentType<never>>;

/** The frame registers every dialog; a screen's test registers the ones it opens. */
export function registrarDialogos(dialogos: Partial<Dialogos>): void {
  for (const [nome, dialogo] of Object.entries(dialogos)) registro.set(nome as NomeDialogo, dialogo);
}

/** The registered dialog, typed by the props its caller hands it. */
export function dialogoRegistrado<P>(nome: NomeDialogo): ComponentType<P> {
  const dialogo = registro.get(nome);
  if (!dialogo) throw new Error(`O diálogo "${nome}" não foi registrado.`);
  return dialogo as ComponentType<P>;
}
