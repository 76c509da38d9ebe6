// Waiting queue of the production screens: the first 15 orders as cards, most urgent first.
import type { ReactNode } from 'react';
import { formatData, nomeClientePedido, type Pedido } from '../../orders';
import { URGENCIA_TAG_CLASS, urgenciaPrazo } from '../model/urgencia';

export const FILA_MAX = 15;

export interface FilaPedidosProps {
  pedidos: readonly Pedido[];
  icone: ReactNode;
  titulo: string;
  descricao: string;
  cabecalho: ReactNode;
  vazio: string;
  onPick: (rol: number) => void;
}

export function FilaPedidos({ pedidos, icone, titulo, descricao, cabecalho, vazio, onPick }: FilaPedidosProps) {
  const agora = Date.now();
  const resto = pedidos.length - FILA_MAX;
  return (
    <div className="flex flex-col gap-6">
      <div className="flex flex-col items-center gap-2 py-4 text-center">
        <div className="rounded-full bg-primary/10 p-4 text-primary">{icone}</div>
        <h2 className="text-lg font-semibold">{titulo}</h2>
        <p className="max-w-lg text-sm text-muted-foreground">{descricao}</p>
      </div>
      {pedidos.length === 0 ? (
        <p className="rounded-lg border border-green-500/30 bg-green-50 p-4 text-center text-sm font-medium text-green-700 dark:bg-green-500/10 dark:text-green-300">
          {vazio}
        </p>
      ) : (
        <div className="flex flex-col gap-3">
          <div className="flex items-center gap-2">
            {cabecalho}
            <span className="rounded-full bg-muted px-2.5 py-0.5 text-xs font-medium text-muted-foreground">
              {pedidos.length} pendentes
            </span>
          </div>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
            {pedidos.slice(0, FILA_MAX).map((p) => {
              const urg = urgenciaPrazo(p.dtaPrazo, agora);
              return (
                <button
                  key={p.rol}
                  type="button"
                  onClick={() => onPick(p.rol)}
                  data-testid="fila-card"
                  className="flex min-w-0 flex-col gap-2 rounded-lg border bg-card p-3 text-left shadow-sm transition hover:border-primary/50 hover:shadow focus-visible:outline-2 focus-visible:outline-ring"
                >
                  <div className="flex items-center justify-between gap-2">
                    <span className="font-semibold">ROL #{p.rol}</span>
                    <span
                      className={`rounded-md px-2 py-0.5 text-xs font-medium ${URGENCIA_TAG_CLASS[urg]}`}
                      data-urgencia={urg}
                    >
                      {p.dtaPrazo ? formatData(p.dtaPrazo) : 'Sem Prazo'}
                    </span>
                  </div>
                  <span className="truncate text-sm">{nomeClientePedido(p)}</span>
                  <span className="truncate text-xs text-muted-foreground">{p.observacao || 'Nenhuma observação'}</span>
                </button>
              );
            })}
          </div>
          {resto > 0 ? (
            <p className="text-center text-sm text-muted-foreground">
              +{resto} outros pedidos na fila. Use a busca no topo para encontrar ROLs específicos.
            </p>
          ) : null}
        </div>
      )}
    </div>
  );
}
