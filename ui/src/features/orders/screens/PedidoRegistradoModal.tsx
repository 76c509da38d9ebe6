// "Pedido Registrado": the saved order and its next steps. "Cobrar Cliente" has the focus, so
// Enter charges at once.
import { useRef } from 'react';
import { CheckCircle2, CreditCard, Plus, Printer } from 'lucide-react';
import { Dialog, buttonClass } from '../../../components/Dialog';
import { Kbd } from '../../../components/Kbd';
import { formatarMoeda } from '../../../shared/money';
import { contarPecas, plural } from '../model/novoPedido';
import { nomeClientePedido, valorTotalPedido, type Pedido } from '../model/pedido';

export interface PedidoRegistradoModalProps {
  pedido: Pedido | null;
  onClose: () => void;
  onCobrar: () => void;
  onEtiquetas: () => void;
}

export default function PedidoRegistradoModal({ pedido, onClose, onCobrar, onEtiquetas }: PedidoRegistradoModalProps) {
  const cobrar = useRef<HTMLButtonElement>(null);
  const linhas = pedido?.lstProdutos ?? [];
  return (
    <Dialog
      open={!!pedido}
      onClose={onClose}
      size="narrow"
      testId="pedido-registrado"
      title="Pedido Registrado"
      description={pedido ? `ROL #${pedido.rol}` : undefined}
      icon={
        <span className="flex h-10 w-10 items-center justify-center rounded-full bg-green-500/15 text-green-600">
          <CheckCircle2 className="h-6 w-6" />
        </span>
      }
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        cobrar.current?.focus();
      }}
    >
      {pedido && (
        <div className="space-y-4">
          <dl className="grid grid-cols-2 gap-3 rounded-lg border bg-muted/40 p-3 text-sm">
            <div>
              <dt className="text-xs text-muted-foreground">Cliente</dt>
              <dd className="font-medium">{nomeClientePedido(pedido)}</dd>
            </div>
            <div>
              <dt className="text-xs text-muted-foreground">Itens</dt>
              <dd className="font-medium">{plural(linhas.length, 'produto', 'produtos')}</dd>
            </div>
            <div>
              <dt className="text-xs text-muted-foreground">Peças</dt>
              <dd className="font-medium">{plural(contarPecas(linhas), 'peça', 'peças')}</dd>
            </div>
            <div>
              <dt className="text-xs text-muted-foreground">Total</dt>
              <dd className="font-semibold text-green-700 dark:text-green-400">
                {formatarMoeda(valorTotalPedido(pedido))}
              </dd>
            </div>
          </dl>
          <div>
            <p className="mb-2 text-xs font-semibold uppercase tracking-wide text-muted-foreground">Próximos passos</p>
            <div className="grid gap-2">
              <button
                ref={cobrar}
                type="button"
                onClick={onCobrar}
                className={`${buttonClass.primary} justify-between`}
              >
                <span className="inline-flex items-center gap-2">
                  <CreditCard className="h-4 w-4" /> Cobrar Cliente
                </span>
                <Kbd>Enter</Kbd>
              </button>
              <button type="button" onClick={onEtiquetas} className={`${buttonClass.secondary} justify-start`}>
                <Printer className="h-4 w-4" /> Imprimir Etiquetas
              </button>
              <button type="button" onClick={onClose} className={`${buttonClass.secondary} justify-between`}>
                <span className="inline-flex items-center gap-2">
                  <Plus className="h-4 w-4" /> Criar Novo Pedido
                </span>
                <Kbd>Esc</Kbd>
              </button>
            </div>
          </div>
        </div>
      )}
    </Dialog>
  );
}
