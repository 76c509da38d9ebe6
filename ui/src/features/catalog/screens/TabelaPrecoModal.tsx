import { useEffect, useState } from 'react';
import { LoaderCircle } from 'lucide-react';
import { Dialog, buttonClass, inputClass } from '../../../components/Dialog';
import { createTabelaPreco, updateTabelaPreco } from '../api/tabelaPrecoService';
import {
  TIPOS_TABELA,
  tabelaBody,
  tabelaFormOf,
  validateTabela,
  type TabelaErrors,
  type TabelaForm,
  type TabelaPreco,
} from '../model/tabelaPreco';
import { CampoValor } from '../../../components/CampoValor';
import { StatusSwitch } from './formKit';
import { SelectBox } from './listKit';

function Erro({ message }: { message?: string }) {
  return message ? <p className="mt-1 text-sm text-red-600 dark:text-red-400">⚠ {message}</p> : null;
}

export interface TabelaPrecoModalProps {
  open: boolean;
  tabela?: TabelaPreco | null;
  onClose: () => void;
  onSuccess: (message: string) => void;
  onError: (message: string) => void;
}

export function TabelaPrecoModal({ open, tabela, onClose, onSuccess, onError }: TabelaPrecoModalProps) {
  const editing = !!tabela;
  const [form, setForm] = useState<TabelaForm>(() => tabelaFormOf(tabela));
  const [errors, setErrors] = useState<TabelaErrors>({});
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    setForm(tabelaFormOf(tabela));
    setErrors({});
  }, [open, tabela]);

  const set = <K extends keyof TabelaForm>(k: K, v: TabelaForm[K]) => {
    setForm((f) => ({ ...f, [k]: v }));
    setErrors((e) => ({ ...e, [k]: undefined }));
  };

  const save = async () => {
    const e = validateTabela(form);
    setErrors(e);
    if (Object.keys(e).length) return;
    setSaving(true);
    try {
      if (editing) {
        await updateTabelaPreco(tabela!.codTabelacao, tabelaBody(form, false));
        onSuccess('Tabela de preço atualizada com sucesso!');
      } else {
        await createTabelaPreco(tabelaBody(form, true));
        onSuccess('Tabela de preço criada com sucesso!');
      }
      onClose();
    } catch (err) {
      onError((err instanceof Error && err.message) || 'Erro ao salvar tabela de preço');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={saving}
      title={editing ? 'Editar Tabela de Preço' : 'Nova Tabela de Preço'}
      description={editing ? 'Atualize os dados da tabela de preço' : 'Crie uma nova tabela de preço'}
      footer={
        <>
          <button type="button" className={buttonClass.secondary} disabled={saving} onClick={onClose}>
            Cancelar
          </button>
          <button type="button" className={buttonClass.primary} disabled={saving} onClick={save}>
            {saving ? (
              <>
                <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
                Salvando...
              </>
            ) : editing ? (
              'Atualizar'
            ) : (
              'Criar Tabela de Preço'
            )}
          </button>
        </>
      }
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="desTabelacao" className="mb-1 block text-sm font-medium">
            Descrição *
          </label>
          <input
            id="desTabelacao"
            className={inputClass}
            placeholder="Ex: Tabela Premium"
            value={form.desTabelacao}
            aria-invalid={!!errors.desTabelacao || undefined}
            onChange={(e) => set('desTabelacao', e.target.value)}
          />
          <Erro message={errors.desTabelacao} />
        </div>
        <div>
          <p className="mb-1 text-sm font-medium">Tipo *</p>
          <SelectBox
            label="Tipo *"
            value={form.flgTipo}
            placeholder="Selecione o tipo"
            options={TIPOS_TABELA}
            onChange={(v) => set('flgTipo', v)}
          />
          <Erro message={errors.flgTipo} />
        </div>
        <div>
          <label htmlFor="precoTotalKg" className="mb-1 block text-sm font-medium">
            Preço Total por Kg
          </label>
          <CampoValor
            id="precoTotalKg"
            prefixo="R$"
            zeroVazio
            placeholder="0,00"
            value={form.precoTotalKg}
            erro={errors.precoTotalKg}
            onChange={(v) => set('precoTotalKg', v)}
          />
        </div>
        <div>
          <label htmlFor="observacao" className="mb-1 block text-sm font-medium">
            Observação
          </label>
          <textarea
            id="observacao"
            rows={3}
            className={inputClass}
            placeholder="Adicione observações adicionais..."
            value={form.observacao}
            onChange={(e) => set('observacao', e.target.value)}
          />
        </div>
        {editing && (
          <div>
            <p className="mb-1 text-sm font-medium">Status</p>
            <StatusSwitch value={form.isActive} onChange={(v) => set('isActive', v)} />
          </div>
        )}
      </div>
    </Dialog>
  );
}

export default TabelaPrecoModal;
