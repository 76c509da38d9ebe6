import { useEffect, useState } from 'react';
import { LoaderCircle } from 'lucide-react';
import { Dialog, buttonClass, inputClass } from '../../../components/Dialog';
import { createProduto, updateProduto } from '../api/produtoService';
import {
  produtoCreateBody,
  produtoFormOf,
  produtoUpdateBody,
  validateProduto,
  type Produto,
  type ProdutoErrors,
  type ProdutoForm,
} from '../model/produto';
import { ImagePicker } from './ImagePicker';
import { CampoValor } from '../../../components/CampoValor';
import { FieldError, StatusSwitch } from './formKit';

export interface ProdutoModalProps {
  open: boolean;
  produto?: Produto | null;
  onClose: () => void;
  onSuccess: (message: string) => void;
  onError: (message: string) => void;
}

export function ProdutoModal({ open, produto, onClose, onSuccess, onError }: ProdutoModalProps) {
  const editing = !!produto;
  const [form, setForm] = useState<ProdutoForm>(() => produtoFormOf(produto));
  const [errors, setErrors] = useState<ProdutoErrors>({});
  const [saving, setSaving] = useState(false);
  const [uploading, setUploading] = useState(false);

  useEffect(() => {
    if (!open) return;
    setForm(produtoFormOf(produto));
    setErrors({});
  }, [open, produto]);

  const set = <K extends keyof ProdutoForm>(k: K, v: ProdutoForm[K]) => {
    setForm((f) => ({ ...f, [k]: v }));
    if (k in errors) setErrors((e) => ({ ...e, [k]: undefined }));
  };

  const save = async () => {
    const e = validateProduto(form);
    setErrors(e);
    if (Object.keys(e).length) return;
    setSaving(true);
    try {
      if (editing) {
        await updateProduto(produto!.codProduto, produtoUpdateBody(form));
        onSuccess('Produto atualizado com sucesso');
      } else {
        await createProduto(produtoCreateBody(form));
        onSuccess('Produto criado com sucesso');
      }
      onClose();
    } catch (err) {
      onError((err instanceof Error && err.message) || 'Erro ao salvar produto');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={saving}
      title={editing ? 'Editar Produto' : 'Novo Produto'}
      description={editing ? 'Atualize as informações do produto' : 'Adicione um novo produto ao sistema'}
      footer={
        <>
          <button type="button" className={buttonClass.secondary} disabled={saving} onClick={onClose}>
            Cancelar
          </button>
          <button type="button" className={buttonClass.primary} disabled={saving || uploading} onClick={save}>
            {saving ? (
              <>
                <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
                Salvando...
              </>
            ) : editing ? (
              'Atualizar Produto'
            ) : (
              'Criar Produto'
            )}
          </button>
        </>
      }
    >
      <form
        className="space-y-4"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div>
          <label htmlFor="desProduto" className="mb-1 block text-sm font-medium">
            Descrição do Produto *
          </label>
          <input
            id="desProduto"
            className={inputClass}
            placeholder="Ex: Camiseta Premium"
            value={form.desProduto}
            aria-invalid={!!errors.desProduto || undefined}
            onChange={(e) => set('desProduto', e.target.value)}
          />
          <FieldError message={errors.desProduto} />
        </div>
        <div>
          <label htmlFor="precoPadrao" className="mb-1 block text-sm font-medium">
            Preço Padrão (R$)
          </label>
          <CampoValor
            id="precoPadrao"
            prefixo="R$"
            zeroVazio
            placeholder="0,00"
            value={form.precoPadrao}
            erro={errors.precoPadrao}
            onChange={(v) => set('precoPadrao', v)}
          />
        </div>
        <div>
          <p className="mb-1 text-sm font-medium">Imagem do Produto</p>
          <ImagePicker
            value={form.urlImagem}
            onChange={(url) => set('urlImagem', url)}
            onUploadingChange={setUploading}
          />
        </div>
        {editing && (
          <div>
            <p className="mb-1 text-sm font-medium">Status</p>
            <StatusSwitch value={form.isActive} onChange={(v) => set('isActive', v)} />
          </div>
        )}
        <button type="submit" hidden />
      </form>
    </Dialog>
  );
}

export default ProdutoModal;
