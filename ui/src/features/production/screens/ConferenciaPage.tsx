// Conference: an order's pieces are read one by one (typed, or by a hand-held scanner that types the
// code and Enter) and each match is set to "Pronto"; once all are checked the order leaves stock.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { Barcode, CheckCircle2, Clock, CreditCard, Loader2, Package, Truck } from 'lucide-react';
import {
  etapasService,
  formatData,
  formatItem,
  getCorNome,
  getEtapaLabel,
  getSituacaoPagamentoLabel,
  nomeClientePedido,
  pedidoKeys,
  pedidoService,
  usePedido,
  usePedidosBySituacao,
  type Pedido,
} from '../../orders';
import { Dialog, buttonClass } from '../../../components/Dialog';
import { ToastContainer, useToast } from '../../../components/Toast';
import { usePagePermissions } from '../../../core/usePagePermissions';
import type { PageProps } from '../../../core/pages';
import {
  interpretarLeitura,
  montarItensConferencia,
  progressoConferencia,
  textoFinalizarComPecas,
  type ItemConferencia,
} from '../model/conferencia';
import { foraDoEstoque, rotuloPedido } from '../model/painel';
import { URGENCIA_TEXT_CLASS, urgenciaPrazo } from '../model/urgencia';
import { FilaPedidos } from './FilaPedidos';
import { PedidoPicker } from './PedidoPicker';

const DESTAQUE_MS = 2000;
const FOCO_MS = 100;

function Prazo({ prazo }: { prazo?: string | null }) {
  return <span className={URGENCIA_TEXT_CLASS[urgenciaPrazo(prazo)]}>{formatData(prazo)}</span>;
}

function Resumo({ pedido }: { pedido: Pedido }) {
  const campos: [string, React.ReactNode][] = [
    ['Cliente', nomeClientePedido(pedido)],
    ['ROL', `#${pedido.rol}`],
    [
      'Prazo',
      <span key="p" className="inline-flex items-center gap-1">
        <Clock className="h-3.5 w-3.5" aria-hidden />
        <Prazo prazo={pedido.dtaPrazo} />
      </span>,
    ],
    [
      'Entrega',
      <span key="e" className="inline-flex items-center gap-1">
        <Truck className="h-3.5 w-3.5" aria-hidden />
        {pedido.desFlgFormaEntrega || pedido.flgFormaEntrega || '—'}
      </span>,
    ],
    [
      'Pagamento',
      <span key="g" className="inline-flex items-center gap-1">
        <CreditCard className="h-3.5 w-3.5" aria-hidden />
        {getSituacaoPagamentoLabel(pedido.flgSituacaoPagamento, pedido.desFlgSituacaoPagamento)}
      </span>,
    ],
  ];
  return (
    <div
      className="flex flex-wrap items-center gap-x-6 gap-y-2 rounded-lg border bg-muted/40 px-4 py-3"
      data-testid="resumo-conferencia"
    >
      {campos.map(([rotulo, valor]) => (
        <div key={rotulo} className="min-w-0">
          <div className="text-xs text-muted-foreground">{rotulo}</div>
          <div className="truncate text-sm font-medium">{valor}</div>
        </div>
      ))}
      <span className="ml-auto inline-flex items-center gap-1.5 rounded-full bg-blue-100 px-3 py-1 text-xs font-semibold text-blue-700 dark:bg-blue-500/15 dark:text-blue-300">
        <Package className="h-3.5 w-3.5" aria-hidden /> PROCESSANDO
      </span>
    </div>
  );
}

function Linha({ i, riscado, destaque }: { i: ItemConferencia; riscado?: boolean; destaque?: boolean }) {
  return (
    <li
      data-testid={riscado ? 'conferido' : 'pendente'}
      data-item={i.item}
      className={`flex items-center gap-2 rounded-md px-3 py-2 text-sm transition-colors ${destaque ? 'bg-green-100 dark:bg-green-500/20' : 'bg-card'}`}
    >
      <span className="font-mono text-xs font-semibold text-muted-foreground">{formatItem(i.item)}</span>
      <span className={`min-w-0 flex-1 truncate ${riscado ? 'text-muted-foreground line-through' : ''}`}>
        {i.nome}
        {i.cor ? ` (${getCorNome(i.cor)})` : ''}
      </span>
      {riscado ? (
        <CheckCircle2 className="h-4 w-4 shrink-0 text-green-600" aria-hidden />
      ) : (
        <span className="font-mono text-xs text-muted-foreground">{i.sku}</span>
      )}
    </li>
  );
}

export default function ConferenciaPage(_props: Partial<PageProps>) {
  const permissoes = usePagePermissions('Wash', 'Conferência');
  if (!permissoes.canView) {
    return <p className="p-6 text-sm text-muted-foreground">Você não tem permissão para visualizar esta página.</p>;
  }
  return <Conferencia podeFinalizar={permissoes.canAdd} />;
}

function Conferencia({ podeFinalizar }: { podeFinalizar: boolean }) {
  const qc = useQueryClient();
  const toast = useToast();
  const lista = usePedidosBySituacao('E', { freshOnMount: true });
  const pedidos = useMemo(() => (lista.data ?? []).slice().sort((a, b) => b.rol - a.rol), [lista.data]);

  const [rol, setRol] = useState<number | null>(null);
  const [itens, setItens] = useState<ItemConferencia[]>([]);
  const [codigo, setCodigo] = useState('');
  const [ultimo, setUltimo] = useState<string | null>(null);
  // Finishing with pieces still in production is allowed, once the operator has read which.
  const [perguntarFinalizar, setPerguntarFinalizar] = useState(false);
  const campo = useRef<HTMLInputElement>(null);
  const montadoPara = useRef<number | null>(null);
  // Checks on their way to the server: by code read (a second read of it sends nothing) and by line.
  const codigosEmVoo = useRef(new Set<string>());
  const linhasEmVoo = useRef(new Set<string>());
  const itensRef = useRef(itens);
  itensRef.current = itens;

  const pedidoQ = usePedido(rol, { freshOnMount: true });
  const pedido = rol && pedidoQ.data?.rol === rol ? pedidoQ.data : null;

  useEffect(() => {
    if (lista.isError) toast.error('Não foi possível carregar os pedidos em estoque');
  }, [lista.isError, toast.error]);

  const focarCampo = useCallback((atraso = 0) => {
    window.setTimeout(() => campo.current?.focus(), atraso);
  }, []);

  const limpar = useCallback(() => {
    setRol(null);
    setItens([]);
    setCodigo('');
    setUltimo(null);
    montadoPara.current = null;
    codigosEmVoo.current.clear();
    linhasEmVoo.current.clear();
  }, []);

  useEffect(() => {
    if (rol && pedidoQ.isError) {
      toast.error('Não foi possível carregar os detalhes do pedido');
      limpar();
    }
  }, [rol, pedidoQ.isError, toast.error, limpar]);

  // Set when the ROL was typed rather than taken from the list: its status is checked on load.
  const buscado = useRef(false);

  useEffect(() => {
    if (!pedido || montadoPara.current === pedido.rol) return;
    const recusa = buscado.current ? foraDoEstoque(pedido) : null;
    buscado.current = false;
    if (recusa) {
      toast.error(recusa);
      limpar();
      return;
    }
    montadoPara.current = pedido.rol;
    setItens(montarItensConferencia(pedido));
    focarCampo(FOCO_MS);
  }, [pedido, focarCampo, limpar, toast.error]);

  useEffect(() => {
    if (!ultimo) return;
    const t = window.setTimeout(() => setUltimo(null), DESTAQUE_MS);
    return () => window.clearTimeout(t);
  }, [ultimo]);

  const escolher = (novo: number) => {
    limpar();
    buscado.current = !pedidos.some((p) => p.rol === novo);
    qc.removeQueries({ queryKey: pedidoKeys.detail(novo), exact: true });
    setRol(novo);
  };

  const progresso = useMemo(() => progressoConferencia(itens), [itens]);

  const conferir = (p: Pedido, item: ItemConferencia, lido: string) => {
    codigosEmVoo.current.add(lido);
    linhasEmVoo.current.add(item.id);
    etapasService
      .atualizarEtapa(p.rol, item.item, { novaEtapa: 'P', observacao: 'Conferência efetuada' })
      .then(() => {
        // A late answer for an order no longer on screen changes nothing here.
        if (montadoPara.current !== p.rol) return;
        setItens((lst) => lst.map((i) => (i.id === item.id ? { ...i, escaneado: true } : i)));
        setUltimo(item.id);
        toast.success(`✓ Item ${formatItem(item.item)} conferido e pronto!`);
      })
      .catch((err: unknown) => {
        const msg = err instanceof Error && err.message ? err.message : 'Erro no servidor';
        toast.error(`Erro ao atualizar etapa do item: ${msg}`);
      })
      .finally(() => {
        codigosEmVoo.current.delete(lido);
        linhasEmVoo.current.delete(item.id);
        focarCampo();
      });
  };

  const enviar = (texto: string) => {
    const lido = texto.trim();
    // Emptied at once: a scanner's next code must not be appended to this one.
    setCodigo('');
    focarCampo();
    if (!lido || !pedido) return;
    if (codigosEmVoo.current.has(lido)) return;
    const r = interpretarLeitura(lido, pedido.rol, itensRef.current, linhasEmVoo.current);
    switch (r.tipo) {
      case 'conferir':
        conferir(pedido, r.item, lido);
        break;
      case 'ja-conferido':
        toast.error('Item já foi conferido');
        break;
      case 'em-producao':
        toast.error(
          `Este item ainda está na etapa "${getEtapaLabel(r.item.etapaAtual)}". Avance ele no Painel de Produção primeiro.`,
        );
        break;
      case 'outro-pedido':
        toast.error(`Esta etiqueta é do pedido ROL #${r.rol}, não do ROL #${pedido.rol}. Nenhum item foi conferido.`);
        break;
      case 'nao-encontrado':
        toast.error('Código não encontrado neste pedido.');
        break;
      default:
        break;
    }
  };

  const onTecla = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    // Read the field itself: a scanner's Enter can arrive before React has rendered the last digit.
    enviar(e.currentTarget.value);
  };

  const finalizar = useMutation({
    mutationFn: (r: number) => pedidoService.updatePedidoStatus(r, { novoStatus: 'S' }),
    onSuccess: (_m, r) => {
      toast.success('Pedido finalizado! Status alterado para Saída.');
      qc.setQueryData<Pedido[]>(pedidoKeys.situacao('E'), (l) => l?.filter((p) => p.rol !== r));
      void qc.invalidateQueries({ queryKey: pedidoKeys.all, refetchType: 'none' });
      limpar();
    },
    onError: () => toast.error('Não foi possível finalizar o pedido'),
  });

  const selecionadoTexto = rol ? rotuloPedido(pedidos.find((p) => p.rol === rol) ?? pedido ?? { rol }) : null;
  const carregando = !!rol && !pedido;

  return (
    <div className="p-4 md:p-6">
      <div className="mx-auto flex max-w-5xl flex-col gap-5 rounded-lg border bg-card p-5 shadow-sm">
        <header>
          <h1 className="text-2xl font-semibold tracking-tight">Conferência de Pedidos</h1>
          <p className="text-sm text-muted-foreground">Selecione um pedido e escaneie os produtos para conferência.</p>
        </header>

        <PedidoPicker
          testId="picker-conferencia"
          pedidos={pedidos}
          carregando={lista.isPending}
          selecionado={selecionadoTexto}
          rolSelecionado={rol}
          onPick={escolher}
          alturaMax={256}
          textos={{
            carregando: 'Carregando pedidos...',
            vazio: 'Selecione um pedido para conferir',
            busca: 'Buscar por ROL ou cliente...',
            semResultado: 'Nenhum pedido encontrado',
          }}
          detalhe={(p) => (
            <>
              Prazo: <Prazo prazo={p.dtaPrazo} />
            </>
          )}
        />

        {!rol ? (
          <FilaPedidos
            pedidos={pedidos}
            icone={<Package className="h-8 w-8" aria-hidden />}
            titulo="Conferência de Pedidos"
            descricao="Utilize a busca ou selecione abaixo um dos pedidos para inspecionar os itens finalizados."
            cabecalho={
              <h2 className="flex items-center gap-2 text-base font-semibold">
                <Clock className="h-4 w-4 text-primary" aria-hidden /> Aguardando Conferência
              </h2>
            }
            vazio="Nenhum pedido aguardando conferência!"
            onPick={escolher}
          />
        ) : carregando ? (
          <div className="flex flex-col items-center gap-3 py-16 text-muted-foreground">
            <Loader2 className="h-8 w-8 animate-spin text-primary" aria-hidden />
            <p className="text-sm">Carregando pedido...</p>
          </div>
        ) : pedido ? (
          <>
            <Resumo pedido={pedido} />

            <label className="flex flex-col gap-2">
              <span className="text-sm font-medium">Escaneie o código de barras para conferir</span>
              <span className="relative">
                <Barcode
                  className="pointer-events-none absolute left-4 top-1/2 h-6 w-6 -translate-y-1/2 text-muted-foreground"
                  aria-hidden
                />
                <input
                  ref={campo}
                  data-testid="campo-leitura"
                  value={codigo}
                  onChange={(e) => setCodigo(e.target.value)}
                  onKeyDown={onTecla}
                  disabled={progresso.completo}
                  placeholder="Aguardando leitura..."
                  autoComplete="off"
                  autoCorrect="off"
                  autoCapitalize="off"
                  spellCheck={false}
                  className="h-14 w-full rounded-lg border-2 bg-background pl-14 pr-4 font-mono text-lg tracking-wide placeholder:font-sans placeholder:text-muted-foreground focus-visible:border-primary focus-visible:outline-none disabled:opacity-50"
                />
              </span>
            </label>

            <div className="flex flex-col gap-2" data-testid="progresso">
              <div className="flex items-center justify-between text-sm">
                <span className="font-medium">Progresso da Conferência</span>
                <span>
                  <strong>{progresso.percentual}%</strong>{' '}
                  <span className="text-muted-foreground">
                    ({progresso.conferidos.length} de {progresso.total})
                  </span>
                </span>
              </div>
              <div className="h-2.5 overflow-hidden rounded-full bg-muted">
                <div
                  className={`h-full rounded-full transition-all ${progresso.completo ? 'bg-green-600' : 'bg-primary'}`}
                  style={{ width: `${progresso.percentual}%` }}
                />
              </div>
            </div>

            <div className="grid gap-4 md:grid-cols-2">
              <div className="flex flex-col gap-2">
                <h3 className="text-sm font-semibold">Pendentes ({progresso.pendentes.length})</h3>
                {progresso.pendentes.length === 0 ? (
                  <p className="rounded-md border border-dashed p-4 text-center text-sm text-muted-foreground">
                    Todos os itens foram conferidos!
                  </p>
                ) : (
                  <ul className="flex max-h-[300px] flex-col gap-1 overflow-y-auto rounded-md border bg-muted/30 p-1">
                    {progresso.pendentes.map((i) => (
                      <Linha key={i.id} i={i} />
                    ))}
                  </ul>
                )}
              </div>
              <div className="flex flex-col gap-2">
                <h3 className="text-sm font-semibold">Conferidos ({progresso.conferidos.length})</h3>
                {progresso.conferidos.length === 0 ? (
                  <p className="rounded-md border border-dashed p-4 text-center text-sm text-muted-foreground">
                    Escaneie os itens para conferir
                  </p>
                ) : (
                  <ul className="flex max-h-[300px] flex-col gap-1 overflow-y-auto rounded-md border bg-muted/30 p-1">
                    {progresso.conferidos.map((i) => (
                      <Linha key={i.id} i={i} riscado destaque={i.id === ultimo} />
                    ))}
                  </ul>
                )}
              </div>
            </div>

            {progresso.naProducao.length > 0 ? (
              <div className="flex flex-col gap-2">
                <h3 className="flex items-center gap-2 text-sm font-semibold">
                  <Clock className="h-4 w-4 text-amber-600" aria-hidden /> Ainda na Produção (
                  {progresso.naProducao.length}){' '}
                  <span className="font-normal text-muted-foreground">
                    (Estes itens não podem ser conferidos até avançarem de etapa)
                  </span>
                </h3>
                <div className="grid grid-cols-2 gap-2 sm:grid-cols-3 lg:grid-cols-4">
                  {progresso.naProducao.map((i) => (
                    <div
                      key={i.id}
                      data-testid="na-producao"
                      className="rounded-md border bg-muted/40 p-2 text-sm opacity-60"
                    >
                      <span className="font-mono text-xs font-semibold">{formatItem(i.item)}</span>
                      <p className="truncate">{i.nome}</p>
                      <span className="text-xs font-semibold">{i.etapaAtual}</span>
                    </div>
                  ))}
                </div>
              </div>
            ) : null}

            <footer className="flex flex-wrap items-center justify-between gap-3 border-t pt-4">
              {progresso.completo ? (
                <span className="text-sm font-medium text-green-600 dark:text-green-400">✓ Conferência concluída!</span>
              ) : (
                <span className="text-sm text-muted-foreground">O botão será habilitado após 100% de conferência.</span>
              )}
              <div className="flex gap-2">
                <button type="button" className={buttonClass.secondary} disabled={finalizar.isPending} onClick={limpar}>
                  Cancelar
                </button>
                <button
                  type="button"
                  className={buttonClass.primary}
                  disabled={!podeFinalizar || !progresso.completo || finalizar.isPending}
                  onClick={() =>
                    progresso.naProducao.length > 0 ? setPerguntarFinalizar(true) : finalizar.mutate(pedido.rol)
                  }
                >
                  {finalizar.isPending ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : null}
                  {finalizar.isPending ? 'Finalizando...' : 'Finalizar Conferência'}
                </button>
              </div>
            </footer>
          </>
        ) : null}
      </div>
      <Dialog
        open={perguntarFinalizar && !!pedido}
        onClose={() => setPerguntarFinalizar(false)}
        size="narrow"
        testId="finalizar-com-pecas"
        title="Finalizar com peças na produção?"
        description={textoFinalizarComPecas(progresso.naProducao)}
        footer={
          <>
            <button type="button" className={buttonClass.secondary} onClick={() => setPerguntarFinalizar(false)}>
              Voltar
            </button>
            <button
              type="button"
              className={buttonClass.primary}
              onClick={() => {
                setPerguntarFinalizar(false);
                if (pedido) finalizar.mutate(pedido.rol);
              }}
            >
              Finalizar mesmo assim
            </button>
          </>
        }
      >
        <p className="text-sm text-muted-foreground">
          O pedido vai para Saída; essas peças continuam no Painel de Produção, buscando o ROL.
        </p>
      </Dialog>
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </div>
  );
}
