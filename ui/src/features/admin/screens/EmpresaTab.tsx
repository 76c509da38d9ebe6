import { useEffect, useState, type FormEvent } from 'react';
import { AlertTriangle, Building2, Loader2, RefreshCw, Save } from 'lucide-react';
import { buttonClass, inputClass } from '../../../components/Dialog';
import { CustomSelect } from '../../../components/CustomSelect';
import { usePagePermissions } from '../../../core/usePagePermissions';
import { useEmpresaConfig, useUpdateEmpresa } from '../queries/empresa';
import {
  EMPRESA_PADRAO,
  UFS,
  mascaraCnpj,
  mascaraTelefone,
  validarEmpresa,
  type EmpresaConfig,
} from '../model/empresa';
import { ErrorBand, Field } from './formParts';

const UF_OPCOES = [{ value: '', label: 'Selecione...' }, ...UFS.map((uf) => ({ value: uf, label: uf }))];

export default function EmpresaTab({ onToast }: { onToast: (mensagem: string, tipo: 'success' | 'error') => void }) {
  const { canEdit } = usePagePermissions('Access Control', 'Configurações');
  const query = useEmpresaConfig();
  const salvar = useUpdateEmpresa();
  const [form, setForm] = useState<EmpresaConfig>({ ...EMPRESA_PADRAO });
  const [erro, setErro] = useState<string | null>(null);

  useEffect(() => {
    if (query.data) setForm({ ...query.data });
  }, [query.data]);

  const set = <K extends keyof EmpresaConfig>(key: K, value: EmpresaConfig[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    setErro(null);
  };

  const enviar = async (e: FormEvent) => {
    e.preventDefault();
    // Nothing was read: saving now would write blanks over the company's data.
    if (!canEdit || !query.data || salvar.isPending) return;
    const problema = validarEmpresa(form);
    if (problema) {
      setErro(problema);
      return;
    }
    try {
      onToast(await salvar.mutateAsync(form), 'success');
    } catch (err) {
      onToast((err instanceof Error && err.message) || 'Erro ao salvar', 'error');
    }
  };

  if (query.isPending) {
    return (
      <div className="flex items-center justify-center gap-2 rounded-lg border bg-card p-10 text-sm text-muted-foreground">
        <Loader2 aria-hidden className="h-5 w-5 animate-spin text-primary" />
        Carregando dados da empresa...
      </div>
    );
  }

  if (query.isError) {
    return (
      <div role="alert" className="rounded-lg border border-red-500/30 bg-card p-6 shadow-sm">
        <div className="flex items-start gap-3">
          <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-red-500/10 text-red-600 dark:text-red-400">
            <AlertTriangle aria-hidden className="h-5 w-5" />
          </span>
          <div className="min-w-0 flex-1">
            <p className="font-semibold">Não foi possível carregar os dados da empresa.</p>
            <p className="mt-1 text-sm text-muted-foreground">
              {query.error.message} Nada foi alterado; tente novamente para ver e editar os dados.
            </p>
            <button
              type="button"
              className={`${buttonClass.secondary} mt-4`}
              onClick={() => void query.refetch()}
              disabled={query.isFetching}
            >
              <RefreshCw aria-hidden className={`h-4 w-4 ${query.isFetching ? 'animate-spin' : ''}`} />
              Tentar novamente
            </button>
          </div>
        </div>
      </div>
    );
  }

  const ro = !canEdit;
  return (
    <form onSubmit={enviar} noValidate className="rounded-lg border bg-card shadow-sm">
      <div className="flex items-center gap-3 border-b px-6 py-4">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">
          <Building2 aria-hidden className="h-5 w-5" />
        </span>
        <div>
          <h3 className="text-lg font-semibold">Dados da Empresa</h3>
          <p className="text-sm text-muted-foreground">
            {ro ? 'Visualização dos dados da empresa (somente leitura)' : 'Edite as informações da sua lavanderia'}
          </p>
        </div>
      </div>
      <div className="px-6 py-5">
        <ErrorBand message={erro} />
        <div className="grid gap-4 md:grid-cols-2">
          <div className="md:col-span-2">
            <Field label="Nome da Empresa *" htmlFor="empresa-nome">
              <input
                id="empresa-nome"
                className={inputClass}
                disabled={ro}
                value={form.nome}
                placeholder="Ex: Lavanderia Express"
                onChange={(e) => set('nome', e.target.value)}
              />
            </Field>
          </div>
          <Field label="CNPJ" htmlFor="empresa-cnpj">
            <input
              id="empresa-cnpj"
              className={inputClass}
              disabled={ro}
              inputMode="numeric"
              value={form.cnpj}
              placeholder="XX.XXX.XXX/XXXX-XX"
              onChange={(e) => set('cnpj', mascaraCnpj(e.target.value))}
            />
          </Field>
          <Field label="Telefone" htmlFor="empresa-telefone">
            <input
              id="empresa-telefone"
              type="tel"
              className={inputClass}
              disabled={ro}
              value={form.telefone}
              placeholder="(XX) XXXXX-XXXX"
              onChange={(e) => set('telefone', mascaraTelefone(e.target.value))}
            />
          </Field>
          <div className="md:col-span-2">
            <Field label="Email" htmlFor="empresa-email">
              <input
                id="empresa-email"
                type="email"
                className={inputClass}
                disabled={ro}
                value={form.email}
                placeholder="contato@lavanderia.com.br"
                onChange={(e) => set('email', e.target.value)}
              />
            </Field>
          </div>
          <div className="md:col-span-2">
            <Field label="Endereço" htmlFor="empresa-endereco">
              <input
                id="empresa-endereco"
                className={inputClass}
                disabled={ro}
                value={form.endereco}
                placeholder="Rua, número, bairro"
                onChange={(e) => set('endereco', e.target.value)}
              />
            </Field>
          </div>
          <Field label="Cidade" htmlFor="empresa-cidade">
            <input
              id="empresa-cidade"
              className={inputClass}
              disabled={ro}
              value={form.cidade}
              placeholder="Ex: São Paulo"
              onChange={(e) => set('cidade', e.target.value)}
            />
          </Field>
          <Field label="UF" htmlFor="empresa-uf">
            <CustomSelect
              id="empresa-uf"
              aria-label="UF"
              className="h-[38px]!"
              disabled={ro}
              value={form.uf}
              options={UF_OPCOES}
              placeholder="Selecione..."
              onChange={(v) => set('uf', v)}
            />
          </Field>
          <div className="md:col-span-2">
            <Field label="URL do Logo" htmlFor="empresa-logo">
              <input
                id="empresa-logo"
                type="url"
                className={inputClass}
                disabled={ro}
                value={form.logoUrl}
                placeholder="https://exemplo.com.br/logo.png"
                onChange={(e) => set('logoUrl', e.target.value)}
              />
            </Field>
          </div>
        </div>
      </div>
      {!ro && (
        <div className="flex justify-end border-t px-6 py-3">
          <button type="submit" className={buttonClass.primary} disabled={salvar.isPending}>
            {salvar.isPending ? (
              <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
            ) : (
              <Save aria-hidden className="h-4 w-4" />
            )}
            {salvar.isPending ? 'Salvando...' : 'Salvar Alterações'}
          </button>
        </div>
      )}
    </form>
  );
}
