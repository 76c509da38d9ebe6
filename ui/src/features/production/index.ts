// Production floor: panel, conference and labels.
export type { EtiquetasPedidoModalProps } from './screens/EtiquetasPedidoModal';
export * from './model/urgencia';
export {
  abreviacaoServico,
  codigoEtiqueta,
  lerCodigoEtiqueta,
  montarEtiquetas,
  paginaEtiqueta,
  TAMANHOS_ETIQUETA,
  type EtiquetaItem,
  type TamanhoEtiquetaKey,
} from './model/etiquetas';

/** The screens the frame shows as pages, each fetched the first time it is shown. */
export const paginas = {
  Painel: () => import('./screens/PainelProducao'),
  Conferencia: () => import('./screens/ConferenciaPage'),
};

/** The dialogs other features open, handed to them by the frame. */
export const dialogos = {
  etiquetas: () => import('./screens/EtiquetasPedidoModal'),
};
