import { useEffect, useRef, useState } from 'react';
import { ChartColumn, Loader2 } from 'lucide-react';
import { serieParaGrafico, type DashboardResumo } from '../model/dashboard';
import { formatarMoeda } from '../../../shared/money';

type ChartModule = typeof import('./chartSetup');

const cor = (variavel: string, alpha = 1) => {
  const v = getComputedStyle(document.documentElement).getPropertyValue(variavel).trim();
  return v ? `hsl(${v} / ${alpha})` : `rgba(100, 116, 139, ${alpha})`;
};

/**
 * Days of the current month still to come have no figures yet: drawn as gaps, not as zeros that
 * would read as days without a single order.
 */
function semDiasFuturos(
  valores: number[],
  rotulos: string[],
  refMes: string | undefined,
  agora: Date,
): (number | null)[] {
  const mesAtual = `${agora.getFullYear()}-${String(agora.getMonth() + 1).padStart(2, '0')}`;
  if (refMes !== mesAtual) return valores;
  const hoje = agora.getDate();
  return valores.map((v, i) => (Number(rotulos[i]) > hoje ? null : v));
}

/** The month's revenue (bars) and orders (line) per day. */
export default function DashboardChart({ resumo }: { resumo: DashboardResumo | null }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [lib, setLib] = useState<ChartModule | null>(null);
  const [falhou, setFalhou] = useState(false);
  const [tema, setTema] = useState(() => document.documentElement.classList.contains('dark'));
  const serie = serieParaGrafico(resumo);

  useEffect(() => {
    let vivo = true;
    import('./chartSetup')
      .then((m) => vivo && setLib(m))
      .catch((err) => {
        console.error('Erro ao carregar gráfico:', err);
        if (vivo) setFalhou(true);
      });
    return () => {
      vivo = false;
    };
  }, []);

  // The palette follows the theme toggle.
  useEffect(() => {
    const html = document.documentElement;
    const obs = new MutationObserver(() => setTema(html.classList.contains('dark')));
    obs.observe(html, { attributes: true, attributeFilter: ['class'] });
    return () => obs.disconnect();
  }, []);

  useEffect(() => {
    if (!lib || !serie || serie.vazio || !canvas.current) return;
    const texto = cor('--muted-foreground');
    const grade = cor('--border');
    const agora = new Date();
    const pedidos = semDiasFuturos(serie.pedidos, serie.rotulos, resumo?.refMes, agora);
    // Room above the highest count, so the line and its points stay inside the plot.
    const maxPedidos = Math.max(1, ...pedidos.map((v) => v ?? 0));
    const chart = new lib.Chart(canvas.current, {
      data: {
        labels: serie.rotulos,
        datasets: [
          {
            type: 'bar',
            label: 'Faturamento',
            data: semDiasFuturos(serie.faturamento, serie.rotulos, resumo?.refMes, agora),
            backgroundColor: cor('--primary', 0.75),
            borderRadius: 3,
            yAxisID: 'y',
            order: 2,
          },
          {
            type: 'line',
            label: 'Pedidos',
            data: pedidos,
            borderColor: '#f59e0b',
            backgroundColor: '#f59e0b',
            pointRadius: 2,
            borderWidth: 2,
            // Straight segments: a smoothed curve bulges past its points (and past the axis top).
            tension: 0,
            spanGaps: false,
            yAxisID: 'y1',
            order: 1,
          },
        ],
      },
      options: {
        responsive: true,
        maintainAspectRatio: false,
        animation: false,
        interaction: { mode: 'index', intersect: false },
        plugins: {
          legend: { labels: { color: texto, boxWidth: 12 } },
          tooltip: {
            callbacks: {
              title: (items) => `Dia ${items[0]?.label ?? ''}`,
              label: (item) =>
                item.dataset.yAxisID === 'y'
                  ? ` Faturamento: ${formatarMoeda(Number(item.raw))}`
                  : ` Pedidos: ${item.raw}`,
            },
          },
        },
        scales: {
          x: { ticks: { color: texto, maxRotation: 0, autoSkipPadding: 6 }, grid: { display: false } },
          y: {
            position: 'left',
            beginAtZero: true,
            ticks: { color: texto, callback: (v) => formatarMoeda(Number(v)).replace(',00', '') },
            grid: { color: grade },
          },
          y1: {
            position: 'right',
            beginAtZero: true,
            suggestedMax: Math.ceil(maxPedidos * 1.15),
            ticks: { color: texto, precision: 0 },
            grid: { display: false },
          },
        },
      },
    });
    return () => chart.destroy();
  }, [lib, serie?.rotulos.join(), serie?.faturamento.join(), serie?.pedidos.join(), resumo?.refMes, tema]);

  return (
    <section className="rounded-lg border bg-card p-5 shadow-sm" aria-label="Movimento diário do mês">
      <div className="mb-3 flex items-center gap-2">
        <ChartColumn aria-hidden className="h-4 w-4 text-primary" />
        <h3 className="font-semibold">Movimento do Mês</h3>
        <span className="text-sm text-muted-foreground">faturamento e pedidos por dia</span>
      </div>
      <div className="relative h-56" data-testid="dashboard-chart">
        {!serie || serie.vazio || falhou ? (
          <div
            className="flex h-full items-center justify-center rounded-lg border border-dashed text-sm text-muted-foreground"
            data-testid="dashboard-chart-empty"
          >
            {falhou ? 'Não foi possível exibir o gráfico.' : 'Sem movimento diário para exibir neste mês.'}
          </div>
        ) : (
          <>
            {!lib && (
              <div className="absolute inset-0 flex items-center justify-center gap-2 text-sm text-muted-foreground">
                <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
                Carregando gráfico...
              </div>
            )}
            <canvas ref={canvas} role="img" aria-label="Gráfico de faturamento e pedidos por dia" />
          </>
        )}
      </div>
    </section>
  );
}
