import { useEffect, useMemo, useRef, useState } from 'react';
import { AlertTriangle, Check, LoaderCircle, Pencil, Percent, Plus, RotateCw, Search, Trash2, X } from 'lucide-react';
import { Dialog, buttonClass } from '../../../components/Dialog';
import { getAllProdutos } from '../api/produtoService';
import { getTabelaPrecoById, updateProdutos } from '../api/tabelaPrecoService';
import { CampoValor } from '../../../components/CampoValor';
import { arredondarMoeda, formatarMoeda } from '../../../shared/money';
import {
  ajustarPrecos,
  filtrarPorNome,
  linhasDaTabela,
  linhasParaSalvar,
  marcar,
  produtosDisponiveis,
  resumoPrecos,
  type LinhaTabela,
  type Pendencia,
  type TabelaPreco,
} from '../model/tabelaPreco';
import { AdicionarProdutosPanel } from './AdicionarProdutosPanel';
import { AjustePrecosModal } from './AjustePrecosModal';

export interface TabelaProdutosModalProps {
  tabela: TabelaPreco | null;
  onClose: () => void;
  onToast: (message: string, type: 'success' | 'error') => void;
  onClearToasts: () => void;
  onSaved?: () => void;
}

type Leitura = { estado: 'lendo' } | { estado: 'falhou'; erro: string } | { estado: 'lido' };

/**
 * The products and prices of one table. Saving replaces the table's whole list on the server, so
 * nothing can be sent until the table's rows were actually read: a short list would wipe prices.
 */
export function TabelaProdutosModal({ tabela, onClose, onToast, onClearToasts, onSaved }: TabelaProdutosModalProps) {
  const open = !!tabela;
  const cod = tabela?.codTabelacao ?? 0;
  const [leitura, setLeitura] = useState<Leitura>({ estado: 'lendo' });
  const [tentativa, setTentativa] = useState(0);
  const [linhas, setLinhas] = useState<LinhaTabela[]>([]);
  const [pendencias, setPendencias] = useState<Map<number, Pendencia>>(new Map());
  const [busca, setBusca] = useState('');
  const [painel, setPainel] = useState(false);
  const [catalogo, setCatalogo] = useState<
    { codProduto: number; desProduto: string; precoPadrao?: number | null; isActive?: string }[] | null
  >(null);
  const [catalogoLendo, setCatalogoLendo] = useState(false);
  const [disponiveis, setDisponiveis] = useState<LinhaTabela[]>([]);
  const [ajuste, setAjuste] = useState(false);
  // The price being edited: null while what is typed cannot be read (nothing is recorded then).
  const [editando, setEditando] = useState<{ cod: number; valor: number | null | undefined } | null>(null);
  const [salvando, setSalvando] = useState(false);
  const fechando = useRef<ReturnType<typeof setTimeout> | null>(null);

  // Each opening starts afresh.
  useEffect(() => {
    if (!open) return;
    setPendencias(new Map());
    setBusca('');
    setPainel(false);
    setCatalogo(null);
    setDisponiveis([]);
    setEditando(null);
    setLinhas([]);
    setTentativa(0);
  }, [open, cod]);

  useEffect(() => {
    if (!open) return;
    let vivo = true;
    setLeitura({ estado: 'lendo' });
    getTabelaPrecoById(cod)
      .then((t) => {
        if (!vivo) return;
        setLinhas(linhasDaTabela(t.lstProdutos));
        setLeitura({ estado: 'lido' });
      })
      .catch((err: unknown) => {
        if (!vivo) return;
        const msg = (err instanceof Error && err.message) || 'Erro ao carregar produtos';
        setLeitura({ estado: 'falhou', erro: msg });
        onToast(msg, 'error');
      });
    return () => {
      vivo = false;
    };
    // onToast is the screen's stable toast function.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, cod, tentativa]);

  useEffect(
    () => () => {
      if (fechando.current) clearTimeout(fechando.current);
    },
    [],
  );

  const lido = leitura.estado === 'lido';
  const resumo = useMemo(() => resumoPrecos(linhas), [linhas]);
  const visiveis = useMemo(() => filtrarPorNome(linhas, busca), [linhas, busca]);

  const abrirPainel = async () => {
    if (painel) {
      setPainel(false);
      return;
    }
    setPainel(true);
    if (catalogo) {
      setDisponiveis(produtosDisponiveis(catalogo, linhas));
      return;
    }
    setCatalogoLendo(true);
    try {
      const r = await getAllProdutos(1, 1000);
      setCatalogo(r.items);
      setDisponiveis(produtosDisponiveis(r.items, linhas));
    } catch (err) {
      onToast((err instanceof Error && err.message) || 'Erro ao carregar produtos disponíveis', 'error');
    } finally {
      setCatalogoLendo(false);
    }
  };

  const adicionar = (novos: LinhaTabela[]) => {
    setLinhas((ls) => {
      const na = new Set(ls.map((l) => l.codProduto));
      return [...ls, ...novos.filter((n) => !na.has(n.codProduto))];
    });
    setPendencias((p) =>
      novos.reduce((acc, n) => marcar(acc, n.codProduto, { tipo: 'adicionado' }), p as Map<number, Pendencia>),
    );
    setDisponiveis((d) => d.filter((x) => !novos.some((n) => n.codProduto === x.codProduto)));
    setPainel(false);
  };

  const salvarPreco = () => {
    if (!editando) return;
    const v = editando.valor;
    if (typeof v !== 'number' || v < 0) return;
    setLinhas((ls) => ls.map((l) => (l.codProduto === editando.cod ? { ...l, preco: v } : l)));
    setPendencias((p) => marcar(p, editando.cod, { tipo: 'preco', preco: v }));
    setEditando(null);
  };

  const remover = (codProduto: number) => {
    setLinhas((ls) => ls.filter((l) => l.codProduto !== codProduto));
    setPendencias((p) => marcar(p, codProduto, { tipo: 'removido' }));
  };

  const aplicarAjuste = (p: number) => {
    const novas = ajustarPrecos(linhas, p);
    setLinhas(novas);
    setPendencias((pend) =>
      novas.reduce(
        (acc, l) => marcar(acc, l.codProduto, { tipo: 'preco', preco: l.preco }),
        pend as Map<number, Pendencia>,
      ),
    );
  };

  const salvar = async () => {
    if (!lido || pendencias.size === 0 || salvando) return;
    setSalvando(true);
    try {
      await updateProdutos(cod, linhasParaSalvar(cod, linhas));
      setPendencias(new Map());
      onToast('Produtos atualizados com sucesso!', 'success');
      onSaved?.();
      fechando.current = setTimeout(() => {
        onClearToasts();
        onClose();
      }, 2000);
    } catch (err) {
      onToast((err instanceof Error && err.message) || 'Erro ao salvar produtos', 'error');
    } finally {
      setSalvando(false);
    }
  };

  const vazio = busca
    ? ['Nenhum produto encontrado', 'Tente ajustar sua busca']
    : ['Nenhum produto cadastrado', 'Clique em "Adicionar Produto" para começar'];

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={salvando}
      size="xl"
      title={tabela?.desTabelacao ?? ''}
      description="Gerenciar produtos e preços da tabelação"
      testId="tabela-produtos"
      footer={
        <>
          {pendencias.size > 0 && (
            <span className="mr-auto text-sm text-amber-700 dark:text-amber-400">
              {pendencias.size} alteração(ões) pendente(s)
            </span>
          )}
          <button type="button" className={buttonClass.secondary} disabled={salvando} onClick={onClose}>
            Cancelar
          </button>
          {lido && (
            <button
              type="button"
              className={buttonClass.primary}
              disabled={pendencias.size === 0 || salvando}
              onClick={salvar}
            >
              {salvando ? (
                <>
                  <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
                  Salvando...
                </>
              ) : (
                'Salvar Alterações'
              )}
            </button>
          )}
        </>
      }
    >
      {leitura.estado === 'lendo' ? (
        <p className="flex items-center justify-center gap-2 py-16 text-sm text-muted-foreground">
          <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
          Carregando produtos...
        </p>
      ) : leitura.estado === 'falhou' ? (
        <div role="alert" className="flex flex-col items-center gap-3 py-12 text-center text-sm">
          <AlertTriangle className="h-8 w-8 text-red-600 dark:text-red-400" aria-hidden />
          <p className="font-medium">Não foi possível carregar os produtos desta tabelação.</p>
          <p className="text-muted-foreground">{leitura.erro}. Nada será salvo até que a lista seja carregada.</p>
          <button type="button" className={buttonClass.primary} onClick={() => setTentativa((n) => n + 1)}>
            <RotateCw className="h-4 w-4" aria-hidden />
            Tentar novamente
          </button>
        </div>
      ) : (
        <div className="space-y-4">
          <div className="grid grid-cols-3 gap-3">
            {[
              ['Total de Produtos', String(resumo.total)],
              ['Com Preço', String(resumo.comPreco)],
              ['Preço Médio', formatarMoeda(resumo.precoMedio)],
            ].map(([k, v]) => (
              <div key={k} className="rounded-lg border bg-card p-3">
                <p className="text-xs text-muted-foreground">{k}</p>
                <p className="text-lg font-semibold" data-testid={`resumo-${k}`}>
                  {v}
                </p>
              </div>
            ))}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <div className="relative min-w-60 flex-1">
              <Search
                className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground"
                aria-hidden
              />
              <input
                type="search"
                aria-label="Buscar produtos da tabelação"
                placeholder="Buscar produtos por nome..."
                value={busca}
                onChange={(e) => setBusca(e.target.value)}
                className="h-9 w-full rounded-lg border bg-background pl-9 pr-3 text-sm outline-none focus:ring-2 focus:ring-ring/40"
              />
            </div>
            <button type="button" className={buttonClass.secondary} onClick={() => void abrirPainel()}>
              {painel ? <X className="h-4 w-4" aria-hidden /> : <Plus className="h-4 w-4" aria-hidden />}
              {painel ? 'Fechar' : 'Adicionar Produto'}
            </button>
            {linhas.length > 0 && (
              <button
                type="button"
                className={buttonClass.secondary}
                title="Aplicar desconto ou aumento de preço a todos os produtos"
                onClick={() => setAjuste(true)}
              >
                <Percent className="h-4 w-4" aria-hidden />
                Ajustar Preços (%)
              </button>
            )}
          </div>
          {painel && (
            <AdicionarProdutosPanel
              produtos={disponiveis}
              loading={catalogoLendo}
              onAdd={(p) => adicionar([p])}
              onAddAll={() => adicionar(disponiveis)}
              onClose={() => setPainel(false)}
            />
          )}
          <div className="overflow-hidden rounded-lg border">
            <table className="w-full text-sm">
              <thead>
                <tr className="border-b bg-muted/60 text-left text-xs uppercase tracking-wide text-muted-foreground">
                  <th className="px-4 py-2.5">Produto</th>
                  <th className="px-4 py-2.5">Preço Tabelado</th>
                  <th className="px-4 py-2.5 text-right">Ações</th>
                </tr>
              </thead>
              <tbody>
                {visiveis.length === 0 ? (
                  <tr>
                    <td colSpan={3} className="px-4 py-10 text-center">
                      <p className="font-medium">{vazio[0]}</p>
                      <p className="text-muted-foreground">{vazio[1]}</p>
                    </td>
                  </tr>
                ) : (
                  visiveis.map((l) => {
                    const alterado = pendencias.has(l.codProduto);
                    const emEdicao = editando?.cod === l.codProduto;
                    return (
                      <tr
                        key={l.codProduto}
                        data-testid={`linha-${l.codProduto}`}
                        className={`border-b last:border-0 ${alterado ? 'bg-amber-500/10' : ''}`}
                      >
                        <td className="px-4 py-2">
                          <div className="flex items-center gap-2 font-medium">
                            {l.desProduto}
                            {alterado && (
                              <span className="rounded-full bg-amber-500/20 px-2 py-0.5 text-xs text-amber-800 dark:text-amber-300">
                                Alterado
                              </span>
                            )}
                          </div>
                          <div className="text-xs text-muted-foreground">ID: {l.codProduto}</div>
                        </td>
                        <td className="px-4 py-2">
                          {emEdicao ? (
                            <div className="flex items-center gap-1">
                              <CampoValor
                                id={`novo-preco-${l.codProduto}`}
                                classeCaixa="w-36"
                                prefixo="R$"
                                autoFocus
                                aria-label="Novo preço"
                                value={editando.valor}
                                onChange={(v) => setEditando({ cod: l.codProduto, valor: v })}
                                onKeyDown={(e) => {
                                  if (e.key === 'Enter') salvarPreco();
                                }}
                                className="py-1"
                              />
                              <button
                                type="button"
                                title="Salvar alteração"
                                aria-label="Salvar alteração"
                                onClick={salvarPreco}
                                className="rounded-md p-1.5 text-green-700 hover:bg-muted dark:text-green-400"
                              >
                                <Check className="h-4 w-4" />
                              </button>
                              <button
                                type="button"
                                title="Cancelar edição"
                                aria-label="Cancelar edição"
                                onClick={() => setEditando(null)}
                                className="rounded-md p-1.5 text-muted-foreground hover:bg-muted"
                              >
                                <X className="h-4 w-4" />
                              </button>
                            </div>
                          ) : (
                            formatarMoeda(l.preco)
                          )}
                        </td>
                        <td className="px-4 py-2 text-right">
                          <div className="inline-flex gap-1">
                            <button
                              type="button"
                              title="Editar preço"
                              aria-label="Editar preço"
                              disabled={emEdicao}
                              onClick={() => setEditando({ cod: l.codProduto, valor: arredondarMoeda(l.preco) })}
                              className="rounded-md p-1.5 text-muted-foreground hover:bg-muted hover:text-foreground disabled:opacity-40"
                            >
                              <Pencil className="h-4 w-4" />
                            </button>
                            <button
                              type="button"
                              title="Remover produto da tabelação"
                              aria-label="Remover produto da tabelação"
                              disabled={emEdicao}
                              onClick={() => remover(l.codProduto)}
                              className="rounded-md p-1.5 text-red-600 hover:bg-red-500/10 disabled:opacity-40 dark:text-red-400"
                            >
                              <Trash2 className="h-4 w-4" />
                            </button>
                          </div>
                        </td>
                      </tr>
                    );
                  })
                )}
              </tbody>
            </table>
          </div>
        </div>
      )}
      <AjustePrecosModal open={ajuste} linhas={linhas} onClose={() => setAjuste(false)} onApply={aplicarAjuste} />
    </Dialog>
  );
}

export default TabelaProdutosModal;
