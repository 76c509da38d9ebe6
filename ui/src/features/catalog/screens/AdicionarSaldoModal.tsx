import { useEffect, useRef, useState } from 'react';
import { Banknote, CreditCard, LoaderCircle, QrCode, Wallet } from 'lucide-react';
import { CampoValor } from '../../../components/CampoValor';
import { Dialog, buttonClass } from '../../../components/Dialog';
import { adicionarSaldo, type FormaRecarga } from '../api/saldoService';
import { formatarMoeda } from '../../../shared/money';
import { SelectBox } from './listKit';

type Metodo = 'DINHEIRO' | 'PIX' | 'CARTAO';

export function formaPagamentoDe(metodo: Metodo, cartao: 'DEBITO' | 'CREDITO'): FormaRecarga {
  return metodo === 'CARTAO' ? cartao : metodo;
}

export interface AdicionarSaldoModalProps {
  open: boolean;
  cliente: { codCliente: number; nome: string } | null;
  onClose: () => void;
  onSuccess: () => void;
}

const METODOS: { id: Metodo; label: string; key: string; icon: typeof Banknote }[] = [
  { id: 'DINHEIRO', label: 'Dinheiro', key: 'F8', icon: Banknote },
  { id: 'PIX', label: 'PIX', key: 'F9', icon: QrCode },
  { id: 'CARTAO', label: 'Cartão', key: 'F10', icon: CreditCard },
];

/** Loads prepaid balance. While the top-up is being sent the dialog cannot be closed: a retry would add it twice. */
export function AdicionarSaldoModal({ open, cliente, onClose, onSuccess }: AdicionarSaldoModalProps) {
  // undefined: empty field; null: what is typed cannot be read, so nothing can be sent.
  const [valor, setValor] = useState<number | null | undefined>(undefined);
  const [metodo, setMetodo] = useState<Metodo>('DINHEIRO');
  const [cartao, setCartao] = useState<'DEBITO' | 'CREDITO'>('DEBITO');
  const [erro, setErro] = useState('');
  const [enviando, setEnviando] = useState(false);
  const sending = useRef(false);

  useEffect(() => {
    if (!open) return;
    setValor(undefined);
    setMetodo('DINHEIRO');
    setCartao('DEBITO');
    setErro('');
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (sending.current) return;
      const m = METODOS.find((x) => x.key === e.key);
      if (!m) return;
      e.preventDefault();
      setMetodo(m.id);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);

  const confirmar = async () => {
    if (!cliente || typeof valor !== 'number' || valor <= 0 || sending.current) return;
    sending.current = true;
    setEnviando(true);
    setErro('');
    try {
      await adicionarSaldo(cliente.codCliente, { valor, formaPagamento: formaPagamentoDe(metodo, cartao) });
      sending.current = false;
      setEnviando(false);
      onSuccess();
      onClose();
    } catch (err) {
      setErro((err instanceof Error && err.message) || 'Erro ao adicionar saldo');
    } finally {
      sending.current = false;
      setEnviando(false);
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={enviando}
      size="sm"
      title="Adicionar Saldo"
      description={cliente?.nome}
      testId="adicionar-saldo"
      icon={
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">
          <Wallet className="h-5 w-5" aria-hidden />
        </span>
      }
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        document.getElementById('saldo-valor')?.focus();
      }}
      footer={
        <button
          type="button"
          className={`${buttonClass.primary} w-full`}
          disabled={typeof valor !== 'number' || valor <= 0 || enviando}
          onClick={() => void confirmar()}
        >
          {enviando ? (
            <>
              <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
              Processando...
            </>
          ) : (
            `Confirmar Adição de ${formatarMoeda(valor ?? 0)}`
          )}
        </button>
      }
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="saldo-valor" className="mb-1 block text-sm font-medium">
            Valor a adicionar
          </label>
          <CampoValor
            id="saldo-valor"
            prefixo="R$"
            placeholder="0,00"
            disabled={enviando}
            value={valor}
            onChange={setValor}
            onKeyDown={(e) => e.key === 'Enter' && void confirmar()}
            className="text-lg"
          />
        </div>
        <div>
          <p className="mb-1 text-sm font-medium">Formato de Recebimento</p>
          <div role="radiogroup" aria-label="Formato de Recebimento" className="grid grid-cols-3 gap-2">
            {METODOS.map((m) => {
              const Icon = m.icon;
              const on = metodo === m.id;
              return (
                <button
                  key={m.id}
                  type="button"
                  role="radio"
                  aria-checked={on}
                  disabled={enviando}
                  onClick={() => setMetodo(m.id)}
                  className={`flex flex-col items-center gap-1 rounded-lg border p-3 text-sm font-medium transition ${on ? 'border-primary bg-primary/10 text-primary' : 'hover:bg-muted'}`}
                >
                  <Icon className="h-5 w-5" aria-hidden />
                  {m.label}
                  <kbd className="rounded border bg-muted px-1.5 text-[10px] font-normal text-muted-foreground">
                    {m.key}
                  </kbd>
                </button>
              );
            })}
          </div>
        </div>
        {metodo === 'CARTAO' && (
          <div>
            <label htmlFor="saldo-cartao" className="mb-1 block text-sm font-medium">
              Tipo de Cartão
            </label>
            <SelectBox
              id="saldo-cartao"
              label="Tipo de Cartão"
              value={cartao}
              disabled={enviando}
              options={[
                { value: 'DEBITO', label: 'Débito' },
                { value: 'CREDITO', label: 'Crédito' },
              ]}
              onChange={(v) => setCartao(v === 'CREDITO' ? 'CREDITO' : 'DEBITO')}
            />
          </div>
        )}
        {erro && (
          <div
            role="alert"
            className="rounded-lg border border-red-500/30 bg-red-500/10 px-3 py-2 text-sm text-red-800 dark:text-red-200"
          >
            {erro}
          </div>
        )}
      </div>
    </Dialog>
  );
}

export default AdicionarSaldoModal;
