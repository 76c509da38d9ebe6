import { useEffect, useState, type ReactNode } from 'react';
import { AlertCircle, DollarSign, List, Package, PlusCircle, RefreshCw, ScanLine, Users } from 'lucide-react';
import { useSession } from '../../../core/session';
import type { PageProps } from '../../../core/pages';
import { useDashboardResumo } from '../queries/dashboard';
import { formatarMoeda } from '../../../shared/money';
import {
  diaMes,
  mesPorExtenso,
  saudacao,
  situacaoPagamento,
  situacaoPedido,
  tempoDesde,
  type PedidoRecente,
  type Tom,
} from '../model/dashboard';
import DashboardChart from './DashboardChart';

const TEXTO_TOM: Record<Tom, string> = {
  amber: 'text-amber-600 dark:text-amber-400',
  green: 'text-green-600 dark:text-green-400',
  orange: 'text-orange-600 dark:text-orange-400',
  red: 'text-red-600 dark:text-red-400',
  grey: 'text-muted-foreground',
};

const TAG_TOM: Record<Tom, string> = {
  amber: 'bg-amber-500/10 text-amber-700 ring-amber-500/30 dark:text-amber-300',
  green: 'bg-green-500/10 text-green-700 ring-green-500/30 dark:text-green-300',
  orange: 'bg-orange-500/10 text-orange-700 ring-orange-500/30 dark:text-orange-300',
  red: 'bg-red-500/10 text-red-700 ring-red-500/30 dark:text-red-300',
  grey: 'bg-muted text-muted-foreground ring-border',
};

const ACOES = [
  { label: 'Novo Pedido', linha: 'Criar pedido', pagina: 'Novo Pedido', icon: PlusCircle },
  { label: 'Clientes', linha: 'Gerenciar', pagina: 'Clientes', icon: Users },
  { label: 'Conferência', linha: 'Escanear itens', pagina: 'Conferência', icon: ScanLine },
  { label: 'Pedidos', linha: 'Ver todos', pagina: 'Pedidos', icon: List },
];

function Skeleton({ className = '' }: { className?: string }) {
  return <span aria-hidden className={`block animate-pulse rounded bg-muted ${className}`} />;
}

function Card({
  titulo,
  icon,
  valor,
  carregando,
  cor,
}: {
  titulo: string;
  icon: ReactNode;
  valor: ReactNode;
  carregando: boolean;
  cor: string;
}) {
  return (
    <div className="rounded-lg border bg-card p-5 shadow-sm">
      <div className="flex items-center justify-between">
        <p className="text-sm font-medium text-muted-foreground">{titulo}</p>
        <span className={`flex h-9 w-9 items-center justify-center rounded-lg ${cor}`}>{icon}</span>
      </div>
      <div className="mt-3 text-2xl font-bold tracking-tight" data-testid={`kpi-${titulo}`}>
        {carregando ? <Skeleton className="h-8 w-28" /> : valor}
      </div>
    </div>
  );
}

export default function Dashboard({ navigate }: PageProps) {
  const { userName, hasPermission } = useSession();
  const { resumo, erro, carregando, atualizando, ultimaAtualizacao, atualizar } = useDashboardResumo();
  const [agora, setAgora] = useState(() => Date.now());

  // Keeps "há quanto tempo" and the greeting current while the screen stays open.
  useEffect(() => {
    const t = setInterval(() => setAgora(Date.now()), 30_000);
    return () => clearInterval(t);
  }, []);
  useEffect(() => setAgora(Date.now()), [ultimaAtualizacao]);

  const kpis = resumo?.kpis ?? {};
  const pedidos: PedidoRecente[] = resumo?.pedidosRecentes ?? [];
  const acoes = ACOES.filter((a) => hasPermission('Wash', a.pagina));
  const ir = (pagina: string) => navigate?.(pagina);

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-end justify-between gap-4">
        <div>
          <h2 className="text-2xl font-bold tracking-tight">{saudacao(new Date(agora).getHours(), userName)}</h2>
          <p className="text-sm text-muted-foreground">Aqui está o resumo da sua lavanderia hoje.</p>
        </div>
        <div className="flex items-center gap-3">
          {ultimaAtualizacao !== null && (
            <span className="text-xs text-muted-foreground" data-testid="dashboard-atualizado">
              Atualizado {tempoDesde((agora - ultimaAtualizacao) / 1000)}
            </span>
          )}
          <button
            type="button"
            onClick={() => void atualizar()}
            disabled={atualizando}
            className="inline-flex items-center gap-2 rounded-lg border bg-card px-3 py-2 text-sm font-medium hover:bg-muted focus-visible:outline-2 focus-visible:outline-ring disabled:opacity-60"
          >
            <RefreshCw aria-hidden className={`h-4 w-4 ${atualizando ? 'animate-spin' : ''}`} />
            Atualizar Status
          </button>
        </div>
      </div>

      {erro && (
        <div
          role="alert"
          className="flex items-start gap-3 rounded-lg border border-red-500/30 bg-red-500/10 p-4 text-red-800 dark:text-red-200"
        >
          <AlertCircle aria-hidden className="mt-0.5 h-5 w-5 shrink-0" />
          <div className="text-sm">
            <p className="font-semibold">{erro}</p>
            <p>Verifique sua conexão e tente novamente.</p>
            <button
              type="button"
              onClick={() => void atualizar()}
              className="mt-1 font-medium underline underline-offset-2 hover:no-underline"
            >
              Tentar novamente
            </button>
          </div>
        </div>
      )}

      <div className="grid gap-4 sm:grid-cols-3">
        <Card
          titulo="Pedidos em Andamento"
          carregando={carregando}
          cor="bg-amber-500/10 text-amber-600 dark:text-amber-400"
          icon={<Package aria-hidden className="h-5 w-5" />}
          valor={kpis.pedidosEmAndamento ?? 0}
        />
        <Card
          titulo="Faturamento Mensal"
          carregando={carregando}
          cor="bg-green-500/10 text-green-600 dark:text-green-400"
          icon={<DollarSign aria-hidden className="h-5 w-5" />}
          valor={formatarMoeda(kpis.faturamentoMensal ?? 0)}
        />
        <Card
          titulo="Clientes Ativos"
          carregando={carregando}
          cor="bg-sky-500/10 text-sky-600 dark:text-sky-400"
          icon={<Users aria-hidden className="h-5 w-5" />}
          valor={kpis.clientesAtivos ?? 0}
        />
      </div>

      {!carregando && <DashboardChart resumo={resumo} />}

      <div className={`grid gap-6 ${acoes.length ? 'lg:grid-cols-[1fr_260px]' : ''}`}>
        <section className="min-w-0 rounded-lg border bg-card shadow-sm">
          <div className="flex items-center justify-between gap-3 border-b px-5 py-4">
            <div>
              <h3 className="font-semibold">Pedidos Recentes</h3>
              <p className="text-sm text-muted-foreground">Últimos pedidos registrados no sistema</p>
            </div>
            <span className="rounded-full bg-muted px-2.5 py-1 text-xs font-medium text-muted-foreground">
              {pedidos.length} pedidos
            </span>
          </div>
          <div className="overflow-x-auto">
            <table className="w-full text-sm">
              <thead>
                <tr className="border-b bg-muted/60 text-left text-xs uppercase tracking-wide text-muted-foreground">
                  <th className="px-4 py-2.5 font-semibold">ROL</th>
                  <th className="px-4 py-2.5 font-semibold">Cliente</th>
                  <th className="px-4 py-2.5 font-semibold">Valor</th>
                  <th className="px-4 py-2.5 font-semibold">Status</th>
                  <th className="px-4 py-2.5 font-semibold">Data</th>
                </tr>
              </thead>
              <tbody data-testid="pedidos-recentes">
                {carregando ? (
                  Array.from({ length: 5 }, (_, i) => (
                    <tr key={i} className="border-b last:border-0">
                      {Array.from({ length: 5 }, (__, j) => (
                        <td key={j} className="px-4 py-3">
                          <Skeleton className="h-4 w-full max-w-24" />
                        </td>
                      ))}
                    </tr>
                  ))
                ) : pedidos.length === 0 ? (
                  <tr>
                    <td colSpan={5} className="px-4 py-10 text-center text-muted-foreground">
                      Nenhum pedido encontrado
                    </td>
                  </tr>
                ) : (
                  pedidos.map((p) => {
                    const pag = situacaoPagamento(p);
                    const sit = situacaoPedido(p);
                    return (
                      <tr
                        key={p.rol}
                        tabIndex={0}
                        onClick={() => ir('Pedidos')}
                        onKeyDown={(e) => e.key === 'Enter' && ir('Pedidos')}
                        className="cursor-pointer border-b transition last:border-0 hover:bg-muted/50 focus-visible:bg-accent focus-visible:outline-none"
                      >
                        <td className="px-4 py-2.5 font-mono font-semibold">#{p.rol}</td>
                        <td className="px-4 py-2.5">
                          <p className="font-medium">{p.nomeCliente}</p>
                          {p.dtaPrazo && <p className="text-xs text-muted-foreground">Prazo: {diaMes(p.dtaPrazo)}</p>}
                        </td>
                        <td className="px-4 py-2.5">
                          <p className="font-medium">{formatarMoeda(p.valorTotal)}</p>
                          <p className={`text-xs ${TEXTO_TOM[pag.tom]}`}>{pag.label}</p>
                        </td>
                        <td className="px-4 py-2.5">
                          <span
                            className={`inline-flex rounded-full px-2.5 py-0.5 text-xs font-medium ring-1 ring-inset ${TAG_TOM[sit.tom]}`}
                          >
                            {sit.label}
                          </span>
                        </td>
                        <td className="px-4 py-2.5 text-muted-foreground">{diaMes(p.dtaEmissao)}</td>
                      </tr>
                    );
                  })
                )}
              </tbody>
            </table>
          </div>
        </section>

        {acoes.length > 0 && (
          <section className="h-fit rounded-lg border bg-card p-5 shadow-sm">
            <h3 className="font-semibold">Ações Rápidas</h3>
            <p className="mb-3 text-sm text-muted-foreground">Acesso direto</p>
            <div className="grid gap-2" data-testid="acoes-rapidas">
              {acoes.map(({ label, linha, pagina, icon: Icon }) => (
                <button
                  key={pagina}
                  type="button"
                  onClick={() => ir(pagina)}
                  className="flex items-center gap-3 rounded-lg border bg-background px-3 py-2.5 text-left transition hover:border-primary/40 hover:bg-accent focus-visible:outline-2 focus-visible:outline-ring"
                >
                  <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-primary/10 text-primary">
                    <Icon aria-hidden className="h-4 w-4" />
                  </span>
                  <span>
                    <span className="block text-sm font-medium">{label}</span>
                    <span className="block text-xs text-muted-foreground">{linha}</span>
                  </span>
                </button>
              ))}
            </div>
          </section>
        )}
      </div>

      {resumo && (
        <p
          className="text-center text-xs font-medium tracking-wider text-muted-foreground"
          data-testid="dashboard-rodape"
        >
          DADOS REFERENTES A {mesPorExtenso(new Date(agora))}
        </p>
      )}
    </div>
  );
}
