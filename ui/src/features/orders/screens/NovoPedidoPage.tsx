// "Novo Pedido": the counter's order intake. Customer, price table, lines and weight lots,
// deadline and delivery, save and the next steps; a draft follows every change. Built so that an
// order can be taken, saved and charged from the keyboard alone.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Check, ClipboardList, Loader2, MapPin, PackagePlus, Pencil, Plus, Scale, UserPlus, X } from 'lucide-react';
import { buttonClass, inputClass } from '../../../components/Dialog';
import { ToastContainer, useToast } from '../../../components/Toast';
import { segurarTeclas } from '../../../components/filaTeclas';
import { Kbd } from '../../../components/Kbd';
import type { PageProps } from '../../../core/pages';
import { usePagePermissions } from '../../../core/usePagePermissions';
import {
  clienteService,
  precoNaTabela,
  storageService,
  tabelaPrecoService,
  type Cliente,
  type ClienteTabelacao,
  type Endereco,
  type Produto,
  type TabelaPreco,
} from '../../catalog';
import * as pedidoService from '../api/pedidoService';
import {
  CHAVE_CACHE_CLIENTE,
  DESCRICAO_LOTE_PESO,
  completarPedidoSalvo,
  duplicarLinha,
  iniciais,
  lerCacheCliente,
  montarNovoPedido,
  prazoPadrao,
  rotuloEndereco,
  totalCarrinho,
  validarPedido,
  type LinhaCarrinho,
} from '../model/novoPedido';
import type { Pedido, PedidoDraft } from '../model/pedido';
import { linhasDoRascunho, type EstadoRascunho } from '../model/rascunho';
import { BuscaClienteSelect, type BuscaClienteSelectHandle } from './BuscaClienteSelect';
import { BuscaProduto, type ProdutoEscolhido } from './BuscaProduto';
import { ClienteDialogo, CobrancaDialogo, EtiquetasDialogo } from './dialogosExternos';
import { LinhaPedidoCard, idCampo } from './LinhaPedidoCard';
import PedidoRegistradoModal from './PedidoRegistradoModal';
import PrazoCalendario from './PrazoCalendario';
import RecuperarRascunhoModal from './RecuperarRascunhoModal';
import TrocarClienteModal from './TrocarClienteModal';
import { useRascunhoPedido } from './useRascunhoPedido';
import { formatarMoeda } from '../../../shared/money';

const ERRO_CLIENTE = 'Não foi possível carregar os dados do cliente.';

function lerCache(cod: number): Cliente | null {
  const chave = CHAVE_CACHE_CLIENTE + cod;
  try {
    const texto = sessionStorage.getItem(chave);
    const c = lerCacheCliente<Cliente>(texto, Date.now());
    if (!c && texto !== null) sessionStorage.removeItem(chave);
    return c;
  } catch {
    return null;
  }
}
function gravarCache(c: Cliente) {
  try {
    sessionStorage.setItem(CHAVE_CACHE_CLIENTE + c.codCliente, JSON.stringify({ data: c, timestamp: Date.now() }));
  } catch {
    /* per-session cache only */
  }
}
function esquecerCache(cod: number) {
  try {
    sessionStorage.removeItem(CHAVE_CACHE_CLIENTE + cod);
  } catch {
    /* ignore */
  }
}

function Card({
  titulo,
  icone,
  acoes,
  children,
  testId,
}: {
  titulo: string;
  icone?: React.ReactNode;
  acoes?: React.ReactNode;
  children: React.ReactNode;
  testId?: string;
}) {
  return (
    <section className="rounded-lg border bg-card p-4" data-testid={testId}>
      <div className="mb-3 flex items-center justify-between gap-2">
        <h2 className="flex items-center gap-2 text-sm font-semibold">
          {icone}
          {titulo}
        </h2>
        {acoes}
      </div>
      {children}
    </section>
  );
}

interface OpcoesSelecao {
  codEndereco?: number;
  codTabelacao?: number;
}

export default function NovoPedidoPage(_props: PageProps) {
  const perm = usePagePermissions('Wash', 'Novo Pedido');
  const { toasts, addToast, removeToast, success, error } = useToast();

  const [cliente, setCliente] = useState<Cliente | null>(null);
  const [carregandoCliente, setCarregandoCliente] = useState(false);
  const [enderecos, setEnderecos] = useState<Endereco[]>([]);
  const [codEndereco, setCodEndereco] = useState<number | null>(null);
  const [tabelas, setTabelas] = useState<ClienteTabelacao[]>([]);
  const [codTabelacao, setCodTabelacao] = useState<number | null>(null);
  const [tabela, setTabela] = useState<TabelaPreco | null>(null);
  const [carregandoTabela, setCarregandoTabela] = useState(false);
  const [carrinho, setCarrinho] = useState<LinhaCarrinho[]>([]);
  const [flgFormaEntrega, setFlgFormaEntrega] = useState<'R' | 'E'>('R');
  const [flgSituacaoPagamento, setFlgSituacaoPagamento] = useState('P');
  const [flgSituacaoPedido, setFlgSituacaoPedido] = useState('E');
  const [prazo, setPrazo] = useState(() => prazoPadrao(new Date()));
  // Shown only: the saved order takes the moment of its save. Kept current for a screen left open.
  const [emissao, setEmissao] = useState(() => new Date());
  useEffect(() => {
    const t = setInterval(() => setEmissao(new Date()), 60_000);
    return () => clearInterval(t);
  }, []);
  const [salvando, setSalvando] = useState(false);
  const [pedidoSalvo, setPedidoSalvo] = useState<Pedido | null>(null);
  const [confirmacaoAberta, setConfirmacaoAberta] = useState(false);
  const [cobrando, setCobrando] = useState(false);
  const [etiquetando, setEtiquetando] = useState(false);
  const [creditosSalvo, setCreditosSalvo] = useState<number | undefined>(undefined);
  const pago = useRef(false);
  const [pedirCliente, setPedirCliente] = useState<{ acao: 'remover' } | { acao: 'trocar'; cod: number } | null>(null);
  const [clienteModal, setClienteModal] = useState<{ modo: 'novo'; nome: string } | { modo: 'editar' } | null>(null);

  // Bumped to empty the product search (a fresh field) when the form resets or the customer changes.
  const [geracaoBusca, setGeracaoBusca] = useState(0);
  const contador = useRef(0);
  const novoId = useCallback(() => `item_${++contador.current}`, []);
  const selecao = useRef(0);
  const clienteRef = useRef<BuscaClienteSelectHandle>(null);
  const buscaRef = useRef<HTMLInputElement>(null);
  const focarBuscaPendente = useRef(false);
  const carrinhoRef = useRef(carrinho);
  carrinhoRef.current = carrinho;

  const buscaHabilitada = !!cliente && !carregandoCliente && !carregandoTabela && perm.canAdd;
  /** Focus to the product search a moment later, unless the clerk has moved the focus meanwhile (F1..F4). */
  const focarBusca = useCallback((ms = 50, depois?: () => void) => {
    const antes = document.activeElement;
    setTimeout(() => {
      const agora = document.activeElement;
      const campo = buscaRef.current;
      if (campo && (agora === antes || agora === document.body || agora === null)) {
        if (agora !== campo) campo.dataset.semLista = '1';
        campo.focus();
        if (document.activeElement !== campo) delete campo.dataset.semLista;
      }
      depois?.();
    }, ms);
  }, []);

  // Keys typed while a chosen customer loads wait for the product search (disabled until then).
  const soltarSelecao = useRef<(() => void) | null>(null);
  const liberarSelecao = useCallback(() => {
    soltarSelecao.current?.();
    soltarSelecao.current = null;
  }, []);
  useEffect(() => liberarSelecao, [liberarSelecao]);

  const voltarBusca = useCallback(() => focarBusca(), [focarBusca]);

  // The product search takes the focus once the customer has loaded (it is disabled before).
  useEffect(() => {
    if (buscaHabilitada && focarBuscaPendente.current) {
      focarBuscaPendente.current = false;
      focarBusca(100, liberarSelecao);
    } else if (!carregandoCliente && !carregandoTabela && !buscaHabilitada) {
      liberarSelecao();
    }
  }, [buscaHabilitada, carregandoCliente, carregandoTabela, focarBusca, liberarSelecao]);

  const carregarTabela = useCallback(async (cod: number | null) => {
    setTabela(null);
    setCodTabelacao(cod);
    if (!cod) return;
    setCarregandoTabela(true);
    const minha = selecao.current;
    try {
      const t = await tabelaPrecoService.getTabelaPrecoById(cod);
      if (selecao.current === minha) setTabela(t);
    } catch (err) {
      console.error('Erro ao carregar tabela de preços:', err);
    } finally {
      if (selecao.current === minha) setCarregandoTabela(false);
    }
  }, []);

  const limparCliente = useCallback(() => {
    selecao.current++;
    setCliente(null);
    setEnderecos([]);
    setCodEndereco(null);
    setTabelas([]);
    setCodTabelacao(null);
    setTabela(null);
    setCarregandoCliente(false);
    setCarregandoTabela(false);
  }, []);

  /** Loads and selects a customer: cached for ten minutes, default address and price table. */
  const selecionarCliente = useCallback(
    async (cod: number, opcoes: OpcoesSelecao = {}) => {
      limparCliente();
      const minha = selecao.current;
      liberarSelecao();
      soltarSelecao.current = segurarTeclas();
      setCarregandoCliente(true);
      focarBuscaPendente.current = true;
      let c = lerCache(cod);
      if (!c) {
        try {
          c = await clienteService.getClienteById(cod);
          gravarCache(c);
        } catch (err) {
          console.error('Erro ao carregar cliente:', err);
          if (selecao.current === minha) {
            setCarregandoCliente(false);
            focarBuscaPendente.current = false;
            liberarSelecao();
            error(ERRO_CLIENTE);
          }
          return;
        }
      }
      if (selecao.current !== minha) return;
      const ativos = (c.lstEnderecos ?? []).filter((e) => e.isActive !== 'N');
      const padrao = ativos.find((e) => e.flgEnderecoPadrao === 'Y') ?? ativos[0];
      const pedido = opcoes.codEndereco ? ativos.find((e) => e.codEndereco === opcoes.codEndereco) : undefined;
      const lst = c.lstTabelacoes ?? [];
      const tabPadrao = lst.find((t) => t.flgPadrao === 'Y') ?? lst[0];
      const tab = opcoes.codTabelacao
        ? (lst.find((t) => t.codTabelacao === opcoes.codTabelacao) ?? { codTabelacao: opcoes.codTabelacao })
        : tabPadrao;
      setCliente(c);
      setEnderecos(ativos);
      setCodEndereco((pedido ?? padrao)?.codEndereco ?? null);
      setTabelas(lst);
      setCarregandoCliente(false);
      await carregarTabela(tab?.codTabelacao ?? null);
    },
    [carregarTabela, error, limparCliente, liberarSelecao],
  );

  const escolherCliente = (cod: number) => {
    if (cliente && cod === cliente.codCliente) return focarBusca();
    if (cliente && carrinhoRef.current.length > 0) return setPedirCliente({ acao: 'trocar', cod });
    void selecionarCliente(cod);
  };

  const removerCliente = () => {
    if (carrinhoRef.current.length > 0) return setPedirCliente({ acao: 'remover' });
    limparCliente();
    setTimeout(() => clienteRef.current?.focus(), 0);
  };

  const confirmarCliente = () => {
    const p = pedirCliente;
    setPedirCliente(null);
    if (!p) return;
    setCarrinho([]);
    setGeracaoBusca((g) => g + 1);
    if (p.acao === 'remover') {
      limparCliente();
      setTimeout(() => clienteRef.current?.focus(), 0);
    } else void selecionarCliente(p.cod);
  };

  // ---- Lines.
  const marcarNova = (id: string) => {
    setTimeout(() => setCarrinho((c) => c.map((l) => (l.id === id && l.nova ? { ...l, nova: false } : l))), 200);
  };

  const precoDe = useCallback(
    (p: Pick<Produto, 'codProduto' | 'precoPadrao'>) => precoNaTabela(tabela?.lstProdutos, p),
    [tabela],
  );

  const adicionarProduto = useCallback(
    (p: ProdutoEscolhido) => {
      if (!perm.canAdd || !cliente) return;
      const id = novoId();
      setCarrinho((c) => [
        ...c,
        {
          id,
          codProduto: p.codProduto,
          desProduto: p.desProduto,
          marca: p.marca,
          cor: 'BRANCO',
          descricaoCor: '',
          flgTipoServico: 'LS',
          preco: p.preco,
          nova: true,
        },
      ]);
      marcarNova(id);
      focarBusca();
    },
    [perm.canAdd, cliente, novoId, focarBusca],
  );

  const adicionarLote = () => {
    if (!perm.canAdd || !cliente) return;
    const id = novoId();
    const kg = tabela?.precoTotalKg ? tabela.precoTotalKg : undefined;
    setCarrinho((c) => [
      ...c,
      {
        id,
        codProduto: 0,
        desProduto: DESCRICAO_LOTE_PESO,
        cor: 'BRANCO',
        descricaoCor: '',
        flgTipoServico: 'LS',
        preco: 0,
        precoKg: kg,
        nova: true,
      },
    ]);
    marcarNova(id);
    setTimeout(() => document.getElementById(idCampo('peso', id))?.focus(), 50);
  };

  const alterarLinha = useCallback((id: string, muda: (l: LinhaCarrinho) => LinhaCarrinho) => {
    setCarrinho((c) => c.map((l) => (l.id === id ? muda(l) : l)));
  }, []);
  const removerLinha = useCallback((id: string) => setCarrinho((c) => c.filter((l) => l.id !== id)), []);
  const duplicar = useCallback(
    (id: string) => {
      const nid = novoId();
      setCarrinho((c) => {
        const l = c.find((x) => x.id === id);
        return l ? [...c, duplicarLinha(c, l, nid)] : c;
      });
      marcarNova(nid);
    },
    [novoId],
  );

  const enviarFoto = useCallback(
    async (id: string, arquivo: File) => {
      const aviso = addToast('Enviando imagem...', 'info');
      try {
        const url = await storageService.uploadImage(arquivo);
        removeToast(aviso);
        setCarrinho((c) => c.map((l) => (l.id === id ? { ...l, urlFoto: url } : l)));
        success('Imagem enviada!');
      } catch {
        removeToast(aviso);
        error('Erro ao enviar imagem');
      }
    },
    [addToast, removeToast, success, error],
  );

  // ---- Validation, totals, save.
  const mensagens = validarPedido({ temCliente: !!cliente, flgFormaEntrega, codEndereco, carrinho });
  const total = totalCarrinho(carrinho);
  const podeSalvar = perm.canAdd && mensagens.length === 0 && !salvando;

  const resetar = () => {
    setCarrinho([]);
    setGeracaoBusca((g) => g + 1);
    limparCliente();
    setFlgFormaEntrega('R');
    setFlgSituacaoPagamento('P');
    setFlgSituacaoPedido('E');
    setEmissao(new Date());
  };

  const rascunho = useRascunhoPedido(
    useMemo<EstadoRascunho>(
      () => ({
        codCliente: cliente?.codCliente ?? null,
        codEndereco,
        codTabelacao,
        flgSituacaoPedido,
        flgFormaEntrega,
        flgSituacaoPagamento,
        prazo,
        carrinho,
      }),
      [cliente, codEndereco, codTabelacao, flgSituacaoPedido, flgFormaEntrega, flgSituacaoPagamento, prazo, carrinho],
    ),
    useCallback(
      async (d: PedidoDraft) => {
        if (d.codCliente) {
          await selecionarCliente(d.codCliente, {
            codEndereco: d.flgFormaEntrega === 'E' ? d.codEndereco : undefined,
            codTabelacao: d.codTabelacao,
          });
        }
        setFlgSituacaoPedido(d.flgSituacaoPedido || 'E');
        setFlgFormaEntrega(d.flgFormaEntrega === 'E' ? 'E' : 'R');
        setFlgSituacaoPagamento(d.flgSituacaoPagamento || 'P');
        if (d.dtaPrazo) setPrazo(d.dtaPrazo.slice(0, 10));
        if (Array.isArray(d.produtos) && d.produtos.length > 0) setCarrinho(linhasDoRascunho(d.produtos, novoId));
      },
      [selecionarCliente, novoId],
    ),
  );

  /** True when the order was created. */
  const salvar = async (): Promise<boolean> => {
    if (!cliente || (flgFormaEntrega === 'E' && !codEndereco) || carrinho.length === 0 || !perm.canAdd || salvando)
      return false;
    if (mensagens.length > 0) return false;
    const linhas = carrinho;
    const body = montarNovoPedido({
      codCliente: cliente.codCliente,
      codEndereco,
      codTabelacao,
      flgFormaEntrega,
      // The issue moment is the save itself, however long the form stood open.
      emissao: new Date(),
      prazo,
      carrinho: linhas,
    });
    setSalvando(true);
    try {
      const criado = await pedidoService.createPedido(body);
      const salvo = completarPedidoSalvo(criado, { codCliente: cliente.codCliente, nome: cliente.nome }, linhas);
      setCreditosSalvo(cliente.creditos);
      pago.current = false;
      setPedidoSalvo(salvo);
      setConfirmacaoAberta(true);
      resetar();
      rascunho.encerrar();
      return true;
    } catch (err) {
      error(err instanceof Error ? err.message : 'Falha ao criar pedido');
      return false;
    } finally {
      setSalvando(false);
    }
  };
  const salvarRef = useRef(salvar);
  salvarRef.current = salvar;

  const cancelar = () => {
    resetar();
    rascunho.esquecer();
    setTimeout(() => clienteRef.current?.focus(), 0);
  };

  // ---- Keys of the whole screen.
  const dialogoAberto =
    confirmacaoAberta || cobrando || etiquetando || !!pedirCliente || !!clienteModal || !!rascunho.oferecido;
  const teclas = useRef({ carrinho, dialogoAberto });
  teclas.current = { carrinho, dialogoAberto };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { carrinho: c, dialogoAberto: d } = teclas.current;
      if (d || (e.target instanceof Element && e.target.closest('[role="dialog"]'))) return;
      if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        e.stopPropagation();
        // Fields being typed apply first, as leaving them would; the focus comes back when nothing was saved.
        const ativo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
        // Keys typed during the save belong to the confirmation (or, when nothing was saved, to the field).
        const soltar = segurarTeclas();
        ativo?.blur();
        setTimeout(async () => {
          try {
            if (!(await salvarRef.current())) ativo?.focus();
          } finally {
            soltar();
          }
        }, 0);
        return;
      }
      const campo = { F1: 'servico', F2: 'cor', F3: 'marca', F4: 'preco' } as const;
      if (e.key in campo) {
        if (c.length === 0) return;
        const alvo = document.getElementById(idCampo(campo[e.key as keyof typeof campo], c[c.length - 1].id));
        if (!alvo) return;
        e.preventDefault();
        e.stopPropagation();
        alvo.focus();
        if (alvo instanceof HTMLInputElement) alvo.select();
      } else if (e.key === 'F6') {
        e.preventDefault();
        e.stopPropagation();
        buscaRef.current?.focus();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  // On opening, after any restore question, the customer select has the focus.
  // Keys typed while the screen looks for a draft wait for the customer select (or the draft question).
  const soltarAbertura = useRef<(() => void) | null>(null);
  useEffect(() => {
    const soltar = segurarTeclas();
    soltarAbertura.current = soltar;
    return soltar;
  }, []);
  const focoInicial = useRef(false);
  useEffect(() => {
    if (!rascunho.buscando && rascunho.oferecido) soltarAbertura.current?.();
    if (focoInicial.current || rascunho.buscando || rascunho.oferecido || rascunho.restaurando) return;
    focoInicial.current = true;
    if (!cliente) clienteRef.current?.focus();
    soltarAbertura.current?.();
  }, [rascunho.buscando, rascunho.oferecido, rascunho.restaurando, cliente]);

  if (!perm.canView) {
    return <div className="p-6 text-sm text-muted-foreground">Você não tem permissão para visualizar esta página.</div>;
  }

  const tabelaAtual = tabelas.find((t) => t.codTabelacao === codTabelacao);
  const linhaTabela = carregandoTabela
    ? 'Carregando tabela de preços...'
    : tabela
      ? `📋 Tabela: ${tabela.desTabelacao ?? tabelaAtual?.desTabelacao ?? ''}`
      : 'Usando preços padrão';
  const pecas = carrinho.length;

  return (
    <div className="flex flex-col gap-4" data-testid="novo-pedido">
      <header className="sticky top-[72px] z-10 flex flex-wrap items-center justify-between gap-3 rounded-lg border bg-card/95 px-4 py-3 shadow-sm backdrop-blur">
        <div>
          <h1 className="text-lg font-semibold">Novo Pedido</h1>
          <p className="text-sm text-muted-foreground">Novo lançamento de pedido no sistema</p>
        </div>
        <div className="flex items-center gap-2">
          <button type="button" onClick={cancelar} disabled={salvando} className={buttonClass.secondary}>
            Cancelar
          </button>
          <button
            type="button"
            onClick={() => void salvar()}
            disabled={!podeSalvar}
            className={buttonClass.primary}
            title="Salvar Pedido (Ctrl+Enter)"
          >
            {salvando ? <Loader2 className="h-4 w-4 animate-spin" /> : <Check className="h-4 w-4" />}
            {salvando ? 'Salvando...' : 'Salvar Pedido'}
            <span className="rounded bg-white/20 px-1 font-mono text-[10px]">Ctrl+Enter</span>
          </button>
        </div>
      </header>
      {!perm.canAdd && <p className="text-sm text-red-600">Você não tem permissão para criar pedidos.</p>}
      {carrinho.length > 0 && mensagens.length > 0 && (
        <div
          className="rounded-lg border border-amber-500/40 bg-amber-50 p-3 text-sm text-amber-800 dark:bg-amber-950 dark:text-amber-200"
          data-testid="validacao"
        >
          {mensagens.map((m) => (
            <p key={m}>⚠ {m}</p>
          ))}
        </div>
      )}

      <div className="grid gap-4 lg:grid-cols-[minmax(0,1fr)_360px]">
        <div className="flex min-w-0 flex-col gap-4">
          <Card titulo="Dados do Cliente" icone={<UserPlus className="h-4 w-4" />}>
            <div className="flex items-start gap-2">
              <BuscaClienteSelect
                ref={clienteRef}
                cliente={cliente ? { codCliente: cliente.codCliente, nome: cliente.nome } : null}
                disabled={!perm.canAdd && !cliente}
                onEscolher={escolherCliente}
                onCriar={(nome) => setClienteModal({ modo: 'novo', nome })}
                onLimpar={removerCliente}
              />
              <button
                type="button"
                title="Novo cliente"
                aria-label="Novo cliente"
                onClick={() => setClienteModal({ modo: 'novo', nome: '' })}
                className="flex h-11 w-11 shrink-0 items-center justify-center rounded-lg border hover:bg-muted"
              >
                <Plus className="h-4 w-4" />
              </button>
            </div>
            {carregandoCliente && (
              <p className="mt-3 flex items-center gap-2 text-sm text-muted-foreground">
                <Loader2 className="h-4 w-4 animate-spin" /> Carregando dados do cliente...
              </p>
            )}
            {cliente && (
              <div
                className="mt-3 flex items-center gap-3 rounded-lg bg-muted/50 p-3"
                data-testid="cliente-selecionado"
              >
                <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-primary text-sm font-semibold text-primary-foreground">
                  {iniciais(cliente.nome)}
                </span>
                <div className="min-w-0 flex-1">
                  <p className="truncate text-sm font-medium">{cliente.nome}</p>
                  <p className="truncate text-xs text-muted-foreground">
                    {cliente.celular || cliente.telefone || '—'}
                    {cliente.email ? ` • ${cliente.email}` : ''}
                  </p>
                  <p className="text-xs text-muted-foreground">{linhaTabela}</p>
                </div>
                <button
                  type="button"
                  title="Remover cliente"
                  aria-label="Remover cliente"
                  onClick={removerCliente}
                  className="rounded-md p-1.5 text-muted-foreground hover:bg-muted"
                >
                  <X className="h-4 w-4" />
                </button>
              </div>
            )}
          </Card>

          {cliente && tabelas.length > 0 && (
            <Card titulo="Tabela de Preços" icone={<ClipboardList className="h-4 w-4" />}>
              <div className="grid gap-2" role={tabelas.length > 1 ? 'radiogroup' : undefined}>
                {tabelas.map((t) => {
                  const nome = t.desTabelacao || `Tabelação #${t.codTabelacao}`;
                  const credito = t.flgTipo === 'C' || t.flgTipo === 'CREDITO';
                  const escolhida = t.codTabelacao === codTabelacao;
                  return (
                    <label
                      key={t.codTabelacao}
                      className={`flex items-center gap-3 rounded-lg border px-3 py-2 text-sm ${escolhida ? 'border-primary bg-primary/5' : ''}`}
                    >
                      {tabelas.length > 1 ? (
                        <input
                          type="radio"
                          name="tabela-preco"
                          checked={escolhida}
                          disabled={carregandoTabela}
                          onChange={() => void carregarTabela(t.codTabelacao)}
                        />
                      ) : (
                        <Check className="h-4 w-4 text-primary" />
                      )}
                      <span className="flex-1">{nome}</span>
                      {t.flgPadrao === 'Y' && <span className="text-xs text-muted-foreground">padrão</span>}
                      {t.flgTipo && (
                        <span
                          className={`rounded-full px-2 py-0.5 text-[10px] font-semibold uppercase ${credito ? 'bg-blue-500/15 text-blue-700 dark:text-blue-300' : 'bg-muted text-muted-foreground'}`}
                        >
                          {t.flgTipo}
                        </span>
                      )}
                    </label>
                  );
                })}
              </div>
            </Card>
          )}

          <Card
            titulo="Itens do Pedido"
            icone={<PackagePlus className="h-4 w-4" />}
            testId="itens-pedido"
            acoes={
              <div className="flex gap-2">
                <button
                  type="button"
                  title="Adicionar um lote de roupas mistas cobrado por peso"
                  disabled={!buscaHabilitada}
                  onClick={adicionarLote}
                  className={`${buttonClass.secondary} px-3 py-1.5 text-xs`}
                >
                  <Scale className="h-3.5 w-3.5" /> Lote por Peso
                </button>
                <button
                  type="button"
                  disabled={!buscaHabilitada}
                  onClick={() => buscaRef.current?.focus()}
                  className={`${buttonClass.secondary} px-3 py-1.5 text-xs`}
                >
                  <Plus className="h-3.5 w-3.5" /> Adicionar Item
                </button>
              </div>
            }
          >
            <BuscaProduto
              key={geracaoBusca}
              ref={buscaRef}
              produtosTabela={tabela?.lstProdutos}
              disabled={!buscaHabilitada}
              precoDe={precoDe}
              onAdicionar={adicionarProduto}
              onErro={error}
            />
            {!buscaHabilitada && (
              <div className="mt-2 text-xs text-muted-foreground">
                <p>
                  {carregandoCliente || carregandoTabela
                    ? 'Carregando dados do cliente...'
                    : 'Selecione um cliente primeiro para adicionar produtos'}
                </p>
                <p>Os preços dos produtos dependem da tabela de preços vinculada ao cliente.</p>
              </div>
            )}

            <div className="mt-4 flex flex-col gap-2" data-testid="carrinho">
              {carrinho.length === 0 ? (
                <div className="rounded-lg border border-dashed p-6 text-center text-sm text-muted-foreground">
                  {buscaHabilitada ? (
                    <>
                      <p className="font-medium text-foreground">Nenhum produto adicionado</p>
                      <p>Use o campo acima para buscar e adicionar</p>
                    </>
                  ) : (
                    <>
                      <p className="font-medium text-foreground">Selecione um cliente primeiro</p>
                      <p>Os preços dos produtos dependem da tabela vinculada ao cliente</p>
                    </>
                  )}
                </div>
              ) : (
                carrinho.map((l, i) => (
                  <LinhaPedidoCard
                    key={l.id}
                    linha={l}
                    numero={i + 1}
                    podeEditar={perm.canAdd}
                    onAlterar={alterarLinha}
                    onRemover={removerLinha}
                    onDuplicar={duplicar}
                    onFoto={enviarFoto}
                    onVoltarBusca={voltarBusca}
                  />
                ))
              )}
            </div>
            {carrinho.length > 0 && (
              <div className="mt-4 flex items-center justify-between border-t pt-3" data-testid="totais">
                <span className="text-sm text-muted-foreground">
                  {pecas} {pecas === 1 ? 'peça' : 'peças'}
                </span>
                <span className="text-sm">
                  Total do Pedido <strong className="ml-2 text-lg tabular-nums">{formatarMoeda(total)}</strong>
                </span>
              </div>
            )}
          </Card>
        </div>

        <div className="flex flex-col gap-4">
          <Card titulo="Prazos">
            <div className="grid gap-3">
              <div>
                <label className="mb-1 block text-xs font-medium text-muted-foreground" htmlFor="novo-pedido-emissao">
                  Data de emissão
                </label>
                <input
                  id="novo-pedido-emissao"
                  readOnly
                  value={emissao.toLocaleDateString('pt-BR')}
                  className={`${inputClass} bg-muted/40`}
                />
              </div>
              <div>
                <label className="mb-1 block text-xs font-medium text-muted-foreground" htmlFor="novo-pedido-prazo">
                  Data de entrega (prazo)
                </label>
                <PrazoCalendario id="novo-pedido-prazo" valor={prazo} onChange={setPrazo} />
              </div>
            </div>
          </Card>

          <Card titulo="Forma de Entrega" icone={<MapPin className="h-4 w-4" />}>
            <div className="grid grid-cols-2 gap-2" role="group" aria-label="Forma de Entrega">
              {(
                [
                  ['R', 'Retirada'],
                  ['E', 'Entrega'],
                ] as const
              ).map(([v, rotulo]) => (
                <button
                  key={v}
                  type="button"
                  aria-pressed={flgFormaEntrega === v}
                  onClick={() => {
                    setFlgFormaEntrega(v);
                    if (v === 'R') setCodEndereco(null);
                  }}
                  className={`rounded-lg border px-3 py-2 text-sm font-medium ${flgFormaEntrega === v ? 'border-primary bg-primary text-primary-foreground' : 'hover:bg-muted'}`}
                >
                  {rotulo}
                </button>
              ))}
            </div>
            {flgFormaEntrega === 'E' && (
              <div className="mt-3">
                <label className="mb-1 block text-xs font-medium text-muted-foreground" htmlFor="novo-pedido-endereco">
                  Endereço de entrega
                </label>
                <select
                  id="novo-pedido-endereco"
                  value={codEndereco ?? ''}
                  disabled={!cliente || enderecos.length === 0}
                  onChange={(e) => {
                    setCodEndereco(e.target.value ? Number(e.target.value) : null);
                    if (e.target.value) setTimeout(() => buscaRef.current?.focus(), 100);
                  }}
                  className={inputClass}
                >
                  <option value="">
                    {!cliente
                      ? 'Selecione cliente primeiro'
                      : enderecos.length === 0
                        ? 'Sem endereços'
                        : 'Selecione...'}
                  </option>
                  {enderecos.map((e) => (
                    <option key={e.codEndereco} value={e.codEndereco}>
                      {rotuloEndereco(e)}
                    </option>
                  ))}
                </select>
              </div>
            )}
            <div className="mt-3 grid grid-cols-2 gap-2">
              <button
                type="button"
                title="Adicionar/editar endereços"
                disabled={!cliente || carregandoCliente}
                onClick={() => setClienteModal({ modo: 'editar' })}
                className={`${buttonClass.secondary} px-3 py-1.5 text-xs`}
              >
                <MapPin className="h-3.5 w-3.5" /> Endereços
              </button>
              <button
                type="button"
                title="Editar cliente"
                disabled={!cliente || carregandoCliente}
                onClick={() => setClienteModal({ modo: 'editar' })}
                className={`${buttonClass.secondary} px-3 py-1.5 text-xs`}
              >
                <Pencil className="h-3.5 w-3.5" /> Cliente
              </button>
            </div>
          </Card>

          <Card titulo="Pagamento">
            <label className="mb-1 block text-xs font-medium text-muted-foreground" htmlFor="novo-pedido-pagamento">
              Status
            </label>
            <input id="novo-pedido-pagamento" readOnly value="Pendente" className={`${inputClass} bg-muted/40`} />
          </Card>

          <div className="rounded-lg border border-dashed p-3 text-xs text-muted-foreground" data-testid="atalhos">
            <p className="mb-1 font-medium text-foreground">Atalhos</p>
            <ul className="grid grid-cols-2 gap-x-3 gap-y-1">
              <li>
                <Kbd>F6</Kbd> buscar produto
              </li>
              <li>
                <Kbd>F1</Kbd>–<Kbd>F4</Kbd> última peça
              </li>
              <li>
                <Kbd>Ctrl+Enter</Kbd> salvar
              </li>
              <li>
                <Kbd>Esc</Kbd> limpar busca
              </li>
            </ul>
          </div>
        </div>
      </div>

      <RecuperarRascunhoModal
        open={!!rascunho.oferecido}
        restaurando={rascunho.restaurando}
        onNao={rascunho.recusar}
        onSim={() => void rascunho.restaurar()}
      />
      <TrocarClienteModal
        acao={pedirCliente?.acao ?? null}
        itens={carrinho.length}
        onCancelar={() => setPedirCliente(null)}
        onConfirmar={confirmarCliente}
      />
      <PedidoRegistradoModal
        pedido={confirmacaoAberta && !cobrando && !etiquetando ? pedidoSalvo : null}
        onClose={() => {
          setConfirmacaoAberta(false);
          setPedidoSalvo(null);
          setTimeout(() => clienteRef.current?.focus(), 0);
        }}
        onCobrar={() => setCobrando(true)}
        onEtiquetas={() => setEtiquetando(true)}
      />
      {pedidoSalvo && (
        <CobrancaDialogo
          open={cobrando}
          onClose={() => {
            setCobrando(false);
            // Once paid, the confirmation is done with: the next order starts at the customer.
            if (pago.current) {
              setConfirmacaoAberta(false);
              setPedidoSalvo(null);
              setTimeout(() => clienteRef.current?.focus(), 0);
            }
          }}
          rol={pedidoSalvo.rol}
          valorPendente={pedidoSalvo.valorTotal ?? 0}
          cliente={{ codCliente: pedidoSalvo.codCliente, nome: pedidoSalvo.nomeCliente ?? '', creditos: creditosSalvo }}
          onPagamentoRealizado={() => {
            pago.current = true;
            success('Pagamento registrado com sucesso!');
          }}
        />
      )}
      {pedidoSalvo && (
        <EtiquetasDialogo
          open={etiquetando}
          onClose={() => setEtiquetando(false)}
          rol={pedidoSalvo.rol}
          pedido={pedidoSalvo}
        />
      )}
      {clienteModal && (
        <ClienteDialogo
          open
          onClose={() => setClienteModal(null)}
          cliente={clienteModal.modo === 'editar' ? cliente : null}
          nomeInicial={clienteModal.modo === 'novo' ? clienteModal.nome : undefined}
          initialStep={clienteModal.modo === 'editar' ? 2 : 1}
          onSuccess={success}
          onError={error}
          onSaved={(c) => {
            esquecerCache(c.codCliente);
            setClienteModal(null);
            void selecionarCliente(
              c.codCliente,
              clienteModal.modo === 'editar' ? { codTabelacao: codTabelacao ?? undefined } : {},
            );
          }}
        />
      )}
      <ToastContainer toasts={toasts} removeToast={removeToast} />
    </div>
  );
}
