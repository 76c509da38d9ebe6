import { Loader2 } from 'lucide-react';
import { Dialog } from '../../../components/Dialog';
import { formatarMoeda } from '../model/pagamento';
import { useResumoPagamentoPedido } from '../queries/pagamentoQueries';

export interface PedidoRelacionadoModalProps {
  open: boolean;
  onClose: () => void;
  rol: number;
}

/**
 * The order a transaction paid, read-only. Stands in for the order details dialog: swap the body
 * of this component for `PedidoDetailsModal` with `readOnly` and the transactions screen follows.
 */
export default function PedidoRelacionadoModal({ open, onClose, rol }: PedidoRelacionadoModalProps) {
  const resumo = useResumoPagamentoPedido(rol, open);
  const linha = (rotulo: string, valor: number | undefined, destaque = false) => (
    <div className="flex items-center justify-between gap-4 py-1.5">
      <dt className="text-sm text-muted-foreground">{rotulo}</dt>
      <dd className={`tabular-nums ${destaque ? 'font-bold' : 'font-medium'}`}>{typeof valor === 'number' ? formatarMoeda(valor) : '—'}</dd>
    </div>
  );
  return (
    <Dialog open={open} onClose={onClose} size="sm" title={`Pedido #${rol}`} description="Resumo de pagamento do pedido (somente leitura)." testId="pedido-relacionado">
      {resumo.isLoading ? (
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <Loader2 aria-hidden className="h-4 w-4 animate-spin" /> Carregando pedido...
        </p>
      ) : resumo.isError ? (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400">
          {resumo.error instanceof Error && resumo.error.message ? resumo.error.message : 'Erro ao carregar o pedido'}
        </p>
      ) : (
        <dl className="divide-y">
          {linha('Valor total', resumo.data?.valorTotal)}
          {linha('Valor pago', resumo.data?.valorPago)}
          {linha('Valor pendente', resumo.data?.valorPendente, true)}
        </dl>
      )}
    </Dialog>
  );
}
