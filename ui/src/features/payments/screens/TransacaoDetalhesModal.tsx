import type { ReactNode } from 'react';
import { ArrowRight } from 'lucide-react';
import { Dialog, buttonClass } from '../../../components/Dialog';
import type { TransacaoPagamento } from '../model/pagamento';
import { isRecarga, observacaoTransacao, textoForma, textoStatus } from '../model/transacoes';

export interface TransacaoDetalhesModalProps {
  transacao: TransacaoPagamento | null;
  onClose: () => void;
  onAbrirPedido: (rol: number) => void;
}

function Campo({ rotulo, children }: { rotulo: string; children: ReactNode }) {
  return (
    <div className="min-w-0 space-y-0.5">
      <dt className="text-xs font-semibold uppercase tracking-wide text-muted-foreground">{rotulo}</dt>
      <dd className="text-sm">{children}</dd>
    </div>
  );
}

export default function TransacaoDetalhesModal({ transacao: t, onClose, onAbrirPedido }: TransacaoDetalhesModalProps) {
  const recarga = t ? isRecarga(t) : false;
  return (
    <Dialog
      open={!!t}
      onClose={onClose}
      title="Detalhes da Transação"
      testId="transacao-detalhes"
      footer={
        t && !recarga ? (
          <button type="button" className={buttonClass.primary} onClick={() => onAbrirPedido(t.rol as number)}>
            Abrir pedido relacionado
            <ArrowRight aria-hidden className="h-4 w-4" />
          </button>
        ) : undefined
      }
    >
      {t && (
        <dl className="grid grid-cols-1 gap-4 sm:grid-cols-2">
          <Campo rotulo="ID da transação">
            <span className="break-all font-mono text-xs">{t.id}</span>
          </Campo>
          <Campo rotulo="Tipo da transação">{recarga ? 'Recarga de saldo' : 'Pagamento de pedido'}</Campo>
          <Campo rotulo="Pedido (ROL)">{recarga ? 'Sem pedido' : t.rol}</Campo>
          <Campo rotulo="Status">{textoStatus(t)}</Campo>
          <Campo rotulo="Forma">{textoForma(t)}</Campo>
          <Campo rotulo="Observação">{observacaoTransacao(t)}</Campo>
        </dl>
      )}
    </Dialog>
  );
}
