import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import {
  AlertCircle,
  ArrowLeft,
  Banknote,
  Check,
  CheckCircle2,
  Clock,
  Copy,
  CreditCard,
  HandCoins,
  Loader2,
  Printer,
  Smartphone,
  Wallet,
  XCircle,
} from 'lucide-react';
import { Dialog, buttonClass, inputClass } from '../../../components/Dialog';
import { StatusTag } from '../../../components/StatusTag';
import { useSegurarTeclas } from '../../../components/useSegurarTeclas';
import * as pagamentoService from '../api/pagamento';
import {
  BANDEIRAS,
  STATUS_TRANSACAO,
  calcularTroco,
  isAprovado,
  isStatusFinal,
  labelFormaPagamento,
  montarRegistroManual,
  opcoesParcelas,
  valorSaldo,
  type CobrancaResposta,
  type FormaPagamento,
  type PagamentoRealizado,
  type StatusTransacao,
  type TransacaoResultado,
} from '../model/pagamento';
import { invalidarAposPagamento, pagamentoKeys } from '../queries/pagamentoQueries';
import { CampoValor } from '../../../components/CampoValor';
import { arredondarMoeda, formatarMoeda } from '../../../shared/money';

export interface CobrancaModalProps {
  open: boolean;
  onClose: () => void;
  rol: number;
  valorPendente: number;
  cliente?: { codCliente: number; nome: string; creditos?: number } | null;
  onPagamentoRealizado?: (r: PagamentoRealizado) => void;
  /** The order total, when the caller knows it; the payment summary gives it otherwise. */
  valorTotal?: number;
  /** The caller's receipt printing; "Imprimir Recibo" is offered only with it. */
  onPrintRecibo?: () => void;
}

type Etapa = 'selecao' | 'confirmar_manual' | 'qrcode' | 'resultado';

interface Resultado {
  transacao: TransacaoResultado;
  troco: number;
}

/** Each opening starts a fresh charge: the content is mounted anew and drops its wait on close. */
export default function CobrancaModal(props: CobrancaModalProps) {
  const [abertura, setAbertura] = useState(0);
  const [aberto, setAberto] = useState(props.open);
  if (props.open !== aberto) {
    setAberto(props.open);
    if (props.open) setAbertura((n) => n + 1);
  }
  if (!props.open) return null;
  return <Cobranca key={abertura} {...props} />;
}

export { CobrancaModal };

const TILES: {
  forma: Exclude<FormaPagamento, 'SALDO'>;
  texto: string;
  tecla: string;
  icone: ReactNode;
  ativo: string;
}[] = [
  {
    forma: 'CREDITO',
    texto: 'Crédito',
    tecla: 'F3',
    icone: <CreditCard className="h-6 w-6" />,
    ativo: 'border-blue-500 bg-blue-500/10 text-blue-700 dark:text-blue-300',
  },
  {
    forma: 'DEBITO',
    texto: 'Débito',
    tecla: 'F4',
    icone: <CreditCard className="h-6 w-6" />,
    ativo: 'border-violet-500 bg-violet-500/10 text-violet-700 dark:text-violet-300',
  },
  {
    forma: 'PIX',
    texto: 'PIX',
    tecla: 'F5',
    icone: <Smartphone className="h-6 w-6" />,
    ativo: 'border-[#32BCAD] bg-[#32BCAD]/10 text-[#1d7f74] dark:text-[#5fd6c9]',
  },
  {
    forma: 'DINHEIRO',
    texto: 'Dinheiro',
    tecla: 'F6',
    icone: <Banknote className="h-6 w-6" />,
    ativo: 'border-amber-500 bg-amber-500/10 text-amber-700 dark:text-amber-300',
  },
];

const TECLAS: Record<string, FormaPagamento> = { F3: 'CREDITO', F4: 'DEBITO', F5: 'PIX', F6: 'DINHEIRO', F7: 'SALDO' };

function instrucao(forma: FormaPagamento | null, saldo: number): string {
  switch (forma) {
    case 'CREDITO':
    case 'DEBITO':
      return 'Passe o cartão na maquininha física e confirme abaixo após aprovação.';
    case 'DINHEIRO':
      return 'Receba o valor em espécie e confirme abaixo.';
    case 'PIX':
      return 'Confirme o recebimento do PIX via app do banco e clique em confirmar.';
    case 'SALDO':
      return `Este valor será deduzido do seu saldo atual de créditos na lavanderia (${formatarMoeda(saldo)}).`;
    default:
      return 'Confirme o recebimento do pagamento.';
  }
}

function IconeForma({ forma }: { forma: FormaPagamento | null }) {
  const [cor, icone] =
    forma === 'CREDITO' || forma === 'DEBITO'
      ? ['bg-blue-500/10 text-blue-600 dark:text-blue-300', <CreditCard key="i" className="h-8 w-8" />]
      : forma === 'PIX'
        ? ['bg-[#32BCAD]/15 text-[#1d7f74] dark:text-[#5fd6c9]', <Smartphone key="i" className="h-8 w-8" />]
        : forma === 'DINHEIRO'
          ? ['bg-amber-500/15 text-amber-600 dark:text-amber-300', <Banknote key="i" className="h-8 w-8" />]
          : forma === 'SALDO'
            ? ['bg-blue-500/10 text-blue-600 dark:text-blue-300', <Banknote key="i" className="h-8 w-8" />]
            : ['bg-muted text-muted-foreground', <HandCoins key="i" className="h-8 w-8" />];
  return <div className={`mx-auto flex h-16 w-16 items-center justify-center rounded-full ${cor}`}>{icone}</div>;
}

function CaixaErro({ erro }: { erro: string | null }) {
  if (!erro) return null;
  return (
    <div
      role="alert"
      className="flex items-start gap-2 rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-700 dark:text-red-300"
    >
      <AlertCircle aria-hidden className="mt-0.5 h-4 w-4 shrink-0" />
      <span>{erro}</span>
    </div>
  );
}

function Dica({ children }: { children: ReactNode }) {
  return <span className="ml-1 text-xs font-normal opacity-60">{children}</span>;
}

function Cobranca({
  onClose,
  rol,
  valorPendente,
  cliente,
  onPagamentoRealizado,
  valorTotal,
  onPrintRecibo,
}: CobrancaModalProps) {
  const queryClient = useQueryClient();
  const pendenteInicial = arredondarMoeda(valorPendente);
  const [etapa, setEtapa] = useState<Etapa>('selecao');
  const [forma, setForma] = useState<FormaPagamento | null>(null);
  const [pendente, setPendente] = useState(pendenteInicial);
  const [total, setTotal] = useState(arredondarMoeda(valorTotal ?? valorPendente));
  const [valor, setValor] = useState(pendenteInicial > 0 ? pendenteInicial : arredondarMoeda(valorTotal ?? 0));
  // What is typed in the amount field cannot be read: nothing may be charged until it is corrected.
  const [valorIlegivel, setValorIlegivel] = useState(false);
  const [tipoCartao, setTipoCartao] = useState<'credito' | 'debito'>('debito');
  const [parcelas, setParcelas] = useState(1);
  const [bandeira, setBandeira] = useState('');
  const [observacao, setObservacao] = useState('');
  const [cobranca, setCobranca] = useState<CobrancaResposta | null>(null);
  const [resultado, setResultado] = useState<Resultado | null>(null);
  const [erro, setErro] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [carregandoResumo, setCarregandoResumo] = useState(true);
  // A method key or Enter typed ahead acts once the amount is known and the step has settled.
  useSegurarTeclas(carregandoResumo || busy);
  const [saldo, setSaldo] = useState(cliente?.creditos ?? 0);
  const [copiado, setCopiado] = useState(false);

  const montado = useRef(true);
  const busyRef = useRef(false);
  // The active status wait; replaced or cleared, its later reports are ignored.
  const espera = useRef<AbortController | null>(null);
  // A final status that arrived while a registration was in flight: it counts only if that fails.
  const finalAdiado = useRef<TransacaoResultado | null>(null);
  const registrando = useRef(false);
  const informado = useRef(false);

  const encerrarEspera = useCallback(() => {
    espera.current?.abort();
    espera.current = null;
    finalAdiado.current = null;
  }, []);

  useEffect(() => {
    montado.current = true;
    return () => {
      montado.current = false;
      espera.current?.abort();
      espera.current = null;
    };
  }, []);

  // Opening: the order's payment summary sets the amount; the balance is read fresh.
  const abertura = useRef({ valorPendente, valorTotal });
  useEffect(() => {
    let vivo = true;
    const { valorPendente, valorTotal } = abertura.current;
    pagamentoService
      .getPagamentosPedido(rol)
      .then((r) => {
        if (!vivo) return;
        const t = typeof r?.valorTotal === 'number' ? arredondarMoeda(r.valorTotal) : null;
        if (t !== null && t > 0) setTotal(t);
        const p = typeof r?.valorPendente === 'number' ? arredondarMoeda(r.valorPendente) : 0;
        if (p > 0) {
          setPendente(p);
          setValor(p);
        } else {
          setValor(t && t > 0 ? t : arredondarMoeda(valorTotal ?? valorPendente));
        }
      })
      .catch(() => {
        // Without a summary the caller's figures stand.
      })
      .finally(() => {
        if (vivo) setCarregandoResumo(false);
      });
    return () => {
      vivo = false;
    };
  }, [rol]);

  const codCliente = cliente?.codCliente;
  const lerSaldo = useCallback(async () => {
    if (!codCliente) return;
    try {
      const creditos = await queryClient.fetchQuery({
        queryKey: pagamentoKeys.creditosCliente(codCliente),
        queryFn: () => pagamentoService.getCreditosCliente(codCliente),
        staleTime: 0,
      });
      if (montado.current) setSaldo(creditos);
    } catch {
      // The caller's figure stays.
    }
  }, [codCliente, queryClient]);

  useEffect(() => {
    void lerSaldo();
  }, [lerSaldo]);

  const informar = useCallback(
    (t: TransacaoResultado, troco: number) => {
      if (informado.current) return;
      informado.current = true;
      invalidarAposPagamento(queryClient, { codCliente: t.formaPagamento === 'SALDO' ? codCliente : undefined });
      onPagamentoRealizado?.({
        valorPago: arredondarMoeda(t.valorPago),
        ...(troco > 0 ? { troco } : {}),
        formaPagamento: t.formaPagamento,
        transacaoId: t.transacaoId,
        resultado: t,
      });
    },
    [codCliente, onPagamentoRealizado, queryClient],
  );

  const aplicarStatus = useCallback(
    (controle: AbortController, st: TransacaoResultado) => {
      if (!montado.current || espera.current !== controle) return;
      if (registrando.current && isStatusFinal(st.status)) {
        finalAdiado.current = st;
        return;
      }
      setResultado({ transacao: st, troco: 0 });
      if (!isStatusFinal(st.status)) return;
      espera.current = null;
      setEtapa('resultado');
      setErro(null);
      if (isAprovado(st.status)) informar(st, 0);
    },
    [informar],
  );

  const iniciarEspera = useCallback(
    (transacaoId: string) => {
      encerrarEspera();
      const controle = new AbortController();
      espera.current = controle;
      void pagamentoService
        .aguardarPagamento(transacaoId, (st) => aplicarStatus(controle, st), 60, 2000, { signal: controle.signal })
        .then((final) => aplicarStatus(controle, final));
    },
    [aplicarStatus, encerrarEspera],
  );

  /** Cents only; above what is pending only for cash, whose surplus is change. */
  function ajustarValor(v: number): number {
    const r = arredondarMoeda(v);
    return forma !== 'DINHEIRO' && pendente > 0 && r > pendente ? pendente : r;
  }

  const limite = forma === 'DINHEIRO' ? undefined : pendente > 0 ? pendente : total;

  const escolherForma = (f: FormaPagamento) => {
    if (carregandoResumo || busy) return;
    if (f === 'SALDO' && !(saldo > 0)) return;
    setForma(f);
    if (f === 'CREDITO') setTipoCartao('credito');
    if (f === 'DEBITO') setTipoCartao('debito');
    // Only cash may exceed what is pending (the rest comes back as change).
    if (f !== 'DINHEIRO' && pendente > 0 && valor > pendente) {
      setValor(pendente);
    }
  };

  const podeContinuar = !!forma && valor > 0 && !valorIlegivel && !busy;

  const cobrarPix = async (valor: number) => {
    busyRef.current = true;
    setBusy(true);
    setErro(null);
    try {
      const r = await pagamentoService.cobrar({
        pedidoRol: rol,
        valor: arredondarMoeda(valor),
        formaPagamento: 'PIX',
        parcelas: 1,
      });
      if (!montado.current) return;
      if (r?.qrCode) {
        setCobranca(r);
        setEtapa('qrcode');
        iniciarEspera(r.transacaoId);
      } else if (r && isAprovado(r.status)) {
        const agora = new Date().toISOString();
        const t: TransacaoResultado = {
          transacaoId: r.transacaoId,
          status: 'APROVADO',
          valorPago: arredondarMoeda(valor),
          formaPagamento: 'PIX',
          dtaTransacao: agora,
          dtaConfirmacao: agora,
        };
        setResultado({ transacao: t, troco: 0 });
        setEtapa('resultado');
        informar(t, 0);
      } else {
        setEtapa('confirmar_manual');
      }
    } catch (err) {
      if (!montado.current) return;
      setErro((err instanceof Error && err.message) || 'Erro ao gerar QR Code PIX');
      setEtapa('confirmar_manual');
    } finally {
      busyRef.current = false;
      if (montado.current) setBusy(false);
    }
  };

  const continuar = () => {
    if (!forma || !(valor > 0) || valorIlegivel || busyRef.current) return;
    // Enter straight from the amount field: the same rounding and limit as leaving it.
    const v = ajustarValor(valor);
    setValor(v);
    if (forma === 'PIX') void cobrarPix(v);
    else {
      setErro(null);
      setEtapa('confirmar_manual');
    }
  };

  const confirmar = async () => {
    if (!forma || !(valor > 0) || valorIlegivel || busyRef.current) return;
    busyRef.current = true;
    registrando.current = true;
    setBusy(true);
    setErro(null);
    const body = montarRegistroManual({ rol, forma, valor, saldo, parcelas, bandeira, observacao });
    try {
      const r = await pagamentoService.registrarManual(body);
      if (!montado.current) return;
      // This payment is decided: whatever the PIX charge's wait says later must not count it again.
      encerrarEspera();
      const valorPago = typeof r?.valorPago === 'number' ? arredondarMoeda(r.valorPago) : body.valor;
      const troco = forma === 'DINHEIRO' ? calcularTroco(body.valor, valorPago) : 0;
      const agora = new Date().toISOString();
      const t: TransacaoResultado = {
        transacaoId: r?.transacaoId ?? '',
        status: 'APROVADO',
        valorPago,
        formaPagamento: forma,
        bandeira: body.bandeira ?? null,
        nsuTransacao: r?.nsuTransacao ?? null,
        codigoAutorizacao: r?.codigoAutorizacao ?? null,
        dtaTransacao: agora,
        dtaConfirmacao: agora,
        mensagem: r?.mensagem ?? null,
      };
      setResultado({ transacao: t, troco });
      setEtapa('resultado');
      informar(t, troco);
      if (forma === 'SALDO') void lerSaldo();
    } catch (err) {
      if (!montado.current) return;
      setErro((err instanceof Error && err.message) || 'Erro ao registrar pagamento');
      const adiado = finalAdiado.current;
      finalAdiado.current = null;
      registrando.current = false;
      if (adiado && espera.current) aplicarStatus(espera.current, adiado);
    } finally {
      registrando.current = false;
      busyRef.current = false;
      if (montado.current) setBusy(false);
    }
  };

  const voltar = () => {
    if (busyRef.current) return;
    encerrarEspera();
    setEtapa('selecao');
    setErro(null);
  };

  const fechar = () => {
    if (busyRef.current) return;
    encerrarEspera();
    onClose();
  };

  const copiar = async () => {
    const codigo = cobranca?.qrCodeTexto;
    if (!codigo) return;
    try {
      if (navigator.clipboard?.writeText) await navigator.clipboard.writeText(codigo);
      else throw new Error('sem clipboard');
    } catch {
      // Older web views: the selection-based copy.
      const area = document.createElement('textarea');
      area.value = codigo;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      const ok = document.execCommand?.('copy') ?? false;
      area.remove();
      if (!ok) return;
    }
    if (!montado.current) return;
    setCopiado(true);
    setTimeout(() => montado.current && setCopiado(false), 2000);
  };

  const alterarTipoCartao = (tipo: 'credito' | 'debito') => {
    setTipoCartao(tipo);
    setForma(tipo === 'credito' ? 'CREDITO' : 'DEBITO');
  };

  // Document-wide keys while the dialog is open; the latest handler always runs.
  const teclas = useRef<(e: KeyboardEvent) => void>(() => {});
  teclas.current = (e: KeyboardEvent) => {
    if (Object.hasOwn(TECLAS, e.key)) {
      // F5 would reload the page and F3/F7 start find or caret browsing: never while charging.
      e.preventDefault();
      if (etapa === 'selecao') escolherForma(TECLAS[e.key]);
      return;
    }
    if (e.key !== 'Enter' || e.isComposing) return;
    const alvo = e.target instanceof HTMLElement ? e.target : null;
    const botao = alvo?.closest('button');
    if (etapa === 'selecao') {
      // A focused control other than a method tile takes Enter itself.
      if (botao && !botao.hasAttribute('data-forma')) return;
      if (alvo?.getAttribute('role') === 'combobox' || alvo?.tagName === 'SELECT' || alvo?.tagName === 'TEXTAREA')
        return;
      e.preventDefault();
      continuar();
    } else if (etapa === 'confirmar_manual') {
      if (botao || alvo?.tagName === 'TEXTAREA') return;
      e.preventDefault();
      void confirmar();
    } else if (etapa === 'resultado') {
      e.preventDefault();
      if (isAprovado(resultado?.transacao.status) && onPrintRecibo) onPrintRecibo();
      else fechar();
    }
  };
  useEffect(() => {
    const ouvir = (e: KeyboardEvent) => teclas.current(e);
    document.addEventListener('keydown', ouvir);
    return () => document.removeEventListener('keydown', ouvir);
  }, []);

  const subtitulo = `ROL #${rol}${cliente?.nome ? ` · ${cliente.nome}` : ''}`;
  const comVoltar = etapa === 'confirmar_manual' || etapa === 'qrcode';

  const onValorChange = (v: number | null | undefined) => {
    setValorIlegivel(v === null);
    if (v !== null) setValor(v ?? 0);
  };
  const onValorBlur = () => {
    if (!valorIlegivel) setValor(ajustarValor(valor));
  };
  const passo = (sinal: 1 | -1) => {
    if (valorIlegivel) return;
    let v = arredondarMoeda(valor + sinal * 0.01);
    if (v < 0.01) v = 0.01;
    if (limite !== undefined && limite > 0 && v > limite) v = limite;
    setValor(v);
  };

  const valorGrande =
    forma === 'SALDO'
      ? valorSaldo(valor, saldo)
      : forma === 'DINHEIRO' && pendente > 0 && valor > pendente
        ? pendente
        : valor;
  const trocoPrevisto = forma === 'DINHEIRO' ? calcularTroco(valor, pendente > 0 ? pendente : null) : 0;

  const rodape = (() => {
    if (etapa === 'selecao') {
      return (
        <button
          type="button"
          className={`${buttonClass.primary} w-full`}
          disabled={!podeContinuar}
          onClick={continuar}
          data-testid="cobranca-continuar"
        >
          {busy ? (
            <>
              <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
              Processando...
            </>
          ) : (
            <>
              Continuar com {forma === 'SALDO' ? 'Créditos' : forma ? labelFormaPagamento(forma) : '...'}
              <Dica>(Enter)</Dica>
            </>
          )}
        </button>
      );
    }
    if (etapa === 'confirmar_manual') {
      return (
        <button
          type="button"
          className={`${buttonClass.primary} w-full`}
          disabled={busy}
          onClick={() => void confirmar()}
          data-testid="cobranca-confirmar"
        >
          {busy ? (
            <>
              <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
              Registrando...
            </>
          ) : (
            <>
              <Check aria-hidden className="h-4 w-4" />
              Confirmar Pagamento <Dica>(Enter)</Dica>
            </>
          )}
        </button>
      );
    }
    if (etapa === 'resultado') {
      const aprovado = isAprovado(resultado?.transacao.status);
      if (!aprovado) {
        return (
          <button type="button" className={`${buttonClass.secondary} w-full`} onClick={fechar}>
            Fechar (Esc)
          </button>
        );
      }
      return onPrintRecibo ? (
        <div className="flex w-full gap-2">
          <button type="button" className={`${buttonClass.primary} flex-[3] whitespace-nowrap`} onClick={onPrintRecibo}>
            <Printer aria-hidden className="h-4 w-4" />
            Imprimir Recibo <Dica>Enter</Dica>
          </button>
          <button type="button" className={`${buttonClass.secondary} flex-[2]`} onClick={fechar}>
            Concluir
          </button>
        </div>
      ) : (
        <button type="button" className={`${buttonClass.primary} w-full`} onClick={fechar}>
          Concluir <Dica>(Enter)</Dica>
        </button>
      );
    }
    return null;
  })();

  return (
    <Dialog
      open
      onClose={fechar}
      busy={busy}
      dismissOnOutside={etapa === 'selecao'}
      size="narrow"
      title="Realizar Cobrança"
      description={subtitulo}
      hideClose={comVoltar}
      testId="cobranca-modal"
      icon={
        comVoltar ? (
          <button
            type="button"
            aria-label="Voltar"
            title="Voltar"
            disabled={busy}
            onClick={voltar}
            className="-ml-2 rounded-md p-1 text-muted-foreground hover:bg-muted hover:text-foreground focus-visible:outline-2 focus-visible:outline-ring disabled:opacity-40"
          >
            <ArrowLeft aria-hidden className="h-5 w-5" />
          </button>
        ) : undefined
      }
      footer={rodape}
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        document.getElementById('cobranca-valor')?.focus();
      }}
    >
      <div data-etapa={etapa} className="space-y-4">
        {etapa === 'selecao' && (
          <>
            <div className="space-y-1.5">
              <label htmlFor="cobranca-valor" className="text-sm font-medium">
                Valor a cobrar
              </label>
              <CampoValor
                id="cobranca-valor"
                prefixo="R$"
                zeroVazio
                role="spinbutton"
                aria-valuemin={0.01}
                aria-valuemax={limite}
                aria-valuenow={valor}
                value={valor}
                onChange={onValorChange}
                onBlur={onValorBlur}
                onKeyDown={(e) => {
                  if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
                    e.preventDefault();
                    passo(e.key === 'ArrowUp' ? 1 : -1);
                  }
                }}
                placeholder="0,00"
                className="text-lg font-semibold tabular-nums"
              />
              {pendente > 0 && pendente < total && (
                <p className="text-xs text-muted-foreground" data-testid="cobranca-dica-pendente">
                  Total: {formatarMoeda(total)} · Pendente: {formatarMoeda(pendente)}
                </p>
              )}
            </div>

            <div className="space-y-2">
              <p className="text-sm font-medium">Formato de Recebimento</p>
              {carregandoResumo ? (
                <div
                  className="flex h-14 animate-pulse items-center justify-center gap-2 rounded-lg border bg-muted/50 text-xs text-muted-foreground"
                  aria-busy="true"
                >
                  <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
                </div>
              ) : (
                saldo > 0 && (
                  <button
                    type="button"
                    data-forma="SALDO"
                    aria-pressed={forma === 'SALDO'}
                    onClick={() => escolherForma('SALDO')}
                    className={`relative flex w-full items-center gap-3 rounded-lg border-2 p-3 text-left transition ${
                      forma === 'SALDO' ? 'border-primary bg-primary/10' : 'border-border hover:bg-muted'
                    }`}
                  >
                    <span
                      aria-hidden
                      className={`flex h-4 w-4 items-center justify-center rounded-full border-2 ${forma === 'SALDO' ? 'border-primary' : 'border-muted-foreground/50'}`}
                    >
                      {forma === 'SALDO' && <span className="h-2 w-2 rounded-full bg-primary" />}
                    </span>
                    <Wallet aria-hidden className="h-5 w-5 text-primary" />
                    <span className="flex-1">
                      <span className="block text-sm font-semibold">Usar Saldo da Carteira</span>
                      <span className="block text-xs text-muted-foreground">Disponível: {formatarMoeda(saldo)}</span>
                    </span>
                    <kbd className="rounded border bg-muted px-1.5 text-[10px] font-semibold text-muted-foreground">
                      F7
                    </kbd>
                  </button>
                )
              )}
              <div className="grid grid-cols-2 gap-2">
                {TILES.map((t) => (
                  <button
                    key={t.forma}
                    type="button"
                    data-forma={t.forma}
                    aria-pressed={forma === t.forma}
                    disabled={carregandoResumo}
                    onClick={() => escolherForma(t.forma)}
                    className={`relative flex h-20 flex-col items-center justify-center gap-1 rounded-lg border-2 text-sm font-semibold transition disabled:opacity-50 ${
                      forma === t.forma ? t.ativo : 'border-border hover:bg-muted'
                    }`}
                  >
                    {t.icone}
                    {t.texto}
                    <kbd className="absolute right-1.5 top-1.5 rounded border bg-muted px-1 text-[10px] font-semibold text-muted-foreground">
                      {t.tecla}
                    </kbd>
                  </button>
                ))}
              </div>
            </div>
            <CaixaErro erro={erro} />
          </>
        )}

        {etapa === 'confirmar_manual' && (
          <>
            <div className="space-y-2 text-center">
              <IconeForma forma={forma} />
              <p className="text-3xl font-bold tabular-nums" data-testid="cobranca-valor-grande">
                {formatarMoeda(valorGrande)}
              </p>
              {trocoPrevisto > 0 && (
                <div
                  className="mx-auto flex max-w-xs justify-between gap-4 rounded-lg border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-800 dark:text-amber-200"
                  data-testid="cobranca-troco"
                >
                  <span>
                    Valor Entregue: <strong>{formatarMoeda(valor)}</strong>
                  </span>
                  <span>
                    Troco: <strong>{formatarMoeda(trocoPrevisto)}</strong>
                  </span>
                </div>
              )}
              <p className="text-sm text-muted-foreground">{instrucao(forma, saldo)}</p>
            </div>

            {(forma === 'CREDITO' || forma === 'DEBITO') && (
              <div className="space-y-3">
                <div className="space-y-1.5">
                  <p className="text-sm font-medium" id="cobranca-tipo">
                    Tipo
                  </p>
                  <div role="radiogroup" aria-labelledby="cobranca-tipo" className="grid grid-cols-2 gap-2">
                    {(['debito', 'credito'] as const).map((tipo) => (
                      <button
                        key={tipo}
                        type="button"
                        role="radio"
                        aria-checked={tipoCartao === tipo}
                        onClick={() => alterarTipoCartao(tipo)}
                        className={`rounded-lg border-2 px-3 py-2 text-sm font-medium transition ${
                          tipoCartao === tipo
                            ? tipo === 'credito'
                              ? 'border-blue-500 bg-blue-500/10 text-blue-700 dark:text-blue-300'
                              : 'border-violet-500 bg-violet-500/10 text-violet-700 dark:text-violet-300'
                            : 'border-border hover:bg-muted'
                        }`}
                      >
                        {tipo === 'credito' ? 'Crédito' : 'Débito'}
                      </button>
                    ))}
                  </div>
                </div>
                {tipoCartao === 'credito' && (
                  <div className="space-y-1.5">
                    <label htmlFor="cobranca-parcelas" className="text-sm font-medium">
                      Parcelas
                    </label>
                    <select
                      id="cobranca-parcelas"
                      className={inputClass}
                      value={String(parcelas)}
                      onChange={(e) => setParcelas(Number(e.target.value) || 1)}
                    >
                      <option value="" disabled>
                        Selecione...
                      </option>
                      {opcoesParcelas(valor).map((o) => (
                        <option key={o.value} value={o.value}>
                          {o.label}
                        </option>
                      ))}
                    </select>
                  </div>
                )}
                <div className="space-y-1.5">
                  <label htmlFor="cobranca-bandeira" className="text-sm font-medium">
                    Bandeira (opcional)
                  </label>
                  <select
                    id="cobranca-bandeira"
                    className={inputClass}
                    value={bandeira}
                    onChange={(e) => setBandeira(e.target.value)}
                  >
                    <option value="">Selecione...</option>
                    {BANDEIRAS.map((b) => (
                      <option key={b.value} value={b.value}>
                        {b.label}
                      </option>
                    ))}
                  </select>
                </div>
              </div>
            )}

            <div className="space-y-1.5">
              <label htmlFor="cobranca-observacao" className="text-sm font-medium">
                Observação (opcional)
              </label>
              <input
                id="cobranca-observacao"
                type="text"
                maxLength={500}
                className={inputClass}
                value={observacao}
                placeholder="Ex: Troco para R$ 100"
                onChange={(e) => setObservacao(e.target.value)}
              />
            </div>
            <CaixaErro erro={erro} />
          </>
        )}

        {etapa === 'qrcode' && cobranca && (
          <div className="space-y-3 text-center">
            <p className="text-sm font-semibold">Escaneie o QR Code</p>
            <div className="mx-auto w-fit rounded-lg bg-white p-3">
              {cobranca.qrCode && (
                <img
                  src={cobranca.qrCode}
                  alt="QR Code PIX"
                  width={192}
                  height={192}
                  className="h-48 w-48"
                  style={{ imageRendering: 'pixelated' }}
                />
              )}
            </div>
            <p className="text-2xl font-bold tabular-nums">{formatarMoeda(valor)}</p>
            {cobranca.qrCodeTexto && (
              <button type="button" className={buttonClass.secondary} onClick={() => void copiar()}>
                {copiado ? (
                  <>
                    <Check aria-hidden className="h-4 w-4 text-green-600" />
                    Copiado!
                  </>
                ) : (
                  <>
                    <Copy aria-hidden className="h-4 w-4" />
                    Copiar código PIX
                  </>
                )}
              </button>
            )}
            <p className="flex items-center justify-center gap-2 text-sm text-muted-foreground" aria-live="polite">
              <Clock aria-hidden className="h-4 w-4 animate-pulse" />
              Aguardando confirmação do pagamento...
            </p>
            <div className="space-y-2 border-t pt-3">
              <p className="text-xs text-muted-foreground">Já recebeu o PIX? Confirme manualmente:</p>
              <button
                type="button"
                className={`${buttonClass.secondary} w-full`}
                onClick={() => {
                  setForma('PIX');
                  setErro(null);
                  setEtapa('confirmar_manual');
                }}
              >
                Confirmar Recebimento Manual
              </button>
            </div>
          </div>
        )}

        {etapa === 'resultado' && resultado && <Desfecho resultado={resultado} />}
      </div>
    </Dialog>
  );
}

function Desfecho({ resultado }: { resultado: Resultado }) {
  const { transacao: t, troco } = resultado;
  const aprovado = isAprovado(t.status);
  const status = STATUS_TRANSACAO[t.status as StatusTransacao];
  return (
    <div className="space-y-3 text-center" data-testid="cobranca-resultado">
      <div
        className={`mx-auto flex h-16 w-16 items-center justify-center rounded-full ${aprovado ? 'bg-green-500/15 text-green-600' : 'bg-red-500/15 text-red-600'}`}
      >
        {aprovado ? <CheckCircle2 aria-hidden className="h-9 w-9" /> : <XCircle aria-hidden className="h-9 w-9" />}
      </div>
      <h3 className="text-lg font-bold">{aprovado ? 'Pagamento Aprovado' : 'Pagamento Não Realizado'}</h3>
      <StatusTag label={status?.label ?? t.status} variant={status?.variant ?? 'neutral'} />
      {aprovado && (
        <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 rounded-lg border bg-muted/40 p-3 text-left text-sm">
          <dt className="text-muted-foreground">Valor:</dt>
          <dd className="font-semibold tabular-nums">
            {formatarMoeda(arredondarMoeda(t.valorPago))}
            {troco > 0 && (
              <span className="ml-2 font-normal text-amber-700 dark:text-amber-300">
                (Troco: {formatarMoeda(troco)})
              </span>
            )}
          </dd>
          <dt className="text-muted-foreground">Forma:</dt>
          <dd>{labelFormaPagamento(t.formaPagamento) ?? t.formaPagamento}</dd>
          {t.bandeira && (
            <>
              <dt className="text-muted-foreground">Bandeira:</dt>
              <dd>{t.bandeira}</dd>
            </>
          )}
          {t.nsuTransacao && (
            <>
              <dt className="text-muted-foreground">NSU:</dt>
              <dd className="font-mono">{t.nsuTransacao}</dd>
            </>
          )}
          {t.codigoAutorizacao && (
            <>
              <dt className="text-muted-foreground">Autorização:</dt>
              <dd className="font-mono">{t.codigoAutorizacao}</dd>
            </>
          )}
        </dl>
      )}
    </div>
  );
}
