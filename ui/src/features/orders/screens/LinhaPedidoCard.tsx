// One line of the intake cart: a piece with its service, colour, brand, price and photo, or a
// weight lot with its weight and price per kilogram.
import { memo, useRef, useState, type KeyboardEvent } from 'react';
import { Camera, Copy, ImageOff, Scale, Trash2, X } from 'lucide-react';
import { CampoValor } from '../../../components/CampoValor';
import { CustomSelect, type SelectOption } from '../../../components/CustomSelect';
import { inputClass } from '../../../components/Dialog';
import { CORES, COR_OUTRA, TIPO_SERVICO_OPCOES, TIPO_SERVICO_PADRAO } from '../model/codigos';
import {
  aplicarPeso,
  aplicarPreco,
  aplicarPrecoKg,
  ehLotePeso,
  trocarCor,
  type LinhaCarrinho,
} from '../model/novoPedido';

const OPCOES_SERVICO: SelectOption[] = TIPO_SERVICO_OPCOES.map((o) => ({ value: o.codigo, label: o.label }));
const Swatch = ({ cor }: { cor: string }) => (
  <span className="inline-block h-3.5 w-3.5 shrink-0 rounded-full border border-black/20" style={{ background: cor }} />
);
const OPCOES_COR: SelectOption[] = CORES.map((c) => ({
  value: c.codigo,
  label: c.nome,
  icon: <Swatch cor={c.swatch} />,
}));

export const idCampo = (campo: 'servico' | 'cor' | 'marca' | 'preco' | 'peso' | 'precoKg', id: string) =>
  `linha-${campo}-${id}`;

export interface LinhaPedidoCardProps {
  linha: LinhaCarrinho;
  numero: number;
  podeEditar: boolean;
  onAlterar: (id: string, muda: (l: LinhaCarrinho) => LinhaCarrinho) => void;
  onRemover: (id: string) => void;
  onDuplicar: (id: string) => void;
  onFoto: (id: string, arquivo: File) => void;
  onVoltarBusca: () => void;
}

function Rotulo({ htmlFor, children, dica }: { htmlFor: string; children: string; dica?: string }) {
  return (
    <label
      htmlFor={htmlFor}
      className="mb-1 flex items-center justify-between gap-1 whitespace-nowrap text-xs font-medium text-muted-foreground"
    >
      <span className="truncate">{children}</span>
      {dica && <span className="shrink-0 font-mono text-[10px] opacity-80">{dica}</span>}
    </label>
  );
}

function LinhaPedidoCardBase({
  linha,
  numero,
  podeEditar,
  onAlterar,
  onRemover,
  onDuplicar,
  onFoto,
  onVoltarBusca,
}: LinhaPedidoCardProps) {
  const lote = ehLotePeso(linha);
  const arquivo = useRef<HTMLInputElement>(null);
  const [fotoQuebrada, setFotoQuebrada] = useState(false);
  const alterar = (muda: (l: LinhaCarrinho) => LinhaCarrinho) => onAlterar(linha.id, muda);

  const teclaPreco = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter' || e.ctrlKey) return;
    e.preventDefault();
    // An unreadable price keeps the focus where its message is.
    if (linha.precoTexto === undefined) onVoltarBusca();
  };

  return (
    <div
      data-testid="linha-pedido"
      className={`rounded-lg border p-3 transition-colors ${lote ? 'border-l-4 border-l-amber-500' : ''} ${linha.nova ? 'bg-primary/10' : 'bg-card'}`}
    >
      <div className="mb-2 flex items-start justify-between gap-2">
        <div className="flex min-w-0 items-center gap-2">
          <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-muted text-xs font-semibold">
            {numero}
          </span>
          {lote && <Scale className="h-4 w-4 shrink-0 text-amber-600" />}
          <div className="min-w-0">
            <p className="truncate text-sm font-medium">
              {linha.desProduto}
              {lote && (
                <span className="ml-2 rounded bg-amber-500/15 px-1.5 py-0.5 text-[10px] font-semibold uppercase text-amber-700 dark:text-amber-300">
                  peso
                </span>
              )}
            </p>
            {lote && <p className="text-xs text-muted-foreground">Conjunto de roupas cobrado por peso total</p>}
          </div>
        </div>
        <div className="flex shrink-0 gap-1">
          <button
            type="button"
            title="Duplicar peça com outra cor"
            aria-label="Duplicar peça com outra cor"
            disabled={!podeEditar}
            onClick={() => onDuplicar(linha.id)}
            className="rounded-md p-1.5 text-muted-foreground hover:bg-muted hover:text-foreground disabled:opacity-40"
          >
            <Copy className="h-4 w-4" />
          </button>
          <button
            type="button"
            title="Remover peça"
            aria-label="Remover peça"
            disabled={!podeEditar}
            onClick={() => onRemover(linha.id)}
            className="rounded-md p-1.5 text-muted-foreground hover:bg-red-500/10 hover:text-red-600 disabled:opacity-40"
          >
            <Trash2 className="h-4 w-4" />
          </button>
        </div>
      </div>

      <div
        className={`grid items-end gap-2 ${lote ? 'grid-cols-2 sm:grid-cols-[minmax(8rem,1.4fr)_1fr_1fr_minmax(7rem,1fr)]' : 'grid-cols-2 sm:grid-cols-[minmax(8rem,1.4fr)_minmax(7.5rem,1.2fr)_minmax(4.5rem,1fr)_5.5rem_auto]'}`}
      >
        <div className="min-w-0">
          <Rotulo htmlFor={idCampo('servico', linha.id)} dica="F1">
            Serviço
          </Rotulo>
          <CustomSelect
            id={idCampo('servico', linha.id)}
            compact
            value={linha.flgTipoServico}
            onChange={(v) => alterar((l) => ({ ...l, flgTipoServico: v || TIPO_SERVICO_PADRAO }))}
            options={OPCOES_SERVICO}
            aria-label="Serviço"
          />
        </div>
        {!lote && (
          <div className="min-w-0">
            <Rotulo htmlFor={idCampo('cor', linha.id)} dica="F2 / TAB">
              Cor
            </Rotulo>
            <CustomSelect
              id={idCampo('cor', linha.id)}
              compact
              value={linha.cor}
              onChange={(v) => alterar((l) => trocarCor(l, v))}
              options={OPCOES_COR}
              aria-label="Cor"
            />
          </div>
        )}
        {!lote && (
          <div className="min-w-0">
            <Rotulo htmlFor={idCampo('marca', linha.id)} dica="F3 / TAB">
              Marca
            </Rotulo>
            <input
              id={idCampo('marca', linha.id)}
              value={linha.marca ?? ''}
              disabled={!podeEditar}
              onChange={(e) => {
                const marca = e.target.value;
                alterar((l) => ({ ...l, marca }));
              }}
              placeholder="Opcional"
              className={`${inputClass} h-8 py-1`}
            />
          </div>
        )}
        {lote && (
          <div className="min-w-0">
            <Rotulo htmlFor={idCampo('peso', linha.id)}>Peso (kg)</Rotulo>
            <CampoValor
              compacto
              id={idCampo('peso', linha.id)}
              casas={3}
              value={linha.pesoTexto !== undefined ? null : linha.peso}
              disabled={!podeEditar}
              onChange={(v, texto) => alterar((l) => aplicarPeso(l, v, texto))}
              placeholder="0,000"
              className="h-8 py-1 text-right"
            />
          </div>
        )}
        {lote && (
          <div className="min-w-0">
            <Rotulo htmlFor={idCampo('precoKg', linha.id)}>R$/kg</Rotulo>
            <CampoValor
              compacto
              id={idCampo('precoKg', linha.id)}
              value={linha.precoKgTexto !== undefined ? null : linha.precoKg}
              disabled={!podeEditar}
              onChange={(v, texto) => alterar((l) => aplicarPrecoKg(l, v, texto))}
              placeholder="0,00"
              className="h-8 py-1 text-right"
            />
          </div>
        )}
        <div className="min-w-0">
          <Rotulo htmlFor={idCampo('preco', linha.id)} dica="F4 / TAB">
            {lote ? 'Preço Total' : 'Preço'}
          </Rotulo>
          <CampoValor
            compacto
            id={idCampo('preco', linha.id)}
            value={linha.precoTexto !== undefined ? null : linha.preco}
            disabled={!podeEditar}
            onChange={(v, texto) => alterar((l) => aplicarPreco(l, v, texto))}
            onFocus={(e) => e.target.select()}
            onKeyDown={teclaPreco}
            className="h-8 py-1 text-right"
          />
        </div>
        {!lote && (
          <div className="flex h-8 items-center">
            {linha.urlFoto ? (
              <span className="relative">
                {fotoQuebrada ? (
                  <span
                    title="Imagem não disponível"
                    className="flex h-12 w-12 items-center justify-center rounded-md border bg-muted"
                  >
                    <ImageOff className="h-5 w-5 text-muted-foreground" />
                  </span>
                ) : (
                  <img
                    src={linha.urlFoto}
                    alt="Foto da peça"
                    onError={() => setFotoQuebrada(true)}
                    className="h-12 w-12 rounded-md border object-cover"
                  />
                )}
                <button
                  type="button"
                  title="Remover foto"
                  aria-label="Remover foto"
                  disabled={!podeEditar}
                  onClick={() => alterar((l) => ({ ...l, urlFoto: undefined }))}
                  className="absolute -right-2 -top-2 rounded-full bg-red-600 p-0.5 text-white disabled:opacity-40"
                >
                  <X className="h-3 w-3" />
                </button>
              </span>
            ) : (
              <button
                type="button"
                disabled={!podeEditar}
                onClick={() => arquivo.current?.click()}
                className="inline-flex h-8 items-center gap-1 rounded-lg border px-2 text-xs hover:bg-muted disabled:opacity-40"
              >
                <Camera className="h-3.5 w-3.5" /> Foto
              </button>
            )}
            <input
              ref={arquivo}
              type="file"
              accept="image/*"
              hidden
              onChange={(e) => {
                const f = e.target.files?.[0];
                // Emptied so that choosing the same file again uploads it again.
                e.target.value = '';
                if (f) {
                  setFotoQuebrada(false);
                  onFoto(linha.id, f);
                }
              }}
            />
          </div>
        )}
      </div>
      {!lote && linha.cor === COR_OUTRA && (
        <div className="mt-2">
          <Rotulo htmlFor={`linha-descricaoCor-${linha.id}`}>Descrição da cor</Rotulo>
          <input
            id={`linha-descricaoCor-${linha.id}`}
            value={linha.descricaoCor}
            onChange={(e) => {
              const v = e.target.value;
              alterar((l) => ({ ...l, descricaoCor: v }));
            }}
            placeholder="Ex: Azul com listras brancas"
            className={`${inputClass} h-8 py-1`}
          />
        </div>
      )}
    </div>
  );
}

export const LinhaPedidoCard = memo(LinhaPedidoCardBase);
