import { useEffect, useState, type FormEvent } from 'react';
import { Loader2, UserRound } from 'lucide-react';
import { Dialog, buttonClass, inputClass } from '../../../components/Dialog';
import { useCreateUsuario, useUpdateUsuario } from '../queries/usuarios';
import { Caption, ErrorBand, Field } from './formParts';
import { changesFromForm, formDeUsuario, validarUsuario, type Usuario, type UsuarioForm } from '../model/usuario';

export interface UsuarioModalProps {
  open: boolean;
  usuario: Usuario | null;
  onClose: () => void;
  /** The success text and, after a create, the new user. */
  onSuccess: (mensagem: string, criado?: Usuario) => void;
  onError: (mensagem: string) => void;
}

export default function UsuarioModal({ open, usuario, onClose, onSuccess, onError }: UsuarioModalProps) {
  const novo = !usuario;
  const [form, setForm] = useState<UsuarioForm>(() => formDeUsuario(usuario));
  const [erro, setErro] = useState<string | null>(null);
  const criar = useCreateUsuario();
  const atualizar = useUpdateUsuario();
  const salvando = criar.isPending || atualizar.isPending;

  useEffect(() => {
    if (!open) return;
    setForm(formDeUsuario(usuario));
    setErro(null);
  }, [open, usuario]);

  const set = <K extends keyof UsuarioForm>(key: K, value: UsuarioForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    setErro(null);
  };

  const salvar = async (e?: FormEvent) => {
    e?.preventDefault();
    if (salvando) return;
    const problema = validarUsuario(form, novo);
    if (problema) {
      setErro(problema);
      return;
    }
    try {
      if (novo) {
        const r = await criar.mutateAsync({ ...form, isActive: 'Y' });
        onSuccess('Usuário criado com sucesso', r.usuario);
      } else {
        await atualizar.mutateAsync({ idUsuario: usuario.idUsuario, changes: changesFromForm(form) });
        onSuccess('Usuário atualizado com sucesso');
      }
      onClose();
    } catch (err) {
      onError((err instanceof Error && err.message) || 'Erro ao salvar usuário');
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={salvando}
      testId="usuario-modal"
      icon={
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">
          <UserRound aria-hidden className="h-5 w-5" />
        </span>
      }
      title={
        <>
          <Caption text="Usuário" />
          {novo ? 'Novo Usuário' : 'Editar Usuário'}
        </>
      }
      description="Dados básicos do usuário"
      footer={
        <>
          <button type="button" className={buttonClass.secondary} onClick={onClose} disabled={salvando}>
            Cancelar
          </button>
          <button type="submit" form="usuario-form" className={buttonClass.primary} disabled={salvando}>
            {salvando ? (
              <>
                <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
                Salvando...
              </>
            ) : novo ? (
              'Criar Usuário'
            ) : (
              'Atualizar'
            )}
          </button>
        </>
      }
    >
      <form id="usuario-form" onSubmit={salvar} noValidate className="space-y-4">
        <ErrorBand message={erro} />
        <Field label="Nome *" htmlFor="usuario-nome">
          <input
            id="usuario-nome"
            className={inputClass}
            value={form.nome}
            placeholder="Digite o nome completo"
            autoComplete="off"
            onChange={(e) => set('nome', e.target.value)}
          />
        </Field>
        <Field label="Email *" htmlFor="usuario-email">
          <input
            id="usuario-email"
            type="email"
            className={inputClass}
            value={form.email}
            placeholder="usuario@lavanderia.com.br"
            autoComplete="off"
            onChange={(e) => set('email', e.target.value)}
          />
        </Field>
        <Field label="Username *" htmlFor="usuario-username">
          <input
            id="usuario-username"
            className={inputClass}
            value={form.username}
            placeholder="nome_usuario"
            autoComplete="off"
            onChange={(e) => set('username', e.target.value)}
          />
        </Field>
        <Field
          htmlFor="usuario-senha"
          label={
            <>Senha {novo ? <span>*</span> : <span className="font-normal text-muted-foreground">(opcional)</span>}</>
          }
        >
          <input
            id="usuario-senha"
            type="password"
            className={inputClass}
            value={form.password}
            placeholder={novo ? 'Mínimo 6 caracteres' : 'Deixe em branco para manter'}
            autoComplete="new-password"
            onChange={(e) => set('password', e.target.value)}
          />
        </Field>
        {!novo && (
          <div className="flex items-center justify-between rounded-lg border px-3 py-2.5">
            <span id="usuario-status-label" className="text-sm font-medium">
              Status
            </span>
            <button
              type="button"
              role="switch"
              aria-checked={form.isActive === 'Y'}
              aria-labelledby="usuario-status-label"
              onClick={() => set('isActive', form.isActive === 'Y' ? 'N' : 'Y')}
              className="inline-flex items-center gap-2 text-sm focus-visible:outline-2 focus-visible:outline-ring"
            >
              <span
                className={`relative inline-flex h-5 w-9 items-center rounded-full transition ${form.isActive === 'Y' ? 'bg-green-600' : 'bg-muted-foreground/40'}`}
              >
                <span
                  className={`inline-block h-4 w-4 rounded-full bg-white shadow transition ${form.isActive === 'Y' ? 'translate-x-4' : 'translate-x-0.5'}`}
                />
              </span>
              {form.isActive === 'Y' ? 'Ativo' : 'Inativo'}
            </button>
          </div>
        )}
      </form>
    </Dialog>
  );
}
