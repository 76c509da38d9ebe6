// Built only into the end-to-end bundle: opens the charge dialog inside the running app, the way
// the order screens open it, and records what the dialog tells its caller.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import { queryClient } from '../../../core/queryClient';
import CobrancaModal from '../screens/CobrancaModal';
import type { PagamentoRealizado } from '../model/pagamento';

export interface RegistroHarness {
  realizados: PagamentoRealizado[];
  fechamentos: number;
  recibos: number;
}

declare global {
  interface Window {
    __cobranca?: RegistroHarness;
  }
}

let root: Root | null = null;

export function abrirCobranca(props: {
  rol: number;
  valorPendente: number;
  valorTotal?: number;
  cliente?: { codCliente: number; nome: string; creditos?: number } | null;
  comRecibo?: boolean;
}): void {
  const registro: RegistroHarness = { realizados: [], fechamentos: 0, recibos: 0 };
  window.__cobranca = registro;
  if (!root) {
    const host = document.createElement('div');
    host.id = 'cobranca-harness';
    document.body.appendChild(host);
    root = createRoot(host);
  }
  const render = (open: boolean) =>
    root!.render(
      <QueryClientProvider client={queryClient}>
        <CobrancaModal
          open={open}
          rol={props.rol}
          valorPendente={props.valorPendente}
          valorTotal={props.valorTotal}
          cliente={props.cliente}
          onClose={() => {
            registro.fechamentos++;
            render(false);
          }}
          onPagamentoRealizado={(r) => registro.realizados.push(r)}
          onPrintRecibo={props.comRecibo ? () => registro.recibos++ : undefined}
        />
      </QueryClientProvider>,
    );
  flushSync(() => render(false));
  render(true);
}
