// Asked before the customer is removed or changed while the cart holds lines: prices depend on the
// customer's price table, so the cart is emptied.
import { AlertTriangle } from 'lucide-react';
import { Dialog, buttonClass } from '../../../components/Dialog';

export interface TrocarClienteModalProps {
  /** null: closed. */
  acao: 'remover' | 'trocar' | null;
  itens: number;
  onCancelar: () => void;
  onConfirmar: () => void;
}

export default function TrocarClienteModal({ acao, itens, onCancelar, onConfirmar }: TrocarClienteModalProps) {
  return (
    <Dialog
      open={acao !== null}
      onClose={onCancelar}
      size="narrow"
      testId="confirmar-cliente"
      title={acao === 'trocar' ? 'Trocar de cliente?' : 'Remover cliente selecionado?'}
      description="Esta ação afetará os itens do pedido"
      icon={
        <span className="flex h-10 w-10 items-center justify-center rounded-full bg-amber-500/15 text-amber-600">
          <AlertTriangle className="h-5 w-5" />
        </span>
      }
      footer={
        <>
          <button type="button" onClick={onCancelar} className={buttonClass.secondary}>
            Cancelar
          </button>
          <button type="button" onClick={onConfirmar} className={buttonClass.danger}>
            {acao === 'trocar' ? 'Sim, trocar e limpar carrinho' : 'Sim, remover cliente e limpar carrinho'}
          </button>
        </>
      }
    >
      <div className="rounded-lg border border-red-500/40 bg-red-50 p-3 text-sm text-red-800 dark:bg-red-950 dark:text-red-200">
        <p className="font-semibold">O carrinho será limpo</p>
        <p className="mt-1">
          Você possui {itens} {itens === 1 ? 'item' : 'itens'} no carrinho. Como os preços dependem da tabela de preços
          do cliente, ao trocar ou remover o cliente, os produtos precisam ser adicionados novamente com os preços
          corretos.
        </p>
      </div>
    </Dialog>
  );
}
