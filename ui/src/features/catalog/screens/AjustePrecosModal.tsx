import { useState } from 'react';
import { Dialog, buttonClass } from '../../../components/Dialog';
import { CampoValor } from '../../../components/CampoValor';
import { formatarMoeda } from '../../../shared/money';
import { percentualAssinado, previaAjuste, type LinhaTabela } from '../model/tabelaPreco';

export interface AjustePrecosModalProps {
  open: boolean;
  linhas: LinhaTabela[];
  onClose: () => void;
  /** Receives the signed percentage. */
  onApply: (percentual: number) => void;
}

export function AjustePrecosModal({ open, linhas, onClose, onApply }: AjustePrecosModalProps) {
  const [direcao, setDirecao] = useState<'aumentar' | 'diminuir'>('aumentar');
  // The percentage: undefined when the field is empty, null while what is typed cannot be read.
  const [valor, setValor] = useState<number | null | undefined>(0);
  const p = percentualAssinado(typeof valor === 'number' ? valor : 0, direcao);
  const previa = previaAjuste(linhas, p);
  const podeAplicar = typeof valor === 'number' && valor !== 0;

  const aplicar = () => {
    if (!podeAplicar) return;
    onApply(p);
    setValor(0);
    setDirecao('aumentar');
    onClose();
  };

  const dirButton = (d: 'aumentar' | 'diminuir', label: string) => (
    <button
      type="button"
      aria-pressed={direcao === d}
      onClick={() => setDirecao(d)}
      className={`flex-1 rounded-lg border px-3 py-2 text-sm font-medium ${direcao === d ? (d === 'aumentar' ? 'border-green-600 bg-green-600/10 text-green-700 dark:text-green-400' : 'border-red-600 bg-red-600/10 text-red-700 dark:text-red-400') : 'hover:bg-muted'}`}
    >
      {label}
    </button>
  );

  return (
    <Dialog
      open={open}
      onClose={onClose}
      size="sm"
      title="Ajustar Preços em Lote"
      description={`${linhas.length} produtos selecionados`}
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        document.getElementById('ajuste-percentual')?.focus();
      }}
      footer={
        <>
          <button type="button" className={buttonClass.secondary} onClick={onClose}>
            Cancelar
          </button>
          <button type="button" className={buttonClass.primary} disabled={!podeAplicar} onClick={aplicar}>
            Aplicar
          </button>
        </>
      }
    >
      <div className="space-y-4">
        <div className="flex gap-2">
          {dirButton('aumentar', 'Aumentar')}
          {dirButton('diminuir', 'Diminuir')}
        </div>
        <div>
          <label htmlFor="ajuste-percentual" className="mb-1 block text-sm font-medium">
            Porcentagem ({direcao === 'aumentar' ? '+' : '-'})
          </label>
          <CampoValor
            id="ajuste-percentual"
            sufixo="%"
            value={valor}
            onChange={setValor}
            onKeyDown={(e) => e.key === 'Enter' && aplicar()}
          />
          <div className="mt-2 flex gap-2">
            {[5, 10, 15, 20].map((n) => (
              <button
                key={n}
                type="button"
                className="rounded-md border px-2.5 py-1 text-xs hover:bg-muted"
                onClick={() => setValor(n)}
              >
                {n}%
              </button>
            ))}
          </div>
        </div>
        <dl className="space-y-1 rounded-lg border bg-muted/40 p-3 text-sm">
          <div className="flex justify-between">
            <dt>Preço Total Atual:</dt>
            <dd>{formatarMoeda(previa.atual)}</dd>
          </div>
          <div className="flex justify-between">
            <dt>{p >= 0 ? 'Aumento:' : 'Redução:'}</dt>
            <dd className={p >= 0 ? 'text-green-700 dark:text-green-400' : 'text-red-700 dark:text-red-400'}>
              {previa.diferenca >= 0 ? '+' : ''}
              {formatarMoeda(previa.diferenca)}
            </dd>
          </div>
          <div className="flex justify-between border-t pt-1 font-semibold">
            <dt>Novo Total:</dt>
            <dd>{formatarMoeda(previa.novo)}</dd>
          </div>
        </dl>
      </div>
    </Dialog>
  );
}

export default AjustePrecosModal;
