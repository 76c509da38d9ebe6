import { useEffect, useState, type FormEvent } from 'react';
import { Eye, EyeOff, Loader2, Save, UserRound } from 'lucide-react';
import { buttonClass, inputClass } from '../../../components/Dialog';
import { useAuthStore } from '../../../core/authStore';
import { useSession } from '../../../core/session';
import * as usuarioService from '../api/usuarioService';
import { validarPerfil, type PerfilForm } from '../model/empresa';
import type { UsuarioChanges } from '../model/usuario';
import { ErrorBand, Field } from './formParts';

export default function PerfilTab({ onToast }: { onToast: (mensagem: string, tipo: 'success' | 'error') => void }) {
  const { userName, userEmail, user } = useSession();
  const username = user?.username ?? '';
  const inicial = (): PerfilForm => ({ nome: userName, email: userEmail, username, novaSenha: '', confirmarSenha: '' });
  const [form, setForm] = useState<PerfilForm>(inicial);
  const [erro, setErro] = useState<string | null>(null);
  const [ver, setVer] = useState(false);
  const [salvando, setSalvando] = useState(false);

  useEffect(() => {
    setForm(inicial());
  }, [userName, userEmail, username]);

  const set = <K extends keyof PerfilForm>(key: K, value: PerfilForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    setErro(null);
  };

  const enviar = async (e: FormEvent) => {
    e.preventDefault();
    if (salvando) return;
    const problema = validarPerfil(form);
    if (problema) {
      setErro(problema);
      return;
    }
    const changes: UsuarioChanges = { nome: form.nome, email: form.email };
    if (form.novaSenha) changes.password = form.novaSenha;
    setSalvando(true);
    try {
      await usuarioService.updateMeUsuario(changes);
      const { user: atual, setUser } = useAuthStore.getState();
      if (atual) setUser({ ...atual, nome: form.nome, email: form.email });
      onToast('Perfil atualizado com sucesso', 'success');
      setForm((f) => ({ ...f, novaSenha: '', confirmarSenha: '' }));
    } catch (err) {
      onToast((err instanceof Error && err.message) || 'Erro ao atualizar perfil', 'error');
    } finally {
      setSalvando(false);
    }
  };

  return (
    <form onSubmit={enviar} noValidate className="rounded-lg border bg-card shadow-sm">
      <div className="flex items-center gap-3 border-b px-6 py-4">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">
          <UserRound aria-hidden className="h-5 w-5" />
        </span>
        <div>
          <h3 className="text-lg font-semibold">Meu Perfil</h3>
          <p className="text-sm text-muted-foreground">Gerencie seus dados pessoais e senha</p>
        </div>
      </div>
      <div className="space-y-4 px-6 py-5">
        <ErrorBand message={erro} />
        <div className="grid gap-4 md:grid-cols-2">
          <Field label="Nome *" htmlFor="perfil-nome">
            <input
              id="perfil-nome"
              className={inputClass}
              value={form.nome}
              placeholder="Seu nome completo"
              onChange={(e) => set('nome', e.target.value)}
            />
          </Field>
          <Field label="Email *" htmlFor="perfil-email">
            <input
              id="perfil-email"
              type="email"
              className={inputClass}
              value={form.email}
              placeholder="voce@lavanderia.com.br"
              onChange={(e) => set('email', e.target.value)}
            />
          </Field>
          <div className="md:col-span-2">
            <Field label="Username" htmlFor="perfil-username" note="O username não pode ser alterado">
              <input id="perfil-username" className={inputClass} value={form.username} disabled readOnly />
            </Field>
          </div>
        </div>
        <div className="flex items-center gap-3 pt-2">
          <span className="text-sm font-semibold">Alterar Senha</span>
          <span className="h-px flex-1 bg-border" />
        </div>
        <div className="grid gap-4 md:grid-cols-2">
          <Field label="Nova Senha" htmlFor="perfil-senha">
            <div className="relative">
              <input
                id="perfil-senha"
                type={ver ? 'text' : 'password'}
                className={`${inputClass} pr-10`}
                value={form.novaSenha}
                placeholder="Mínimo 6 caracteres"
                autoComplete="new-password"
                onChange={(e) => set('novaSenha', e.target.value)}
              />
              <button
                type="button"
                tabIndex={-1}
                onClick={() => setVer((v) => !v)}
                title={ver ? 'Ocultar senhas' : 'Mostrar senhas'}
                aria-label={ver ? 'Ocultar senhas' : 'Mostrar senhas'}
                className="absolute right-2 top-1/2 -translate-y-1/2 rounded p-1 text-muted-foreground hover:text-foreground"
              >
                {ver ? <EyeOff aria-hidden className="h-4 w-4" /> : <Eye aria-hidden className="h-4 w-4" />}
              </button>
            </div>
          </Field>
          <Field label="Confirmar Nova Senha" htmlFor="perfil-confirmar">
            <input
              id="perfil-confirmar"
              type={ver ? 'text' : 'password'}
              className={inputClass}
              value={form.confirmarSenha}
              placeholder="Repita a nova senha"
              autoComplete="new-password"
              onChange={(e) => set('confirmarSenha', e.target.value)}
            />
          </Field>
        </div>
        <p className="text-xs text-muted-foreground">Deixe em branco para manter a senha atual</p>
      </div>
      <div className="flex justify-end border-t px-6 py-3">
        <button type="submit" className={buttonClass.primary} disabled={salvando}>
          {salvando ? (
            <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
          ) : (
            <Save aria-hidden className="h-4 w-4" />
          )}
          {salvando ? 'Salvando...' : 'Salvar Perfil'}
        </button>
      </div>
    </form>
  );
}
