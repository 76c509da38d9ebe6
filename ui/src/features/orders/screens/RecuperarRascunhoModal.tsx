// Offered when the intake opens and a draft with content was kept.
import { History } from 'lucide-react';
import { Dialog, buttonClass } from '../../../components/Dialog';

export interface RecuperarRascunhoModalProps {
  open: boolean;
  restaurando: boolean;
  onNao: () => void;
  onSim: () => void;
}

export default function RecuperarRascunhoModal({ open, restaurando, onNao, onSim }: RecuperarRascunhoModalProps) {
  return (
    <Dialog
      open={open}
      onClose={onNao}
      busy={restaurando}
      dismissOnOutside={false}
      size="narrow"
      testId="recuperar-rascunho"
      title="Recuperar rascunho?"
      icon={
        <span className="flex h-10 w-10 items-center justify-center rounded-full bg-primary/15 text-primary">
          <History className="h-5 w-5" />
        </span>
      }
      footer={
        <>
          <button type="button" onClick={onNao} disabled={restaurando} className={buttonClass.secondary}>
            Não
          </button>
          <button type="button" onClick={onSim} disabled={restaurando} className={buttonClass.primary} autoFocus>
            Sim, recuperar
          </button>
        </>
      }
    >
      <p className="text-sm">Encontramos um rascunho deste pedido. Deseja restaurar?</p>
    </Dialog>
  );
}
