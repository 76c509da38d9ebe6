import { useEffect, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { CheckCircle2, Loader2, Printer } from 'lucide-react';
import { Dialog, buttonClass } from '../../../components/Dialog';
import * as pedidoService from '../api/pedidoService';
import { getEmpresaRecibo } from '../api/detalhesRelacionados';
import { dadosRecibo, imprimirRecibo } from '../model/recibo';
import { formatarMoeda } from '../../../shared/money';
import { formatRolRecibo, nomeClientePedido, type Pedido } from '../model/pedido';
import { pedidoKeys } from '../queries/pedidoQueries';

export interface ReciboServicoModalProps {
  open: boolean;
  onClose: () => void;
  rol: number;
  /** Used as it is when given; otherwise the order is loaded by ROL. */
  pedido?: Pedido | null;
}

export default function ReciboServicoModal({ open, onClose, rol, pedido }: ReciboServicoModalProps) {
  const qPedido = useQuery({
    queryKey: pedidoKeys.detail(rol),
    queryFn: () => pedidoService.getPedidoById(rol),
    enabled: open && !pedido,
    retry: false,
  });
  const qEmpresa = useQuery({
    queryKey: ['config', 'empresa', 'recibo'],
    queryFn: getEmpresaRecibo,
    enabled: open,
    staleTime: 0,
  });
  const [imprimindo, setImprimindo] = useState(false);
  const [aviso, setAviso] = useState<{ tipo: 'ok' | 'erro'; texto: string; dialogo?: boolean } | null>(null);
  const emCurso = useRef(false);

  useEffect(() => {
    if (aviso?.tipo !== 'ok') return;
    const t = setTimeout(() => setAviso(null), 3000);
    return () => clearTimeout(t);
  }, [aviso]);

  const registro = pedido ?? qPedido.data;
  const dados = registro ? dadosRecibo(registro, qEmpresa.data, false) : null;

  const imprimir = async (dialogo = false) => {
    // The ref, not only the disabled button: a double press must never print twice.
    if (!registro || imprimindo || emCurso.current) return;
    emCurso.current = true;
    setImprimindo(true);
    setAviso(null);
    try {
      const r = await imprimirRecibo(registro, qEmpresa.data ?? {}, dialogo);
      if (r?.situacao === 'falha') {
        console.error('Erro ao imprimir comprovante:', r.mensagem);
        setAviso({ tipo: 'erro', texto: r.mensagem, dialogo: r.oferecerDialogo });
      } else if (r?.situacao !== 'cancelado') {
        setAviso({
          tipo: 'ok',
          texto: r?.situacao === 'impresso' ? r.mensagem : 'Comprovante enviado para impressão!',
        });
      }
    } catch (e) {
      console.error('Erro ao imprimir comprovante:', e);
      setAviso({ tipo: 'erro', texto: 'Erro ao imprimir. Tente novamente.' });
    } finally {
      emCurso.current = false;
      setImprimindo(false);
    }
  };

  const titulo = (
    <span>
      Comprovante de Serviço
      <span className="mt-0.5 block text-sm font-normal text-muted-foreground">
        ROL {formatRolRecibo(rol)} • {registro ? nomeClientePedido(registro) : 'Carregando...'}
      </span>
    </span>
  );

  let corpo;
  if (!registro) {
    corpo = qPedido.isError ? (
      <p role="alert" className="py-8 text-center text-sm text-red-600 dark:text-red-400">
        Pedido não encontrado
      </p>
    ) : (
      <p className="flex items-center justify-center gap-2 py-8 text-sm text-muted-foreground">
        <Loader2 className="h-4 w-4 animate-spin" /> Carregando pedido...
      </p>
    );
  } else if (dados) {
    const linha = (r: string, v: string) => (
      <div className="flex justify-between gap-2">
        <b>{r}</b>
        <span className="text-right">{v}</span>
      </div>
    );
    corpo = (
      <div
        data-testid="recibo-previa"
        className="mx-auto w-[300px] bg-white p-4 font-mono text-[12px] leading-normal text-black shadow ring-1 ring-black/10"
      >
        <p className="text-center text-[15px] font-bold">{dados.empresa.nome}</p>
        {dados.empresa.linhas.map((t) => (
          <p key={t} className="text-center text-[10px] text-[#333]">
            {t}
          </p>
        ))}
        <p className="my-2 border-2 border-black p-1 text-center text-[13px] font-bold tracking-[1px]">
          COMPROVANTE DE PRESTAÇÃO DE SERVIÇO
        </p>
        {linha('Nº ROL:', dados.rol)}
        {linha('Emissão:', dados.emissao)}
        {linha('Prazo:', dados.prazo)}
        <hr className="my-2 border-dashed border-black" />
        <p className="text-[10px] font-bold">TOMADOR DOS SERVIÇOS</p>
        <p>{dados.tomador.nome}</p>
        {dados.tomador.documento && <p className="text-[10px]">{dados.tomador.documento}</p>}
        {dados.tomador.telefone && <p className="text-[10px]">{dados.tomador.telefone}</p>}
        <hr className="my-2 border-dashed border-black" />
        <p className="text-[10px] font-bold">DESCRIÇÃO DOS SERVIÇOS</p>
        <table className="w-full">
          <thead>
            <tr className="border-b border-black text-left text-[10px]">
              <th>#</th>
              <th>Item / Serviço</th>
              <th className="text-right">Valor</th>
            </tr>
          </thead>
          <tbody>
            {dados.linhas.map((l) => (
              <tr key={l.posicao} className="border-b border-dotted border-[#999] align-top">
                <td className="pr-1">{l.posicao}</td>
                <td>
                  <p className="font-bold">{l.descricao}</p>
                  {l.detalhe && <p className="text-[10px] text-[#555]">{l.detalhe}</p>}
                </td>
                <td className="whitespace-nowrap text-right">{formatarMoeda(l.preco)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <div className="mb-1 mt-2 border-t-2 border-black" />
        {linha('Qtd. de peças:', String(dados.quantidade))}
        <div className="flex justify-between text-[15px] font-bold">
          <span>TOTAL A PAGAR:</span>
          <span>{dados.total}</span>
        </div>
        <div className="mt-2 border border-[#ccc] bg-[#f0f0f0] p-1.5 text-[11px]">
          {linha('Situação:', dados.situacao)}
          {linha('Pagamento:', dados.pagamento)}
          {linha('Entrega:', dados.entrega)}
        </div>
      </div>
    );
  }

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={imprimindo}
      size="md"
      title={titulo}
      testId="recibo-servico"
      footer={
        <div className="flex w-full items-center gap-3">
          <span className="mr-auto text-sm">
            {dados && (
              <>
                Total: <b>{dados.total}</b>
              </>
            )}
          </span>
          {aviso && (
            <span
              role={aviso.tipo === 'erro' ? 'alert' : 'status'}
              className={`flex items-center gap-1 text-xs ${aviso.tipo === 'erro' ? 'text-red-600 dark:text-red-400' : 'text-green-700 dark:text-green-400'}`}
            >
              {aviso.tipo === 'ok' && <CheckCircle2 className="h-3.5 w-3.5" />}
              {aviso.texto}
            </span>
          )}
          {aviso?.dialogo && (
            <button
              type="button"
              className={buttonClass.secondary}
              disabled={imprimindo}
              onClick={() => void imprimir(true)}
            >
              Imprimir pelo diálogo
            </button>
          )}
          <button
            type="button"
            className={buttonClass.primary}
            disabled={!registro || imprimindo}
            onClick={() => void imprimir()}
          >
            {imprimindo ? <Loader2 className="h-4 w-4 animate-spin" /> : <Printer className="h-4 w-4" />}
            {imprimindo ? 'Imprimindo...' : 'Imprimir Comprovante'}
          </button>
        </div>
      }
    >
      {corpo}
    </Dialog>
  );
}
