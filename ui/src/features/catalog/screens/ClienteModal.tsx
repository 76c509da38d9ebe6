import { useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Check, Lock, LoaderCircle, MapPin, Plus, Star, Trash2 } from 'lucide-react';
import { CampoValor } from '../../../components/CampoValor';
import { Dialog, buttonClass, inputClass } from '../../../components/Dialog';
import { buscarCep } from '../api/cepService';
import { createCliente, getClienteById, updateCliente } from '../api/clienteService';
import { queryForFilter as tabelasParaFiltro } from '../api/tabelaPrecoService';
import {
  TIPOS_CLIENTE,
  UFS,
  aplicarCep,
  clienteCreateBody,
  clienteFormOf,
  clienteUpdateBody,
  marcarUnico,
  novoEndereco,
  validateCliente,
  vincularTabela,
  type CepEstado,
  type Cliente,
  type ClienteForm,
  type EnderecoForm,
  type OpcaoFiltro,
} from '../model/cliente';
import { MASK_LIMITS, campoMascarado, maskCEP, maskCNPJ, maskCPF, maskPhone, onlyDigits } from '../model/masks';
import { catalogKeys } from '../queries/keys';
import { SelectBox } from './listKit';

export interface ClienteModalProps {
  open: boolean;
  onClose: () => void;
  cliente?: Cliente | null;
  nomeInicial?: string;
  onSaved?: (c: Cliente) => void;
  /** 1 "Dados Pessoais" (default) or 2 "Endereços". */
  initialStep?: 1 | 2;
  onSuccess?: (message: string) => void;
  /** Without it, failures are shown inside the dialog. */
  onError?: (message: string) => void;
}

const DOC_RECUSADO = /^(CPF|CNPJ) inválido/;

function serverReason(err: unknown): string {
  const cause = err instanceof Error ? err.cause : undefined;
  if (cause instanceof Error) return cause.message;
  return err instanceof Error ? err.message : '';
}

function Label({ htmlFor, children }: { htmlFor?: string; children: React.ReactNode }) {
  return (
    <label htmlFor={htmlFor} className="mb-1 block text-sm font-medium">
      {children}
    </label>
  );
}

export function ClienteModal({
  open,
  onClose,
  cliente,
  nomeInicial,
  onSaved,
  initialStep = 1,
  onSuccess,
  onError,
}: ClienteModalProps) {
  const editing = !!cliente;
  const qc = useQueryClient();
  const [form, setForm] = useState<ClienteForm>(() => clienteFormOf(cliente));
  const formRef = useRef(form);
  formRef.current = form;
  const [step, setStep] = useState<1 | 2>(initialStep);
  // The opening balance typed cannot be read: the customer is not sent until it is corrected.
  const [creditosIlegivel, setCreditosIlegivel] = useState(false);
  const [erro, setErro] = useState('');
  const [docErro, setDocErro] = useState('');
  const [cep, setCep] = useState<Record<string, CepEstado>>({});
  const [carregando, setCarregando] = useState(false);
  const [opcoes, setOpcoes] = useState<OpcaoFiltro[]>([]);
  const [opcoesLendo, setOpcoesLendo] = useState(false);
  const [menu, setMenu] = useState(false);
  const [salvando, setSalvando] = useState(false);
  const menuRef = useRef<HTMLDivElement>(null);

  const reportError = (m: string) => (onError ? onError(m) : setErro(m));

  // Opening: fill, set the step and the prefilled name, then (edit) refill from the service.
  useEffect(() => {
    if (!open) return;
    let vivo = true;
    const inicial = clienteFormOf(cliente);
    if (!cliente && nomeInicial) inicial.nome = nomeInicial;
    setForm(inicial);
    setStep(initialStep);
    setCreditosIlegivel(false);
    setCep({});
    setErro('');
    setDocErro('');
    setMenu(false);
    if (cliente) {
      setCarregando(true);
      qc.fetchQuery({
        queryKey: catalogKeys.cliente(cliente.codCliente),
        queryFn: () => getClienteById(cliente.codCliente),
        staleTime: 0,
      })
        .then((c) => vivo && setForm(clienteFormOf(c)))
        .catch(() => vivo && reportError('Erro ao carregar dados do cliente'))
        .finally(() => vivo && setCarregando(false));
    }
    setOpcoesLendo(true);
    tabelasParaFiltro()
      .then((o) => vivo && setOpcoes(o))
      .catch(() => vivo && reportError('Erro ao carregar tabelações disponíveis'))
      .finally(() => vivo && setOpcoesLendo(false));
    return () => {
      vivo = false;
    };
    // Runs once per opening; the callbacks are the caller's.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, cliente?.codCliente]);

  useEffect(() => {
    if (!menu) return;
    const down = (e: MouseEvent) => {
      if (!menuRef.current?.contains(e.target as Node)) setMenu(false);
    };
    document.addEventListener('mousedown', down);
    return () => document.removeEventListener('mousedown', down);
  }, [menu]);

  const set1 = <K extends keyof ClienteForm>(k: K, v: ClienteForm[K]) => {
    setForm((f) => ({ ...f, [k]: v }));
    setErro('');
    if (k === 'cpf' || k === 'cnpj' || k === 'flgTipoCliente') setDocErro('');
  };

  const setEndereco = (key: string, patch: Partial<EnderecoForm>) =>
    setForm((f) => ({ ...f, lstEnderecos: f.lstEnderecos.map((e) => (e.key === key ? { ...e, ...patch } : e)) }));

  const mudarCep = (key: string, texto: string) => {
    const masked = campoMascarado(texto, maskCEP, MASK_LIMITS.cep);
    setEndereco(key, { cep: masked });
    const d = onlyDigits(masked);
    if (d.length < 8) {
      setCep((s) => ({ ...s, [key]: {} }));
      return;
    }
    if (d.length > 8) return;
    setCep((s) => ({ ...s, [key]: { loading: true } }));
    void buscarCep(d).then((resposta) => {
      // Applied to the row it was asked for, and only while that row still holds this code.
      const r = aplicarCep(formRef.current.lstEnderecos, key, d, resposta);
      if (!r) return;
      setForm((f) => {
        const again = aplicarCep(f.lstEnderecos, key, d, resposta);
        return again ? { ...f, lstEnderecos: again.enderecos } : f;
      });
      setCep((s) => ({ ...s, [key]: r.estado }));
    });
  };

  const salvar = async () => {
    if (creditosIlegivel && !editing) {
      setStep(1);
      document.getElementById('cli-creditos')?.focus();
      return;
    }
    const problema = validateCliente(form);
    if (problema) {
      setErro(problema);
      return;
    }
    setErro('');
    setSalvando(true);
    try {
      if (!editing) {
        const stored = await createCliente(clienteCreateBody(form));
        void qc.invalidateQueries({ queryKey: [...catalogKeys.clientes, 'list'] });
        onSuccess?.('Cliente criado com sucesso');
        if (stored) onSaved?.(stored);
      } else {
        await updateCliente(form.codCliente, clienteUpdateBody(form));
        void qc.invalidateQueries({ queryKey: [...catalogKeys.clientes, 'list'] });
        void qc.invalidateQueries({ queryKey: catalogKeys.cliente(form.codCliente) });
        onSuccess?.('Cliente atualizado com sucesso');
        let saved: Cliente = cliente!;
        try {
          saved = await getClienteById(form.codCliente);
        } catch {
          // The caller gets the record it passed in.
        }
        onSaved?.(saved);
      }
      onClose();
    } catch (err) {
      const reason = serverReason(err);
      if (DOC_RECUSADO.test(reason)) {
        // The document is on step 1: show the refusal on its field.
        setDocErro(reason);
        setStep(1);
      }
      reportError((err instanceof Error && err.message) || 'Erro ao salvar cliente');
    } finally {
      setSalvando(false);
    }
  };

  const isF = form.flgTipoCliente === 'F';
  const disponiveis = opcoes.filter((o) => !form.lstTabelacoes.some((t) => String(t.codTabelacao) === o.code));
  const tabelas = form.lstTabelacoes;

  const passo = (n: 1 | 2, titulo: string, sub: string) => (
    <button
      type="button"
      onClick={() => setStep(n)}
      className="flex items-center gap-2 text-left"
      aria-current={step === n ? 'step' : undefined}
    >
      <span
        className={`flex h-7 w-7 items-center justify-center rounded-full text-xs font-semibold ${step === n ? 'bg-primary text-primary-foreground' : 'bg-muted text-muted-foreground'}`}
      >
        {n}
      </span>
      <span>
        <span className={`block text-sm font-medium ${step === n ? '' : 'text-muted-foreground'}`}>{titulo}</span>
        <span className="block text-xs text-muted-foreground">{sub}</span>
      </span>
    </button>
  );

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={salvando}
      size="lg"
      title={
        <span>
          <span className="block text-xs font-medium uppercase tracking-wider text-muted-foreground">Cliente</span>
          {editing ? 'Editar Cliente' : 'Novo Cliente'}
        </span>
      }
      testId="cliente-modal"
      footer={
        carregando ? null : (
          <>
            {step === 2 && (
              <button
                type="button"
                className={`${buttonClass.ghost} mr-auto`}
                disabled={salvando}
                onClick={() => setStep(1)}
              >
                Anterior
              </button>
            )}
            <button type="button" className={buttonClass.secondary} disabled={salvando} onClick={onClose}>
              Cancelar
            </button>
            {step === 1 ? (
              <button type="button" className={buttonClass.primary} onClick={() => setStep(2)}>
                Próximo
              </button>
            ) : (
              <button type="button" className={buttonClass.primary} disabled={salvando} onClick={() => void salvar()}>
                {salvando ? (
                  <>
                    <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
                    Salvando...
                  </>
                ) : editing ? (
                  'Atualizar'
                ) : (
                  'Criar Cliente'
                )}
              </button>
            )}
          </>
        )
      }
    >
      {carregando ? (
        <p className="flex items-center justify-center gap-2 py-16 text-sm text-muted-foreground">
          <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
          Carregando dados do cliente...
        </p>
      ) : (
        <div className="space-y-4">
          <div className="flex items-center gap-6 border-b pb-3">
            {passo(1, 'Dados Pessoais', 'Informações básicas do cliente')}
            <span className="h-px flex-1 bg-border" aria-hidden />
            {passo(2, 'Endereços', 'Endereços do cliente')}
          </div>
          {erro && (
            <div
              role="alert"
              className="rounded-lg border border-red-500/30 bg-red-500/10 px-3 py-2 text-sm text-red-800 dark:text-red-200"
            >
              {erro}
            </div>
          )}
          {step === 1 ? (
            <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
              <div>
                <Label htmlFor="cli-tipo">Tipo de Cliente *</Label>
                <SelectBox
                  id="cli-tipo"
                  label="Tipo de Cliente *"
                  value={form.flgTipoCliente}
                  placeholder="Selecione o tipo"
                  options={TIPOS_CLIENTE}
                  onChange={(v) => set1('flgTipoCliente', v)}
                />
              </div>
              <div>
                <Label htmlFor="cli-nome">Nome/Razão Social *</Label>
                <input
                  id="cli-nome"
                  className={inputClass}
                  placeholder={isF ? 'Nome completo' : 'Razão social'}
                  value={form.nome}
                  onChange={(e) => set1('nome', e.target.value)}
                />
              </div>
              <div>
                {isF ? (
                  <>
                    <Label htmlFor="cli-cpf">CPF</Label>
                    <input
                      id="cli-cpf"
                      inputMode="numeric"
                      className={inputClass}
                      placeholder="000.000.000-00"
                      aria-invalid={!!docErro || undefined}
                      value={form.cpf}
                      onChange={(e) => set1('cpf', campoMascarado(e.target.value, maskCPF, MASK_LIMITS.cpf))}
                    />
                  </>
                ) : (
                  <>
                    <Label htmlFor="cli-cnpj">CNPJ</Label>
                    <input
                      id="cli-cnpj"
                      inputMode="numeric"
                      className={inputClass}
                      placeholder="00.000.000/0000-00"
                      aria-invalid={!!docErro || undefined}
                      value={form.cnpj}
                      onChange={(e) => set1('cnpj', campoMascarado(e.target.value, maskCNPJ, MASK_LIMITS.cnpj))}
                    />
                  </>
                )}
                {docErro && (
                  <p role="alert" className="mt-1 text-sm text-red-600 dark:text-red-400">
                    {docErro}
                  </p>
                )}
              </div>
              {isF && (
                <div>
                  <Label htmlFor="cli-nasc">Data de Nascimento</Label>
                  <input
                    id="cli-nasc"
                    type="date"
                    className={inputClass}
                    value={form.dtaNascimento}
                    onChange={(e) => set1('dtaNascimento', e.target.value)}
                  />
                </div>
              )}
              <div>
                <Label htmlFor="cli-tel">Telefone</Label>
                <input
                  id="cli-tel"
                  inputMode="tel"
                  className={inputClass}
                  placeholder="(00) 00000-0000"
                  value={form.telefone}
                  onChange={(e) => set1('telefone', campoMascarado(e.target.value, maskPhone, MASK_LIMITS.phone))}
                />
              </div>
              <div>
                <Label htmlFor="cli-cel">Celular *</Label>
                <input
                  id="cli-cel"
                  inputMode="tel"
                  className={inputClass}
                  placeholder="(00) 00000-0000"
                  value={form.celular}
                  onChange={(e) => set1('celular', campoMascarado(e.target.value, maskPhone, MASK_LIMITS.phone))}
                />
              </div>
              <div className="sm:col-span-2">
                <Label htmlFor="cli-email">Email</Label>
                <input
                  id="cli-email"
                  type="email"
                  className={inputClass}
                  placeholder="cliente@exemplo.com.br"
                  value={form.email}
                  onChange={(e) => set1('email', e.target.value)}
                />
              </div>
              <div className="sm:col-span-2">
                <div className="mb-2 flex items-end justify-between gap-2">
                  <div>
                    <p className="text-sm font-medium">Tabelas de Preços *</p>
                    <p className="text-xs text-muted-foreground">Selecione as tabelas e defina qual será a padrão</p>
                  </div>
                  <div className="relative" ref={menuRef}>
                    <button
                      type="button"
                      className={buttonClass.secondary}
                      disabled={opcoesLendo || disponiveis.length === 0}
                      aria-expanded={menu}
                      onClick={() => setMenu((m) => !m)}
                    >
                      {opcoesLendo ? (
                        'Carregando...'
                      ) : (
                        <>
                          <Plus className="h-4 w-4" aria-hidden />
                          Adicionar
                        </>
                      )}
                    </button>
                    {menu && (
                      <div
                        role="menu"
                        aria-label="Tabelas disponíveis"
                        className="absolute right-0 z-10 mt-1 max-h-60 w-64 overflow-y-auto rounded-lg border bg-popover py-1 shadow-xl"
                      >
                        <p className="px-3 py-1.5 text-xs font-semibold uppercase tracking-wider text-muted-foreground">
                          Tabelas disponíveis
                        </p>
                        {disponiveis.map((o) => (
                          <button
                            key={o.code}
                            type="button"
                            role="menuitem"
                            className="block w-full px-3 py-2 text-left text-sm hover:bg-muted"
                            onClick={() => {
                              set1('lstTabelacoes', vincularTabela(form.lstTabelacoes, o));
                              setMenu(false);
                            }}
                          >
                            {o.description}
                          </button>
                        ))}
                      </div>
                    )}
                  </div>
                </div>
                {tabelas.length === 0 ? (
                  <div className="rounded-lg border border-dashed p-4 text-center text-sm">
                    <p className="font-medium">Nenhuma tabela de preços selecionada</p>
                    <p className="text-muted-foreground">
                      Clique em &quot;Adicionar&quot; para vincular uma tabela a este cliente
                    </p>
                  </div>
                ) : (
                  <ul className="space-y-2">
                    {tabelas.map((t, i) => {
                      const padrao = t.flgPadrao === 'Y';
                      const travado = padrao && tabelas.length > 1;
                      return (
                        <li
                          key={t.codTabelacao}
                          className={`flex items-center gap-3 rounded-lg border p-2.5 ${padrao ? 'border-primary/50 bg-primary/5' : ''}`}
                        >
                          <button
                            type="button"
                            title={padrao ? 'Tabela padrão' : 'Definir como padrão'}
                            aria-label={padrao ? 'Tabela padrão' : 'Definir como padrão'}
                            onClick={() => set1('lstTabelacoes', marcarUnico(tabelas, i, 'flgPadrao'))}
                            className={`rounded-md p-1 ${padrao ? 'text-amber-500' : 'text-muted-foreground hover:text-amber-500'}`}
                          >
                            <Star className={`h-4 w-4 ${padrao ? 'fill-current' : ''}`} />
                          </button>
                          <div className="min-w-0 flex-1">
                            <p className="truncate text-sm font-medium">
                              {t.desTabelacao || `Tabela #${t.codTabelacao}`}
                              {padrao && (
                                <span className="ml-2 rounded-full bg-primary/15 px-2 py-0.5 text-xs text-primary">
                                  Padrão
                                </span>
                              )}
                            </p>
                            {padrao && <p className="text-xs text-muted-foreground">Tabela padrão do cliente</p>}
                          </div>
                          {!padrao && (
                            <button
                              type="button"
                              className="text-xs font-medium text-primary hover:underline"
                              onClick={() => set1('lstTabelacoes', marcarUnico(tabelas, i, 'flgPadrao'))}
                            >
                              Definir padrão
                            </button>
                          )}
                          <span title={travado ? 'Defina outra tabela como padrão antes de remover' : 'Remover tabela'}>
                            <button
                              type="button"
                              aria-label={
                                travado ? 'Defina outra tabela como padrão antes de remover' : 'Remover tabela'
                              }
                              disabled={travado}
                              onClick={() =>
                                set1(
                                  'lstTabelacoes',
                                  tabelas.filter((_, j) => j !== i),
                                )
                              }
                              className="rounded-md p-1 text-red-600 hover:bg-red-500/10 disabled:pointer-events-none disabled:opacity-40 dark:text-red-400"
                            >
                              <Trash2 className="h-4 w-4" />
                            </button>
                          </span>
                        </li>
                      );
                    })}
                  </ul>
                )}
                {tabelas.length === 1 && (
                  <p className="mt-2 text-xs text-muted-foreground">
                    Você pode adicionar mais tabelas de preços para este cliente.
                  </p>
                )}
              </div>
              <div>
                <Label htmlFor="cli-creditos">Créditos{editing ? ' (Não editável)' : ''}</Label>
                <CampoValor
                  id="cli-creditos"
                  prefixo="R$"
                  placeholder="0,00"
                  disabled={editing}
                  value={creditosIlegivel ? null : form.creditos}
                  onChange={(v) => {
                    setCreditosIlegivel(v === null);
                    if (v !== null) set1('creditos', v ?? 0);
                  }}
                />
              </div>
            </div>
          ) : (
            <Enderecos
              form={form}
              setForm={setForm}
              cep={cep}
              setCep={setCep}
              mudarCep={mudarCep}
              setEndereco={setEndereco}
            />
          )}
        </div>
      )}
    </Dialog>
  );
}

function Enderecos({
  form,
  setForm,
  cep,
  setCep,
  mudarCep,
  setEndereco,
}: {
  form: ClienteForm;
  setForm: React.Dispatch<React.SetStateAction<ClienteForm>>;
  cep: Record<string, CepEstado>;
  setCep: React.Dispatch<React.SetStateAction<Record<string, CepEstado>>>;
  mudarCep: (key: string, texto: string) => void;
  setEndereco: (key: string, patch: Partial<EnderecoForm>) => void;
}) {
  const lst = form.lstEnderecos;
  return (
    <div className="space-y-4">
      {lst.length === 0 && (
        <div className="rounded-lg border border-dashed p-6 text-center text-sm text-muted-foreground">
          Nenhum endereço cadastrado. Você pode adicionar agora ou continuar sem endereço.
        </div>
      )}
      {lst.map((e, i) => {
        const st = cep[e.key] ?? {};
        const locked = !!st.locked;
        const id = (f: string) => `end-${i}-${f}`;
        const lockedInput = `${inputClass} ${locked ? 'bg-muted/60' : ''}`;
        const lockMark = locked ? (
          <Lock className="ml-1 inline h-3 w-3 text-muted-foreground" aria-label="Preenchido pelo CEP" />
        ) : null;
        return (
          <fieldset key={e.key} data-testid={`endereco-${i + 1}`} className="space-y-3 rounded-lg border p-4">
            <div className="flex items-center justify-between gap-2">
              <legend className="flex items-center gap-2 text-sm font-semibold">
                <MapPin className="h-4 w-4 text-muted-foreground" aria-hidden />
                Endereço {i + 1}
                {e.flgEnderecoPadrao === 'Y' && (
                  <span className="rounded-full bg-primary/15 px-2 py-0.5 text-xs font-medium text-primary">
                    Padrão
                  </span>
                )}
              </legend>
              <div className="flex items-center gap-2">
                {e.flgEnderecoPadrao !== 'Y' && (
                  <button
                    type="button"
                    className="text-xs font-medium text-primary hover:underline"
                    onClick={() =>
                      setForm((f) => ({ ...f, lstEnderecos: marcarUnico(f.lstEnderecos, i, 'flgEnderecoPadrao') }))
                    }
                  >
                    Definir como Padrão
                  </button>
                )}
                <button
                  type="button"
                  title="Remover endereço"
                  aria-label="Remover endereço"
                  onClick={() => {
                    setForm((f) => ({ ...f, lstEnderecos: f.lstEnderecos.filter((x) => x.key !== e.key) }));
                    setCep((s) => {
                      const { [e.key]: _gone, ...rest } = s;
                      void _gone;
                      return rest;
                    });
                  }}
                  className="rounded-md p-1 text-red-600 hover:bg-red-500/10 dark:text-red-400"
                >
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            </div>
            <div className="grid grid-cols-1 gap-3 sm:grid-cols-6">
              <div className="sm:col-span-4">
                <Label htmlFor={id('cep')}>CEP</Label>
                <div className="relative">
                  <input
                    id={id('cep')}
                    inputMode="numeric"
                    className={`${inputClass} pr-9`}
                    placeholder="00000-000 — opcional, preenchimento automático"
                    value={e.cep}
                    onChange={(ev) => mudarCep(e.key, ev.target.value)}
                  />
                  <span className="absolute right-3 top-1/2 -translate-y-1/2">
                    {st.loading ? (
                      <LoaderCircle className="h-4 w-4 animate-spin text-muted-foreground" aria-label="Buscando CEP" />
                    ) : locked ? (
                      <Check className="h-4 w-4 text-green-600" aria-label="CEP encontrado" />
                    ) : null}
                  </span>
                </div>
                {st.error ? (
                  <p role="alert" className="mt-1 text-xs text-red-600 dark:text-red-400">
                    {st.error}
                  </p>
                ) : !e.cep && !st.loading && !locked ? (
                  <p className="mt-1 text-xs text-muted-foreground">
                    Digite o CEP para preencher o endereço automaticamente, ou preencha os campos manualmente.
                  </p>
                ) : null}
                {locked && (
                  <p className="mt-1 text-xs text-muted-foreground">
                    Preenchido pelo CEP ·{' '}
                    <button
                      type="button"
                      className="font-medium text-primary hover:underline"
                      onClick={() => setCep((s) => ({ ...s, [e.key]: {} }))}
                    >
                      Editar manualmente
                    </button>
                  </p>
                )}
              </div>
              <div className="sm:col-span-2">
                <Label htmlFor={id('numero')}>Número</Label>
                <input
                  id={id('numero')}
                  maxLength={15}
                  className={inputClass}
                  placeholder="123, S/N..."
                  value={e.numero}
                  onChange={(ev) => setEndereco(e.key, { numero: ev.target.value })}
                />
              </div>
              <div className="sm:col-span-6">
                <Label htmlFor={id('logradouro')}>Logradouro *{lockMark}</Label>
                <input
                  id={id('logradouro')}
                  readOnly={locked}
                  className={lockedInput}
                  placeholder="Rua, Avenida, etc."
                  value={e.logradouro}
                  onChange={(ev) => setEndereco(e.key, { logradouro: ev.target.value })}
                />
              </div>
              <div className="sm:col-span-2">
                <Label htmlFor={id('bairro')}>Bairro *{lockMark}</Label>
                <input
                  id={id('bairro')}
                  readOnly={locked}
                  className={lockedInput}
                  value={e.bairro}
                  onChange={(ev) => setEndereco(e.key, { bairro: ev.target.value })}
                />
              </div>
              <div className="sm:col-span-3">
                <Label htmlFor={id('cidade')}>Cidade *{lockMark}</Label>
                <input
                  id={id('cidade')}
                  readOnly={locked}
                  className={lockedInput}
                  value={e.cidade}
                  onChange={(ev) => setEndereco(e.key, { cidade: ev.target.value })}
                />
              </div>
              <div className="sm:col-span-1">
                <Label htmlFor={id('uf')}>UF *{lockMark}</Label>
                <SelectBox
                  id={id('uf')}
                  label="UF *"
                  value={e.uf}
                  placeholder="Selecione a UF"
                  disabled={locked}
                  options={UFS.map((u) => ({ value: u, label: u }))}
                  onChange={(v) => setEndereco(e.key, { uf: v })}
                />
              </div>
              <div className="sm:col-span-6">
                <Label htmlFor={id('complemento')}>Complemento</Label>
                <input
                  id={id('complemento')}
                  className={inputClass}
                  placeholder="Apartamento, bloco, etc."
                  value={e.complemento}
                  onChange={(ev) => setEndereco(e.key, { complemento: ev.target.value })}
                />
              </div>
            </div>
          </fieldset>
        );
      })}
      <button
        type="button"
        className={buttonClass.secondary}
        onClick={() =>
          setForm((f) => ({ ...f, lstEnderecos: [...f.lstEnderecos, novoEndereco(f.lstEnderecos.length === 0)] }))
        }
      >
        <Plus className="h-4 w-4" aria-hidden />
        Adicionar Endereço
      </button>
    </div>
  );
}

export default ClienteModal;
