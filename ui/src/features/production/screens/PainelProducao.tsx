// Production panel: one order at a time, each line advanced along its service's stage flow by a
// click or from the keyboard (arrows, Enter/Space, Alt+1..6), optionally in full screen.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ArrowRight, CheckCircle2, Layers, Loader2, Maximize2, Minimize2, Package, RefreshCw, Tag } from 'lucide-react';
import {
  aplicarEtapaNoCache,
  etapaDaLinha,
  ETAPA_COLORS,
  etapasService,
  formatData,
  formatItem,
  getCorNome,
  getEtapaLabel,
  getProximaEtapa,
  getVerboAcaoEtapa,
  pedidoKeys,
  servicoDaLinha,
  usePedido,
  usePedidosBySituacao,
  type Etapa,
} from '../../orders';
import { ToastContainer, useToast } from '../../../components/Toast';
import { useListShortcuts } from '../../../components/useListShortcuts';
import type { PageProps } from '../../../core/pages';
import {
  CARD_ALTURA,
  CARD_PASSO,
  cardsVisiveis,
  contarEtapas,
  FILTROS_ETAPA,
  filtroDaTecla,
  foraDoEstoque,
  pecasPorFinalizar,
  saidaComPecas,
  textoPecasNaProducao,
  janelaVisivel,
  limitarFoco,
  montarCards,
  rolagemAteCard,
  rotuloPedido,
  type CardLinha,
  type FiltroEtapa,
} from '../model/painel';
import EtiquetasPedidoModal from './EtiquetasPedidoModal';
import { FilaPedidos } from './FilaPedidos';
import { PedidoPicker } from './PedidoPicker';

const FIM_DO_FLUXO = (servico: string, etapa: string) =>
  `O item já alcançou o fim do fluxo ou a transição é inválida (Serviço: ${servico}, Etapa: ${etapa}).`;

function typing(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT')
  );
}

/** Stage colours of both themes as custom properties, read by the tag's classes. */
function corEtapa(etapa: string): CSSProperties {
  const c = ETAPA_COLORS[etapa as Etapa] ?? ETAPA_COLORS.R;
  return {
    '--etl-bg': c.light.bg,
    '--etl-fg': c.light.text,
    '--etd-bg': c.dark.bg,
    '--etd-fg': c.dark.text,
  } as CSSProperties;
}
const ETAPA_TAG =
  'rounded-md px-2 py-0.5 text-xs font-semibold bg-[var(--etl-bg)] text-[var(--etl-fg)] dark:bg-[var(--etd-bg)] dark:text-[var(--etd-fg)]';

interface CardProps {
  // Plain fields, not the card object: an unchanged line keeps its identity across stage changes,
  // so only the changed card paints again (an order may hold hundreds of lines).
  linha: CardLinha['linha'];
  item: number;
  chave: string;
  /** Offset from the top of the list: every card has the same height (CARD_ALTURA). */
  topo: number;
  focado: boolean;
  emVoo: boolean;
  onAvancar: (chave: string) => void;
}

const CardProducao = memo(function CardProducao({ linha, item, chave, topo, focado, emVoo, onAvancar }: CardProps) {
  const etapa = etapaDaLinha(linha);
  const proxima = getProximaEtapa(servicoDaLinha(linha), etapa);
  return (
    <div
      data-testid="card-producao"
      data-item={item}
      data-etapa={etapa}
      data-focado={focado || undefined}
      style={{ top: topo, height: CARD_ALTURA }}
      className={`absolute inset-x-0 flex items-center gap-4 overflow-hidden rounded-lg border bg-card p-4 shadow-sm ${focado ? 'border-2 border-primary ring-2 ring-primary/30' : ''}`}
    >
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2 overflow-hidden whitespace-nowrap">
          <span className={ETAPA_TAG} style={corEtapa(etapa)} data-testid="card-etapa">
            {getEtapaLabel(etapa)}
          </span>
          {linha.flgTipoServico ? (
            <span className="rounded-md bg-blue-100 px-2 py-0.5 text-xs font-semibold text-blue-800 dark:bg-blue-500/15 dark:text-blue-300">
              {linha.flgTipoServico}
            </span>
          ) : null}
          <span className="text-xs font-semibold text-muted-foreground">ITEM {formatItem(item)}</span>
        </div>
        <p className="mt-1 truncate font-medium">{linha.desProduto || linha.nome || 'Produto Indefinido'}</p>
        {linha.marca || linha.cor ? (
          <p className="flex gap-x-4 overflow-hidden whitespace-nowrap text-xs text-muted-foreground">
            {linha.marca ? <span>Marca: {linha.marca}</span> : null}
            {linha.cor ? <span>Cor: {getCorNome(linha.cor)}</span> : null}
          </p>
        ) : null}
      </div>
      {proxima ? (
        <div className="flex shrink-0 flex-col items-end gap-1">
          <button
            type="button"
            disabled={emVoo}
            // Keeps the keyboard focus where it was, so Enter keeps acting on the focused card.
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => onAvancar(chave)}
            className="inline-flex min-w-28 items-center justify-center gap-2 rounded-lg bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:opacity-90 disabled:opacity-60"
          >
            {emVoo ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : null}
            {getVerboAcaoEtapa(proxima)}
            {emVoo ? null : <ArrowRight className="h-4 w-4" aria-hidden />}
          </button>
          {focado ? (
            <kbd className="rounded border bg-muted px-1.5 text-[10px] text-muted-foreground">Enter</kbd>
          ) : null}
        </div>
      ) : (
        <span className="inline-flex shrink-0 items-center gap-1.5 rounded-lg bg-green-100 px-3 py-2 text-sm font-semibold text-green-700 dark:bg-green-500/15 dark:text-green-300">
          <CheckCircle2 className="h-4 w-4" aria-hidden /> Concluído!
        </span>
      )}
    </div>
  );
});

const ROTULO_FILTRO: Record<FiltroEtapa, string> = {
  TODAS: 'Todos os Itens',
  R: getEtapaLabel('R'),
  L: getEtapaLabel('L'),
  S: getEtapaLabel('S'),
  A: getEtapaLabel('A'),
  P: getEtapaLabel('P'),
};

export default function PainelProducao(_props: Partial<PageProps>) {
  const qc = useQueryClient();
  const toast = useToast();
  const raiz = useRef<HTMLDivElement>(null);

  const lista = usePedidosBySituacao('E', { freshOnMount: true });
  const pedidos = useMemo(() => lista.data ?? [], [lista.data]);

  const [rol, setRol] = useState<number | null>(null);
  const [filtro, setFiltro] = useState<FiltroEtapa>('TODAS');
  const [foco, setFoco] = useState(0);
  const [emVoo, setEmVoo] = useState<ReadonlySet<string>>(new Set());
  const emVooRef = useRef(new Set<string>());
  const [modoFoco, setModoFoco] = useState(false);
  const [recarregando, setRecarregando] = useState(false);
  const [etiquetasAbertas, setEtiquetasAbertas] = useState(false);

  const pedidoQ = usePedido(rol, { freshOnMount: true });
  const pedido = rol && pedidoQ.data?.rol === rol ? pedidoQ.data : null;
  const carregandoPedido = !!rol && (pedidoQ.isPending || recarregando);

  useEffect(() => {
    if (lista.isError) toast.error('Erro ao carregar pedidos em produção');
  }, [lista.isError, toast.error]);

  useEffect(() => {
    if (rol && pedidoQ.isError) {
      toast.error('Falha ao carregar os itens deste pedido.');
      setRol(null);
      setFiltro('TODAS');
    }
  }, [rol, pedidoQ.isError, toast.error]);

  const cards = useMemo(() => montarCards(pedido), [pedido]);
  const contagem = useMemo(() => contarEtapas(cards), [cards]);
  const visiveis = useMemo(() => cardsVisiveis(cards, filtro), [cards, filtro]);

  // Latest values for the stable handlers below.
  const focadoChave = visiveis[limitarFoco(foco, visiveis.length)]?.chave;
  const atual = useRef({ pedido, visiveis, filtro });
  atual.current = { pedido, visiveis, filtro };

  useEffect(() => {
    setFoco((f) => limitarFoco(f, visiveis.length));
  }, [visiveis.length]);

  // Set when the ROL was typed rather than taken from the list: its status is checked on load.
  const buscado = useRef(false);
  const pedidosRef = useRef(pedidos);
  pedidosRef.current = pedidos;

  useEffect(() => {
    if (!pedido || !buscado.current) return;
    buscado.current = false;
    // An order already out ("Saída") with pieces still in production is worked here all the same.
    const recusa = foraDoEstoque(pedido, true);
    if (recusa) {
      toast.error(recusa);
      setRol(null);
      setFiltro('TODAS');
    }
  }, [pedido, toast.error]);

  const escolher = useCallback(
    (novo: number) => {
      buscado.current = !pedidosRef.current.some((p) => p.rol === novo);
      // A fresh read every time an order is picked: the loading state shows until it arrives.
      qc.removeQueries({ queryKey: pedidoKeys.detail(novo), exact: true });
      setRol(novo);
      setFoco(0);
    },
    [qc],
  );

  const limpar = useCallback(() => {
    setRol(null);
    setFiltro('TODAS');
    setFoco(0);
  }, []);

  const mudarFiltro = useCallback((f: FiltroEtapa) => {
    setFiltro(f);
    setFoco(0);
  }, []);

  const avancar = useCallback(
    (alvo: number | string) => {
      const { pedido: p, visiveis: vis, filtro: f } = atual.current;
      if (!p) return;
      const indice = typeof alvo === 'number' ? alvo : vis.findIndex((c) => c.chave === alvo);
      const card = vis[indice];
      if (!card) return;
      const etapa = etapaDaLinha(card.linha);
      const servico = servicoDaLinha(card.linha);
      const proxima = getProximaEtapa(servico, etapa);
      if (!proxima) {
        toast.error(FIM_DO_FLUXO(servico, etapa));
        return;
      }
      // The set is checked synchronously: a scanner or a held key can fire twice before a render.
      if (emVooRef.current.has(card.chave)) return;
      emVooRef.current.add(card.chave);
      setEmVoo(new Set(emVooRef.current));
      if (f === 'TODAS') setFoco(limitarFoco(indice + 1, vis.length));
      // Called straight away, not through a mutation: the request leaves before the panel renders
      // the in-flight state.
      etapasService
        .atualizarEtapa(p.rol, card.item, { novaEtapa: proxima })
        .then(() => {
          toast.success(`Avançado para ${getEtapaLabel(proxima)}!`);
          aplicarEtapaNoCache(qc, p.rol, card.linha, proxima);
        })
        .catch((err: unknown) => {
          const msg = err instanceof Error && err.message ? err.message : '';
          toast.error(msg || 'Erro ao comunicar com o servidor para atualizar a etapa.');
        })
        .finally(() => {
          emVooRef.current.delete(card.chave);
          setEmVoo(new Set(emVooRef.current));
        });
    },
    [qc, toast.error, toast.success],
  );

  useListShortcuts({
    itemCount: visiveis.length,
    focusedIndex: foco,
    setFocusedIndex: setFoco,
    onEnter: avancar,
    isActive: !!pedido && visiveis.length > 0 && !etiquetasAbertas,
  });

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (typing(e.target)) return;
      const f = filtroDaTecla(e);
      if (!f) return;
      e.preventDefault();
      mudarFiltro(f);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [mudarFiltro]);

  // Only the cards in view (and a margin) are drawn, each at its place in a list as tall as all
  // of them: an order may hold hundreds of lines, and a filter switch or a stage change then
  // renders, lays out and paints a screen's worth of cards, not the whole order.
  const listaRef = useRef<HTMLDivElement>(null);
  const modoFocoRef = useRef(modoFoco);
  modoFocoRef.current = modoFoco;
  const totalRef = useRef(visiveis.length);
  totalRef.current = visiveis.length;
  const [banda, setBanda] = useState({ topoLista: 0, topoVisivel: 0, alturaVisivel: 0 });
  const janela = janelaVisivel(visiveis.length, banda.topoLista, banda.topoVisivel, banda.alturaVisivel);

  // The band the cards are seen through: the window, or the panel itself in focus mode.
  const medirBanda = useCallback(() => {
    const lista = listaRef.current;
    if (!lista) return null;
    const sc = modoFocoRef.current ? raiz.current : null;
    return {
      topoLista: lista.getBoundingClientRect().top,
      topoVisivel: sc ? sc.getBoundingClientRect().top : 0,
      alturaVisivel: sc ? sc.clientHeight : window.innerHeight,
    };
  }, []);
  const medir = useCallback(() => {
    const nova = medirBanda();
    if (!nova) return;
    // A new band only when it draws other cards: scrolling within a card's height renders nothing.
    setBanda((b) => {
      const n = totalRef.current;
      const antes = janelaVisivel(n, b.topoLista, b.topoVisivel, b.alturaVisivel);
      const depois = janelaVisivel(n, nova.topoLista, nova.topoVisivel, nova.alturaVisivel);
      return antes.de === depois.de && antes.ate === depois.ate ? b : nova;
    });
  }, [medirBanda]);
  useEffect(() => {
    let quadro = 0;
    const agendar = () => {
      if (!quadro)
        quadro = requestAnimationFrame(() => {
          quadro = 0;
          medir();
        });
    };
    // Capturing: the panel's own scroll in focus mode does not bubble.
    window.addEventListener('scroll', agendar, { capture: true, passive: true });
    window.addEventListener('resize', agendar);
    return () => {
      cancelAnimationFrame(quadro);
      window.removeEventListener('scroll', agendar, { capture: true });
      window.removeEventListener('resize', agendar);
    };
  }, [medir]);
  useLayoutEffect(() => {
    medir();
  }, [medir, visiveis.length, modoFoco, pedido?.rol]);

  // The focused card stays in view whenever the focus moves or the list changes length. Before
  // the paint, with the cards of the new place drawn in the same frame.
  useLayoutEffect(() => {
    if (!focadoChave) return;
    const b = medirBanda();
    if (!b) return;
    const d = rolagemAteCard(limitarFoco(foco, visiveis.length), b.topoLista, b.topoVisivel, b.alturaVisivel);
    if (!d) return;
    if (modoFocoRef.current && raiz.current) raiz.current.scrollTop += d;
    else window.scrollBy(0, d);
    medir();
  }, [focadoChave, foco, visiveis.length, medirBanda, medir]);

  // Focus mode follows the real full-screen state, so Escape (the system's exit) restores the layout.
  useEffect(() => {
    const sync = () => setModoFoco(!!raiz.current && document.fullscreenElement === raiz.current);
    document.addEventListener('fullscreenchange', sync);
    return () => document.removeEventListener('fullscreenchange', sync);
  }, []);

  const alternarModoFoco = async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else if (raiz.current) {
        await raiz.current.requestFullscreen();
        // The panel, not the button, holds the focus: Enter and Space go to the cards.
        raiz.current.focus();
      }
    } catch (err) {
      toast.error(`Erro ao ativar tela cheia: ${err instanceof Error ? err.message : String(err)}`);
    }
  };

  const recarregar = async () => {
    if (!rol || emVooRef.current.size > 0) return;
    setRecarregando(true);
    try {
      await pedidoQ.refetch();
    } finally {
      setRecarregando(false);
    }
  };

  const naSaida = saidaComPecas(pedido);
  const selecionadoTexto = rol
    ? `${rotuloPedido(pedidos.find((p) => p.rol === rol) ?? pedido ?? { rol })}${naSaida ? ' · Saída com peças na produção' : ''}`
    : null;
  const ocupado = emVoo.size > 0;

  return (
    <div
      ref={raiz}
      tabIndex={-1}
      data-testid="painel-producao"
      data-modo-foco={modoFoco || undefined}
      className={`outline-none ${modoFoco ? 'h-full w-full overflow-y-auto bg-background p-6 text-foreground' : 'p-4 md:p-6'}`}
    >
      <div className={`mx-auto flex flex-col gap-5 ${modoFoco ? 'max-w-none' : 'max-w-5xl'}`}>
        <header className="flex flex-wrap items-start justify-between gap-3">
          <div>
            {/* The frame shows the page title; full screen hides the frame, so the panel shows its own. */}
            {modoFoco ? (
              <div className="flex items-center gap-2">
                <h1 className="text-2xl font-semibold tracking-tight">Painel de Produção</h1>
                <span className="rounded-full bg-primary px-2.5 py-0.5 text-xs font-semibold text-primary-foreground">
                  Modo Foco Ativo
                </span>
              </div>
            ) : null}
            <p className="text-sm text-muted-foreground">
              {modoFoco
                ? 'Navegue pelas setas do teclado (↓ ↑) e pressione Enter ou Espaço para avançar.'
                : 'Gestão operacional por Pedido'}
            </p>
          </div>
          <button
            type="button"
            onClick={alternarModoFoco}
            className="inline-flex items-center gap-2 rounded-lg border bg-card px-4 py-2 text-sm font-medium hover:bg-muted focus-visible:outline-2 focus-visible:outline-ring"
          >
            {modoFoco ? <Minimize2 className="h-4 w-4" aria-hidden /> : <Maximize2 className="h-4 w-4" aria-hidden />}
            {modoFoco ? 'Sair do Modo Foco (Esc)' : 'Modo Foco (Produção)'}
          </button>
        </header>

        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium">Selecione o pedido para visualização dos produtos</span>
          <PedidoPicker
            testId="picker-painel"
            pedidos={pedidos}
            carregando={lista.isPending}
            selecionado={selecionadoTexto}
            rolSelecionado={rol}
            onPick={escolher}
            onClear={limpar}
            alturaMax={300}
            textos={{
              carregando: 'Carregando opções...',
              vazio: 'Selecione um pedido para visualizar os itens da produção',
              busca: 'Filtrar pedidos aguardando ou em produção...',
              semResultado: 'Nenhum pedido em produção encontrado para exibir.',
            }}
            detalhe={(p) => `Entrega: ${formatData(p.dtaPrazo)}`}
          />
        </div>

        {!rol ? (
          <FilaPedidos
            pedidos={pedidos}
            icone={<Package className="h-8 w-8" aria-hidden />}
            titulo="Painel de Produção"
            descricao="Utilize o campo de busca acima ou clique em um dos pedidos prioritários abaixo para inicializar a esteira."
            cabecalho={
              <h2 className="flex items-center gap-2 text-base font-semibold">
                <Layers className="h-4 w-4 text-primary" aria-hidden /> Fila de Prioridades
              </h2>
            }
            vazio="Nenhum pedido na fila da fábrica no momento. Tudo limpo!"
            onPick={escolher}
          />
        ) : carregandoPedido || !pedido ? (
          <div className="flex flex-col items-center gap-3 py-16 text-muted-foreground">
            <Loader2 className="h-8 w-8 animate-spin text-primary" aria-hidden />
            <p className="text-sm">Buscando os produtos do ROL...</p>
          </div>
        ) : (
          <section className="flex flex-col gap-4" data-testid="visao-pedido">
            <div className="flex items-end justify-between gap-3">
              <div>
                <h2 className="text-lg font-semibold">Produtos ({cards.length})</h2>
                <p className="text-sm text-muted-foreground">Detalhe dos itens do ROL #{pedido.rol}</p>
                {naSaida ? (
                  <p
                    className="mt-1 inline-flex rounded-full bg-amber-500/15 px-2.5 py-0.5 text-xs font-semibold text-amber-700 dark:text-amber-300"
                    data-testid="saida-com-pecas"
                  >
                    Pedido já em Saída: {textoPecasNaProducao(pecasPorFinalizar(pedido).length)}
                  </p>
                ) : null}
              </div>
              <div className="flex gap-2">
                <button
                  type="button"
                  onClick={() => setEtiquetasAbertas(true)}
                  className="inline-flex items-center gap-2 rounded-lg border bg-card px-3 py-2 text-sm font-medium hover:bg-muted focus-visible:outline-2 focus-visible:outline-ring"
                >
                  <Tag className="h-4 w-4" aria-hidden /> Etiquetas
                </button>
                <button
                  type="button"
                  onClick={recarregar}
                  disabled={ocupado}
                  className="inline-flex items-center gap-2 rounded-lg border bg-card px-3 py-2 text-sm font-medium hover:bg-muted focus-visible:outline-2 focus-visible:outline-ring disabled:opacity-50"
                >
                  <RefreshCw className={`h-4 w-4 ${ocupado ? 'animate-spin' : ''}`} aria-hidden /> Recarregar
                </button>
              </div>
            </div>

            <div className="flex flex-wrap items-center gap-2" role="tablist" aria-label="Filtro de etapa">
              {FILTROS_ETAPA.map((f, i) => (
                <button
                  key={f}
                  type="button"
                  role="tab"
                  aria-selected={filtro === f}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => mudarFiltro(f)}
                  className={`group inline-flex items-center gap-1.5 rounded-full border px-3 py-1.5 text-sm font-medium transition ${
                    filtro === f ? 'border-primary bg-primary text-primary-foreground' : 'bg-card hover:bg-muted'
                  }`}
                >
                  {ROTULO_FILTRO[f]}
                  <span
                    className={`rounded-full px-1.5 text-xs ${filtro === f ? 'bg-primary-foreground/20' : 'bg-muted text-muted-foreground'}`}
                  >
                    {contagem[f]}
                  </span>
                  <span className="hidden text-xs opacity-70 group-hover:inline lg:group-hover:hidden">
                    Alt + {i + 1}
                  </span>
                </button>
              ))}
              <span className="ml-auto hidden text-xs text-muted-foreground lg:inline">
                Mude de filtro com <strong>Alt + 1..6</strong>
              </span>
            </div>

            {visiveis.length === 0 ? (
              <p className="rounded-lg border border-dashed p-8 text-center text-sm text-muted-foreground">
                Nenhum item encontrado nesta etapa para este pedido.
              </p>
            ) : null}
            <div
              ref={listaRef}
              data-testid="lista-cards"
              data-visiveis={visiveis.length}
              className="relative"
              style={{ height: visiveis.length ? visiveis.length * CARD_PASSO - (CARD_PASSO - CARD_ALTURA) : 0 }}
            >
              {visiveis.slice(janela.de, janela.ate).map((c, k) => (
                <CardProducao
                  // Kept by place: a filter switch or a scroll fills the same elements again
                  // instead of building new ones (cards hold no state of their own).
                  key={janela.de + k}
                  linha={c.linha}
                  item={c.item}
                  chave={c.chave}
                  topo={(janela.de + k) * CARD_PASSO}
                  focado={c.chave === focadoChave}
                  emVoo={emVoo.has(c.chave)}
                  onAvancar={avancar}
                />
              ))}
            </div>
          </section>
        )}
      </div>
      {pedido ? (
        <EtiquetasPedidoModal
          open={etiquetasAbertas}
          onClose={() => setEtiquetasAbertas(false)}
          rol={pedido.rol}
          pedido={pedido}
        />
      ) : null}
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </div>
  );
}
