// Production floor: panel, conference and labels.
export { default as PainelProducao } from './screens/PainelProducao';
export { default as ConferenciaPage } from './screens/ConferenciaPage';
export { default as EtiquetasPedidoModal } from './screens/EtiquetasPedidoModal';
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
